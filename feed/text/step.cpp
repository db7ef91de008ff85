// StepToNextTag and LinkAttributeValue: moving from tag to tag with link attributes checked,
// and a link attribute resolved against xml:base where it is read.
#include "feed/text/step.h"

#include <string>
#include <string_view>
#include <utility>

#include "feed/text/attribute.h"
#include "util/ascii.h"
#include "util/strings.h"

namespace repowatch {
namespace {

bool IsUrlAttribute(std::string_view local) {
  return EqualsIgnoreCase(local, "href") || EqualsIgnoreCase(local, "src") ||
         EqualsIgnoreCase(local, "scheme") || EqualsIgnoreCase(local, "uri");
}

bool IsLowerOrDigit(char c) { return IsAsciiLower(c) || IsAsciiDigit(c); }

// Characters a path or a fragment keeps unescaped when it is written back ("?" is one only
// in a fragment, where it no longer starts a query).
bool StaysUnescaped(char c, bool in_fragment) {
  if (IsUrlUnreserved(c) || IsUrlSubDelimiter(c)) return true;
  switch (c) {
    case ':':
    case '@':
    case '/': return true;
    case '?': return in_fragment;
    default: return false;
  }
}

// Passes over a path (up to "?", "#" or the end) or a fragment (up to the end) from `*at`.
// False when a character would be escaped on writing or a "%" does not start an escape.
bool PassesAsWritten(std::string_view text, size_t* at, bool in_fragment) {
  size_t i = *at;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (!in_fragment && (c == '?' || c == '#')) break;
    if (c == '%') {
      if (n - i < 3 || !IsAsciiHexDigit(text[i + 1]) || !IsAsciiHexDigit(text[i + 2])) return false;
      i += 3;
      continue;
    }
    if (!StaysUnescaped(c, in_fragment)) return false;
    ++i;
  }
  *at = i;
  return true;
}

// True when `value` certainly parses, and resolving it against no base and writing it back
// gives the same text: "scheme://host[:port]" with a lower-case scheme and a host of letters,
// digits, "." and "-", then a path and fragment of characters that stay unescaped (escapes
// well-formed), a query of printable ASCII, and no empty fragment. Anything else, however
// plain, goes through the full parse.
bool IsInWrittenForm(std::string_view value) {
  const size_t n = value.size();
  if (n == 0 || !IsAsciiLower(value[0])) return false;
  size_t i = 1;
  while (i < n &&
         (IsLowerOrDigit(value[i]) || value[i] == '+' || value[i] == '-' || value[i] == '.')) {
    ++i;
  }
  if (value.substr(i, 3) != "://") return false;
  i += 3;
  const size_t host_start = i;
  while (i < n && (IsAsciiAlnum(value[i]) || value[i] == '.' || value[i] == '-')) ++i;
  if (i == host_start) return false;
  if (i < n && value[i] == ':') {
    ++i;
    while (i < n && IsAsciiDigit(value[i])) ++i;
  }
  if (i < n && value[i] != '/' && value[i] != '?' && value[i] != '#') return false;
  if (!PassesAsWritten(value, &i, false)) return false;
  if (i < n && value[i] == '?') {
    for (++i; i < n && value[i] != '#'; ++i) {
      if (value[i] < 0x21 || value[i] > 0x7E) return false;
    }
  }
  if (i == n) return true;
  ++i;                       // the "#"
  if (i == n) return false;  // an empty fragment is dropped on writing
  return PassesAsWritten(value, &i, true);
}

}  // namespace

Result<void> StepToNextTag(XmlPullReader& reader) {
  for (;;) {
    Result<XmlEvent> event = reader.Next();
    if (!event.has_value()) return std::unexpected(event.error());
    if (*event == XmlEvent::kEndTag) return {};
    if (*event == XmlEvent::kEndDocument) {
      return Fail("Failed to find NextTag before reaching the end of the document.");
    }
    if (*event != XmlEvent::kStartTag) continue;
    for (const XmlAttribute& attribute : reader.attributes()) {
      if (!IsUrlAttribute(attribute.local)) continue;
      // A link in written form certainly parses. Resolving one against a base only fails
      // where parsing it fails, so the parse alone decides; what it builds is dropped.
      if (IsInWrittenForm(attribute.value)) continue;
      Result<Url> parsed = ParseUrl(attribute.value);
      if (!parsed.has_value()) return std::unexpected(std::move(parsed.error()));
    }
    return {};
  }
}

Result<std::string> LinkAttributeValue(const XmlPullReader& reader, std::string_view local) {
  const std::string* value = FirstAttributeValue(reader, local);
  if (value == nullptr) return std::string();
  const Url* base = reader.base();
  // Most links are absolute and already in normal form; they stay as they are.
  if (base == nullptr && IsInWrittenForm(*value)) return *value;
  RW_ASSIGN_OR_RETURN(const Url resolved, ResolveAgainstBase(base, *value));
  return resolved.String();
}

}  // namespace repowatch
