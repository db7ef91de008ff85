// XmlPullReader: elements, namespaces, end-tag balancing, scopes and the public operations.
// The tokenizer is in xml_tokenizer.cpp.
#include "feed/xml/xml_pull_reader.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "feed/xml/extension.h"
#include "feed/xml/xml_chars.h"
#include "feed/xml/xml_check.h"
#include "feed/xml/xml_reader_state.h"
#include "util/error.h"
#include "util/strings.h"

namespace repowatch {
namespace {

bool NameMatches(std::string_view expected, std::string_view actual) {
  return expected == "*" || EqualsIgnoreCase(expected, actual);
}

// Keeps a failure thrown by the standard library in `failure`, as "xml: " and its text, and
// ends any capture.
RW_FAILURE_PATH void KeepThrown(const std::exception& e, std::optional<Error>& failure,
                                bool& capturing) {
  capturing = false;
  failure = Error{std::string("xml: ") + e.what()};
}

// Runs `read`, a step of the reader that returns false on failure with the failure kept in
// `failure`, and that may throw what the standard library throws (std::bad_alloc,
// std::length_error), which it keeps there too (KeepThrown).
template <typename Read>
bool KeepingFailure(std::optional<Error>& failure, bool& capturing, Read read) {
  try {
    return read();
  } catch (const std::exception& e) {
    KeepThrown(e, failure, capturing);
    return false;
  }
}

}  // namespace

const char* XmlEventName(XmlEvent event) {
  switch (event) {
    case XmlEvent::kStartDocument: return "StartDocument";
    case XmlEvent::kEndDocument: return "EndDocument";
    case XmlEvent::kStartTag: return "StartTag";
    case XmlEvent::kEndTag: return "EndTag";
    case XmlEvent::kText: return "Text";
    case XmlEvent::kComment: return "Comment";
    case XmlEvent::kProcessingInstruction: return "ProcessingInstruction";
    case XmlEvent::kDirective: return "Directive";
  }
  return "Unknown";
}

// ---- Elements and events ----

bool XmlPullReader::State::OpenElement(bool deliver) {
  if (!scopes.Open(prefix, local, &attrs, deliver, &space, &opening_marks)) {
    return FailLimit("xml: open elements hold more than ", kMaxHeldBytes >> 20,
                     " MiB of names, namespace declarations and bases");
  }
  if (!elements.Push(prefix, local, opening_marks)) {
    scopes.Close(opening_marks);
    return FailLimit("xml: more than ", ElementStack::kMaxDepth, " levels of nested elements");
  }
  if (self_closing) {
    end_pending = true;
    end_prefix.assign(prefix);
    end_local.assign(local);
    end_tag_pos = pos;
  }
  event = XmlEvent::kStartTag;
  text.clear();
  return true;
}

bool XmlPullReader::State::FailEndTagOfOtherSpace() {
  return FailSyntax(pos, "element <" + std::string(elements.local()) + "> in space " +
                             std::string(elements.prefix()) + " closed by </" + end_local +
                             "> in space " + end_prefix);
}

bool XmlPullReader::State::CloseByEndTag() {
  if (elements.depth() == 0) {
    end_pending = false;
    return FailSyntax(pos, "unexpected end element </", end_local, ">");
  }
  if (elements.local() != end_local) {
    // Closes the innermost element; the same end tag is then tried on the next one out.
  } else if (elements.prefix() != end_prefix) {
    return FailEndTagOfOtherSpace();
  } else {
    end_pending = false;
  }
  closing_tag_pos = end_tag_pos;
  event = XmlEvent::kEndTag;
  if (!end_pending) {
    // The end tag is spent and names this very element.
    local.assign(end_local);
    prefix.assign(end_prefix);
  } else {
    local.assign(elements.local());
    prefix.assign(elements.prefix());
  }
  space.clear();
  text.clear();
  KeepAttributes(0);
  scopes.Close(elements.marks());
  elements.Pop();
  return true;
}

void XmlPullReader::State::CheckInvariants() const {
  XML_CHECK(data.data() == input.data().data() && data.size() == input.data().size());
  XML_CHECK(pos <= data.size());
  XML_CHECK(!need_more && resume == kNoResume);
  XML_CHECK(!passed_run.active || pos < data.size());
  XML_CHECK(passed_run.active || passed_run.invalid.empty());
  XML_CHECK(encoding_switches <= kMaxEncodingSwitches);
  XML_CHECK(line_scan_pos <= data.size());
  XML_CHECK(attrs.size() <= kMaxAttributes);
  XML_CHECK(!capturing || capture_start <= pos);
  XML_CHECK(!end_pending || elements.depth() > 0 || event == XmlEvent::kEndTag);
  XML_CHECK(event != XmlEvent::kStartTag || end_tag_pos <= pos || !end_pending);
}

bool XmlPullReader::State::Step(bool deliver) {
  CheckInvariants();
  if (end_pending) return CloseByEndTag();
  for (;;) {
    const size_t token_start = pos;
    if (ReadRaw(deliver)) break;
    if (!need_more) return false;
    // The token ran into the end of what is held: read it again with more input, or go on
    // with the rest of a run that is passed over in pieces. A failure met in the part held
    // is met again, or not, with more.
    need_more = false;
    failure.reset();
    Refill(resume != kNoResume ? resume : token_start);
    resume = kNoResume;
  }
  switch (token) {
    case Raw::kStartTag: return OpenElement(deliver);
    case Raw::kEndTag: end_pending = true; return CloseByEndTag();
    case Raw::kText: event = XmlEvent::kText; break;
    case Raw::kComment: event = XmlEvent::kComment; break;
    case Raw::kProcessingInstruction: event = XmlEvent::kProcessingInstruction; break;
    case Raw::kDirective: event = XmlEvent::kDirective; break;
    case Raw::kEnd:
      if (stream_error()) return FailWith(*stream_error());
      if (elements.depth() > 0) return FailSyntax(pos, "unexpected EOF");
      event = XmlEvent::kEndDocument;
      text.clear();
      break;
  }
  local.clear();
  space.clear();
  prefix.clear();
  KeepAttributes(0);
  return true;
}

// ---- Public operations ----

XmlPullReader::XmlPullReader(std::string_view document, std::optional<std::string> stream_error)
    : owned_stream_(std::make_unique<MemoryDocumentStream>(document, std::move(stream_error))),
      state_(std::make_unique<State>(owned_stream_.get())) {}

XmlPullReader::XmlPullReader(DocumentStream& stream) : state_(std::make_unique<State>(&stream)) {}

XmlPullReader::~XmlPullReader() = default;

// The public operations below run for every element, so they too hold no Result of a step:
// they step with bools and make their own Result once, in place.

Result<XmlEvent> XmlPullReader::NextToken() {
  State& s = *state_;
  if (!s.failure && s.event != XmlEvent::kEndDocument) {
    KeepingFailure(s.failure, s.capturing, [&s] { return s.Step(true); });
  }
  if (s.failure) return Result<XmlEvent>(std::unexpect, *s.failure);
  return s.event;
}

Result<XmlEvent> XmlPullReader::Next() {
  State& s = *state_;
  while (!s.failure && s.event != XmlEvent::kEndDocument) {
    if (!KeepingFailure(s.failure, s.capturing, [&s] { return s.Step(true); })) break;
    if (s.event != XmlEvent::kComment && s.event != XmlEvent::kProcessingInstruction &&
        s.event != XmlEvent::kDirective) {
      break;
    }
  }
  if (s.failure) return Result<XmlEvent>(std::unexpect, *s.failure);
  return s.event;
}

Result<void> XmlPullReader::FindRoot() {
  for (;;) {
    auto event = Next();
    if (!event) return std::unexpected(event.error());
    if (*event == XmlEvent::kStartTag) return {};
    if (*event == XmlEvent::kEndDocument) {
      return Fail("Failed to find root node before document end.");
    }
  }
}

bool XmlPullReader::State::PassOverElement() {
  const size_t depth_inside = elements.depth();
  for (;;) {
    if (!Step(false)) return false;
    if (event == XmlEvent::kEndTag && elements.depth() < depth_inside) return true;
  }
}

Result<void> XmlPullReader::SkipElement() {
  State& s = *state_;
  if (s.failure) {
    // Failed before: nothing is read.
  } else if (s.event == XmlEvent::kStartTag) {
    // What lies inside is checked but neither delivered nor kept.
    KeepingFailure(s.failure, s.capturing, [&s] { return s.PassOverElement(); });
  } else {
    int64_t nested = 0;
    while (s.event != XmlEvent::kEndDocument) {
      if (!KeepingFailure(s.failure, s.capturing, [&s] { return s.Step(true); })) break;
      if (s.event == XmlEvent::kStartTag) {
        ++nested;
      } else if (s.event == XmlEvent::kEndTag) {
        if (nested == 0) break;
        --nested;
      }
    }
  }
  if (s.failure) return Result<void>(std::unexpect, *s.failure);
  return {};
}

Result<void> XmlPullReader::Expect(XmlEvent expected, std::string_view expected_space,
                                   std::string_view expected_local) const {
  // Called for every element: the message is made out of line, into the result returned
  // (one object with it, so that no Result or string is held here).
  Result<void> result;
  const State& s = *state_;
  if (s.event != expected || !NameMatches(expected_space, s.space) ||
      !NameMatches(expected_local, s.local)) {
    FailExpectation(expected, expected_space, expected_local, &result);
  }
  return result;
}

void XmlPullReader::FailExpectation(XmlEvent expected, std::string_view expected_space,
                                    std::string_view expected_local, Result<void>* result) const {
  const State& s = *state_;
  *result = Fail("Expected Space:" + std::string(expected_space) +
                 " Name:" + std::string(expected_local) + " Event:" + XmlEventName(expected) +
                 " but got Space:" + s.space + " Name:" + s.local +
                 " Event:" + XmlEventName(s.event) + " at offset: " + std::to_string(offset()));
}

Result<std::string_view> XmlPullReader::ReadElementWholeView() {
  State& s = *state_;
  if (s.failure) return std::unexpected(*s.failure);
  if (s.event != XmlEvent::kStartTag) {
    return Fail("xml: an element can only be read whole from its start tag");
  }
  std::string_view inner;
  const bool read = KeepingFailure(s.failure, s.capturing, [&s, &inner] {
    s.captured.clear();
    if (s.end_pending) return s.CloseByEndTag();  // "<name/>": nothing inside
    s.capturing = true;
    s.capture_start = s.pos;
    const bool passed = s.PassOverElement();
    s.capturing = false;
    if (!passed) return false;
    // The inner markup is held from its start on (see Refill), unless an encoding switch
    // inside it moved what came before into `captured`.
    inner = s.data.substr(s.capture_start, s.closing_tag_pos - s.capture_start);
    if (!s.captured.empty()) {
      s.captured.append(inner);
      inner = s.captured;
    }
    return true;
  });
  if (!read) return Result<std::string_view>(std::unexpect, *s.failure);
  return inner;
}

Result<std::string> XmlPullReader::ReadElementWhole() {
  auto inner = ReadElementWholeView();
  if (!inner) return std::unexpected(inner.error());
  return std::string(*inner);
}

bool XmlPullReader::IsExtension() const {
  State& s = *state_;
  State::ExtensionAnswer& answer = s.extension_answer;
  const uint64_t generation = s.scopes.scope_generation();
  if (!answer.known || answer.generation != generation || answer.space != s.space) {
    answer.extension = IsExtensionNamespace(*this, s.space);
    answer.space.assign(s.space);
    answer.generation = generation;
    answer.known = true;
  }
  return answer.extension;
}

XmlEvent XmlPullReader::event() const { return state_->event; }
const std::string& XmlPullReader::local() const { return state_->local; }
const std::string& XmlPullReader::space() const { return state_->space; }
const std::string& XmlPullReader::written_prefix() const { return state_->prefix; }
const std::vector<XmlAttribute>& XmlPullReader::attributes() const { return state_->attrs; }
const std::string& XmlPullReader::text() const { return state_->text; }

std::optional<std::string_view> XmlPullReader::ScopePrefixFor(std::string_view space) const {
  return state_->scopes.ScopePrefixFor(space);
}

const Url* XmlPullReader::base() const { return state_->scopes.ResolvedBase(); }

int XmlPullReader::depth() const { return static_cast<int>(state_->elements.depth()); }
int64_t XmlPullReader::line() const { return state_->LineAt(state_->pos); }
int64_t XmlPullReader::offset() const {
  return state_->offset_before + static_cast<int64_t>(state_->pos);
}

}  // namespace repowatch
