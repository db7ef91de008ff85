#include "feed/xml/event_scopes.h"

#include "feed/xml/xml_check.h"
#include "util/strings.h"

namespace repowatch {

bool EventScopes::Open(std::string_view prefix, std::string_view local,
                       std::vector<XmlAttribute>* attributes, bool deliver, std::string* space,
                       ScopeMarks* marks) {
  *marks = ScopeMarks{};
  marks->names_mark = prefix_to_space_.mark();
  marks->scope_mark = space_to_prefix_.mark();
  marks->held_before = static_cast<uint32_t>(held_bytes_);
  size_t held = kHeldOverhead + prefix.size() + local.size();
  // An element that is not delivered is only balanced against its end tag, which compares
  // written names; its attributes were not kept.
  if (deliver) {
    for (const XmlAttribute& attribute : *attributes) {
      // Counted generously: a declaration as if it went into both tables, any "base" as if
      // it were the xml:base pushed.
      if (attribute.space == "xmlns" || attribute.local == "xmlns") {
        held += 2 * (kHeldOverhead + attribute.local.size() + attribute.value.size());
      } else if (attribute.local == "base") {
        held += 4 * kHeldOverhead + attribute.value.size();
      }
    }
  }
  if (held > kMaxHeldBytes - held_bytes_) return false;
  held_bytes_ += held;
  if (deliver) {
    // Declarations apply to the element's own name and attributes, so they come first.
    for (const XmlAttribute& attribute : *attributes) {
      if (attribute.space == "xmlns") {
        prefix_to_space_.Push(attribute.local, attribute.value);
      } else if (attribute.space.empty() && attribute.local == "xmlns") {
        prefix_to_space_.Push("", attribute.value);
      }
    }
    ResolveNames(prefix, space, attributes);
    for (const XmlAttribute& attribute : *attributes) {
      if (attribute.space == "xmlns") {
        PushScopeEntry(attribute.value, attribute.local);
      } else if (attribute.local == "xmlns") {
        PushScopeEntry(attribute.value, "");
      }
    }
    marks->pushed_base = PushBase(*attributes);
  }
  CheckInvariants();
  return true;
}

void EventScopes::Close(const ScopeMarks& marks) {
  prefix_to_space_.PopTo(marks.names_mark);
  space_to_prefix_.PopTo(marks.scope_mark);
  if (marks.pushed_base) bases_.pop_back();
  held_bytes_ = marks.held_before;
  CheckInvariants();
}

void EventScopes::ResolveNames(std::string_view prefix, std::string* space,
                               std::vector<XmlAttribute>* attributes) const {
  // The element's name: the prefixes "xmlns" and "xml" are fixed, otherwise the binding of
  // the written prefix (the default namespace for none); an unbound prefix stands for itself.
  if (prefix == "xmlns") {
    space->assign(prefix);
  } else if (prefix == "xml") {
    space->assign(kXmlNamespace);
  } else if (auto bound = prefix_to_space_.Find(prefix)) {
    space->assign(*bound);
  } else {
    space->assign(prefix);
  }
  // Attributes: no prefix means no namespace.
  for (XmlAttribute& attribute : *attributes) {
    if (attribute.space.empty() || attribute.space == "xmlns") continue;
    if (attribute.space == "xml") {
      attribute.space.assign(kXmlNamespace);
    } else if (auto bound = prefix_to_space_.Find(attribute.space)) {
      attribute.space.assign(*bound);
    }
  }
}

void EventScopes::PushScopeEntry(std::string_view space, std::string_view prefix) {
  space_to_prefix_.Push(TrimUnicodeSpace(space), LowerAscii(TrimUnicodeSpace(prefix)));
}

bool EventScopes::PushBase(const std::vector<XmlAttribute>& attributes) {
  for (const XmlAttribute& attribute : attributes) {
    if (attribute.local != "base" || attribute.space != kXmlNamespace) continue;
    if (attribute.value.empty()) return false;
    return PushBaseValue(attribute.value);
  }
  return false;
}

bool EventScopes::PushBaseValue(const std::string& value) {
  auto reference = ParseUrl(value);
  if (!reference) return false;  // an unparsable base is passed over silently
  bases_.push_back(Base{std::move(*reference), std::nullopt});
  return true;
}

const Url* EventScopes::ResolvedBase() {
  if (bases_.empty()) return nullptr;
  // Entries below a resolved one are resolved too: find the highest, then work upwards.
  size_t next = bases_.size();
  while (next > 0 && !bases_[next - 1].resolved) --next;
  for (; next < bases_.size(); ++next) {
    Base& entry = bases_[next];
    entry.resolved =
        next == 0 ? entry.reference : ResolveReference(*bases_[next - 1].resolved, entry.reference);
  }
  CheckInvariants();
  return &*bases_.back().resolved;
}

void EventScopes::CheckInvariants() const {
  XML_CHECK(held_bytes_ <= kMaxHeldBytes);
  // Every open binding and base was counted with at least its overhead.
  XML_CHECK((prefix_to_space_.mark() + space_to_prefix_.mark() + bases_.size()) * kHeldOverhead <=
            held_bytes_);
  // The resolved entries of the base stack are a bottom part of it (checked at the top).
  XML_CHECK(bases_.size() < 2 || !bases_.back().resolved || bases_[bases_.size() - 2].resolved);
}

}  // namespace repowatch
