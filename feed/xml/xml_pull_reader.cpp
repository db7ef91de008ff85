// XmlPullReader: elements, namespaces, end-tag balancing, scopes and the public operations.
// The tokenizer is in xml_tokenizer.cpp.
#include "feed/xml/xml_pull_reader.h"

#include <exception>
#include <utility>

#include "feed/xml/extension.h"
#include "feed/xml/xml_chars.h"
#include "feed/xml/xml_reader_state.h"
#include "util/strings.h"

namespace repowatch {
namespace {

bool NameMatches(std::string_view expected, std::string_view actual) {
  return expected == "*" || EqualsIgnoreCase(expected, actual);
}

}  // namespace

const char* XmlEventName(XmlEvent event) {
  switch (event) {
    case XmlEvent::kStartDocument:
      return "StartDocument";
    case XmlEvent::kEndDocument:
      return "EndDocument";
    case XmlEvent::kStartTag:
      return "StartTag";
    case XmlEvent::kEndTag:
      return "EndTag";
    case XmlEvent::kText:
      return "Text";
    case XmlEvent::kComment:
      return "Comment";
    case XmlEvent::kProcessingInstruction:
      return "ProcessingInstruction";
    case XmlEvent::kDirective:
      return "Directive";
  }
  return "Unknown";
}

// ---- Elements and events ----

void XmlPullReader::State::ResolveNames() {
  // The element's name: the prefixes "xmlns" and "xml" are fixed, otherwise the binding of
  // the written prefix (the default namespace for none); an unbound prefix stands for itself.
  if (prefix == "xmlns") {
    space.assign(prefix);
  } else if (prefix == "xml") {
    space.assign(kXmlNamespace);
  } else if (auto bound = prefix_to_space.Find(prefix)) {
    space.assign(*bound);
  } else {
    space.assign(prefix);
  }
  // Attributes: no prefix means no namespace.
  for (XmlAttribute& attribute : attrs) {
    if (attribute.space.empty() || attribute.space == "xmlns") continue;
    if (attribute.space == "xml") {
      attribute.space.assign(kXmlNamespace);
    } else if (auto bound = prefix_to_space.Find(attribute.space)) {
      attribute.space.assign(*bound);
    }
  }
}

bool XmlPullReader::State::PushBase() {
  for (const XmlAttribute& attribute : attrs) {
    if (attribute.local != "base" || attribute.space != kXmlNamespace) continue;
    if (attribute.value.empty()) return false;
    auto reference = ParseUrl(attribute.value);
    if (!reference) return false;  // an unparsable base is passed over silently
    bases.push_back(Base{std::move(*reference), std::nullopt});
    return true;
  }
  return false;
}

const Url* XmlPullReader::State::ResolvedBase() {
  if (bases.empty()) return nullptr;
  // Entries below a resolved one are resolved too: find the highest, then work upwards.
  size_t next = bases.size();
  while (next > 0 && !bases[next - 1].resolved) --next;
  for (; next < bases.size(); ++next) {
    Base& entry = bases[next];
    entry.resolved = next == 0 ? entry.reference
                               : ResolveReference(*bases[next - 1].resolved, entry.reference);
  }
  return &*bases.back().resolved;
}

Result<void> XmlPullReader::State::OpenElement(bool deliver) {
  ScopeMarks marks;
  marks.names_mark = prefix_to_space.mark();
  marks.scope_mark = space_to_prefix.mark();
  marks.held_before = held_bytes;
  size_t held = kHeldOverhead + prefix.size() + local.size();
  // An element that is not delivered is only balanced against its end tag, which compares
  // written names; its attributes were not kept.
  if (deliver) {
    for (const XmlAttribute& attribute : attrs) {
      if (attribute.space == "xmlns" || (attribute.space.empty() && attribute.local == "xmlns")) {
        held += 2 * (kHeldOverhead + attribute.local.size() + attribute.value.size());
      } else if (attribute.local == "base" && attribute.space == "xml") {
        held += 4 * kHeldOverhead + attribute.value.size();
      }
    }
  }
  if (held > kMaxHeldBytes - held_bytes) {
    return Fail("xml: open elements hold more than " + std::to_string(kMaxHeldBytes >> 20) +
                " MiB of names, namespace declarations and bases");
  }
  if (auto pushed = elements.Push(prefix, local, marks); !pushed) return pushed;
  held_bytes += held;
  if (deliver) {
    // Declarations apply to the element's own name and attributes, so they come first.
    for (const XmlAttribute& attribute : attrs) {
      if (attribute.space == "xmlns") {
        prefix_to_space.Push(attribute.local, attribute.value);
      } else if (attribute.space.empty() && attribute.local == "xmlns") {
        prefix_to_space.Push("", attribute.value);
      }
    }
    ResolveNames();
    for (const XmlAttribute& attribute : attrs) {
      if (attribute.space == "xmlns") {
        space_to_prefix.Push(TrimUnicodeSpace(attribute.value),
                             LowerAscii(TrimUnicodeSpace(attribute.local)));
      } else if (attribute.local == "xmlns") {
        space_to_prefix.Push(TrimUnicodeSpace(attribute.value), "");
      }
    }
    if (PushBase()) {
      // The base is known only now; the mark already stands on the stack.
      elements.SetPushedBase();
    }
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
    return std::unexpected(Syntax(pos, "element <" + std::string(elements.local()) +
                                           "> in space " + std::string(elements.prefix()) +
                                           " closed by </" + end_local + "> in space " +
                                           end_prefix));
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
  const ScopeMarks marks = elements.marks();
  prefix_to_space.PopTo(marks.names_mark);
  space_to_prefix.PopTo(marks.scope_mark);
  if (marks.pushed_base) bases.pop_back();
  held_bytes = marks.held_before;
  elements.Pop();
  return {};
}

Result<void> XmlPullReader::State::Step(bool deliver) {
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
    case Raw::kStartTag:
      return OpenElement(deliver);
    case Raw::kEndTag:
      end_pending = true;
      return CloseByEndTag();
    case Raw::kText:
      event = XmlEvent::kText;
      break;
    case Raw::kComment:
      event = XmlEvent::kComment;
      break;
    case Raw::kProcessingInstruction:
      event = XmlEvent::kProcessingInstruction;
      break;
    case Raw::kDirective:
      event = XmlEvent::kDirective;
      break;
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

XmlPullReader::XmlPullReader(DocumentStream& stream)
    : state_(std::make_unique<State>(&stream)) {}

XmlPullReader::~XmlPullReader() = default;

Result<XmlEvent> XmlPullReader::NextToken() {
  State& s = *state_;
  if (s.failure) return std::unexpected(*s.failure);
  if (s.event == XmlEvent::kEndDocument) return s.event;
  try {
    auto stepped = s.Step(true);
    if (!stepped) {
      s.failure = stepped.error();
      return std::unexpected(stepped.error());
    }
  } catch (const std::exception& e) {
    s.failure = Error{std::string("xml: ") + e.what()};
    return std::unexpected(*s.failure);
  }
  return s.event;
}

Result<XmlEvent> XmlPullReader::Next() {
  for (;;) {
    auto event = NextToken();
    if (!event) return event;
    switch (*event) {
      case XmlEvent::kComment:
      case XmlEvent::kProcessingInstruction:
      case XmlEvent::kDirective:
        continue;
      default:
        return event;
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
    try {
      auto passed = s.PassOverElement();
      if (!passed) {
        s.failure = passed.error();
        return passed;
      }
      return {};
    } catch (const std::exception& e) {
      s.failure = Error{std::string("xml: ") + e.what()};
      return std::unexpected(*s.failure);
    }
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
  try {
    s.captured.clear();
    if (s.end_pending) {  // "<name/>": nothing inside
      auto closed = s.CloseByEndTag();
      if (!closed) {
        s.failure = closed.error();
        return std::unexpected(closed.error());
      }
      return std::string_view();
    }
    s.capturing = true;
    s.capture_start = s.pos;
    auto passed = s.PassOverElement();
    s.capturing = false;
    if (!passed) {
      s.failure = passed.error();
      return std::unexpected(passed.error());
    }
    // The inner markup is held from its start on (see Refill), unless an encoding switch
    // inside it moved what came before into `captured`.
    const std::string_view rest = s.data.substr(s.capture_start, s.closing_tag_pos - s.capture_start);
    if (s.captured.empty()) return rest;
    s.captured.append(rest);
    return std::string_view(s.captured);
  } catch (const std::exception& e) {
    s.capturing = false;
    s.failure = Error{std::string("xml: ") + e.what()};
    return std::unexpected(*s.failure);
  }
}

Result<std::string> XmlPullReader::ReadElementWhole() {
  auto inner = ReadElementWholeView();
  if (!inner) return std::unexpected(inner.error());
  return std::string(*inner);
}

bool XmlPullReader::IsExtension() const {
  State& s = *state_;
  State::ExtensionAnswer& answer = s.extension_answer;
  const uint64_t generation = s.space_to_prefix.generation();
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
std::vector<XmlAttribute>& XmlPullReader::mutable_attributes() { return state_->attrs; }
const std::string& XmlPullReader::text() const { return state_->text; }

std::optional<std::string_view> XmlPullReader::ScopePrefixFor(std::string_view space) const {
  return state_->space_to_prefix.Find(space);
}

const Url* XmlPullReader::base() const { return state_->ResolvedBase(); }

int XmlPullReader::depth() const { return static_cast<int>(state_->elements.depth()); }
int64_t XmlPullReader::line() const { return state_->LineAt(state_->pos); }
int64_t XmlPullReader::offset() const {
  return state_->offset_before + static_cast<int64_t>(state_->pos);
}

}  // namespace repowatch
