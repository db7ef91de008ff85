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

// Runs `read`, a reading operation that may throw what the standard library throws
// (std::bad_alloc, std::length_error), and keeps its failure in `failure`: the error it
// returns, or the exception's text after "xml: ". A thrown failure also ends any capture.
template <typename Read>
auto KeepingFailure(std::optional<Error>& failure, bool& capturing, Read read) -> decltype(read()) {
  try {
    auto result = read();
    if (!result) failure = result.error();
    return result;
  } catch (const std::exception& e) {
    capturing = false;
    failure = Error{std::string("xml: ") + e.what()};
    return std::unexpected(*failure);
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

Result<void> XmlPullReader::State::OpenElement(bool deliver) {
  auto marks = scopes.Open(prefix, local, &attrs, deliver, &space);
  if (!marks) return std::unexpected(marks.error());
  if (auto pushed = elements.Push(prefix, local, *marks); !pushed) {
    scopes.Close(*marks);
    return pushed;
  }
  if (self_closing) {
    end_pending = true;
    end_prefix.assign(prefix);
    end_local.assign(local);
    end_tag_pos = pos;
  }
  event = XmlEvent::kStartTag;
  text.clear();
  return {};
}

Result<void> XmlPullReader::State::CloseByEndTag() {
  if (elements.depth() == 0) {
    end_pending = false;
    return std::unexpected(Syntax(pos, "unexpected end element </" + end_local + ">"));
  }
  if (elements.local() != end_local) {
    // Closes the innermost element; the same end tag is then tried on the next one out.
  } else if (elements.prefix() != end_prefix) {
    return std::unexpected(Syntax(pos, "element <" + std::string(elements.local()) + "> in space " +
                                           std::string(elements.prefix()) + " closed by </" +
                                           end_local + "> in space " + end_prefix));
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
  return {};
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

Result<void> XmlPullReader::State::Step(bool deliver) {
  CheckInvariants();
  if (end_pending) return CloseByEndTag();
  Result<Raw> raw = Raw::kEnd;
  for (;;) {
    const size_t token_start = pos;
    raw = ReadRaw(deliver);
    if (raw || !need_more) break;
    // The token ran into the end of what is held: read it again with more input, or go on
    // with the rest of a run that is passed over in pieces.
    need_more = false;
    Refill(resume != kNoResume ? resume : token_start);
    resume = kNoResume;
  }
  if (!raw) return std::unexpected(raw.error());
  switch (*raw) {
    case Raw::kStartTag: return OpenElement(deliver);
    case Raw::kEndTag: end_pending = true; return CloseByEndTag();
    case Raw::kText: event = XmlEvent::kText; break;
    case Raw::kComment: event = XmlEvent::kComment; break;
    case Raw::kProcessingInstruction: event = XmlEvent::kProcessingInstruction; break;
    case Raw::kDirective: event = XmlEvent::kDirective; break;
    case Raw::kEnd:
      if (stream_error()) return Fail(*stream_error());
      if (elements.depth() > 0) return std::unexpected(Syntax(pos, "unexpected EOF"));
      event = XmlEvent::kEndDocument;
      text.clear();
      break;
  }
  local.clear();
  space.clear();
  prefix.clear();
  KeepAttributes(0);
  return {};
}

// ---- Public operations ----

XmlPullReader::XmlPullReader(std::string_view document, std::optional<std::string> stream_error)
    : owned_stream_(std::make_unique<MemoryDocumentStream>(document, std::move(stream_error))),
      state_(std::make_unique<State>(owned_stream_.get())) {}

XmlPullReader::XmlPullReader(DocumentStream& stream) : state_(std::make_unique<State>(&stream)) {}

XmlPullReader::~XmlPullReader() = default;

Result<XmlEvent> XmlPullReader::NextToken() {
  State& s = *state_;
  if (s.failure) return std::unexpected(*s.failure);
  if (s.event == XmlEvent::kEndDocument) return s.event;
  RW_RETURN_IF_ERROR(KeepingFailure(s.failure, s.capturing, [&] { return s.Step(true); }));
  return s.event;
}

Result<XmlEvent> XmlPullReader::Next() {
  for (;;) {
    auto event = NextToken();
    if (!event) return event;
    switch (*event) {
      case XmlEvent::kComment:
      case XmlEvent::kProcessingInstruction:
      case XmlEvent::kDirective: continue;
      default: return event;
    }
  }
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

Result<void> XmlPullReader::State::PassOverElement() {
  const size_t depth_inside = elements.depth();
  for (;;) {
    auto stepped = Step(false);
    if (!stepped) return stepped;
    if (event == XmlEvent::kEndTag && elements.depth() < depth_inside) return {};
  }
}

Result<void> XmlPullReader::SkipElement() {
  State& s = *state_;
  if (s.failure) return std::unexpected(*s.failure);
  if (s.event == XmlEvent::kStartTag) {
    // What lies inside is checked but neither delivered nor kept.
    return KeepingFailure(s.failure, s.capturing, [&] { return s.PassOverElement(); });
  }
  int64_t nested = 0;
  for (;;) {
    auto event = NextToken();
    if (!event) return std::unexpected(event.error());
    if (*event == XmlEvent::kStartTag) {
      ++nested;
    } else if (*event == XmlEvent::kEndTag) {
      if (nested == 0) return {};
      --nested;
    } else if (*event == XmlEvent::kEndDocument) {
      return {};
    }
  }
}

Result<void> XmlPullReader::Expect(XmlEvent expected, std::string_view expected_space,
                                   std::string_view expected_local) const {
  const State& s = *state_;
  if (s.event == expected && NameMatches(expected_space, s.space) &&
      NameMatches(expected_local, s.local)) {
    return {};
  }
  return Fail("Expected Space:" + std::string(expected_space) +
              " Name:" + std::string(expected_local) + " Event:" + XmlEventName(expected) +
              " but got Space:" + s.space + " Name:" + s.local + " Event:" + XmlEventName(s.event) +
              " at offset: " + std::to_string(offset()));
}

Result<std::string_view> XmlPullReader::ReadElementWholeView() {
  State& s = *state_;
  if (s.failure) return std::unexpected(*s.failure);
  if (s.event != XmlEvent::kStartTag) {
    return Fail("xml: an element can only be read whole from its start tag");
  }
  return KeepingFailure(s.failure, s.capturing, [&s]() -> Result<std::string_view> {
    s.captured.clear();
    if (s.end_pending) {  // "<name/>": nothing inside
      RW_RETURN_IF_ERROR(s.CloseByEndTag());
      return std::string_view();
    }
    s.capturing = true;
    s.capture_start = s.pos;
    auto passed = s.PassOverElement();
    s.capturing = false;
    if (!passed) return std::unexpected(passed.error());
    // The inner markup is held from its start on (see Refill), unless an encoding switch
    // inside it moved what came before into `captured`.
    const std::string_view rest =
        s.data.substr(s.capture_start, s.closing_tag_pos - s.capture_start);
    if (s.captured.empty()) return rest;
    s.captured.append(rest);
    return std::string_view(s.captured);
  });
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
