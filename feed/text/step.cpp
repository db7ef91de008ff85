// StepToNextTag: moving from tag to tag with link attributes resolved against xml:base.
#include <string_view>

#include "feed/text/text.h"
#include "util/strings.h"

namespace repowatch {
namespace {

bool IsUrlAttribute(std::string_view local) {
  return EqualsIgnoreCase(local, "href") || EqualsIgnoreCase(local, "src") ||
         EqualsIgnoreCase(local, "scheme") || EqualsIgnoreCase(local, "uri");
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
    for (XmlAttribute& attribute : reader.mutable_attributes()) {
      if (!IsUrlAttribute(attribute.local)) continue;
      Result<Url> resolved = ResolveAgainstBase(reader.base(), attribute.value);
      if (!resolved.has_value()) return std::unexpected(resolved.error());
      attribute.value = resolved->String();
    }
    return {};
  }
}

}  // namespace repowatch
