// FirstAttributeValue: looking up an attribute of the current start tag by local name.
#include "feed/text/attribute.h"

#include <string>
#include <string_view>

namespace repowatch {

const std::string* FirstAttributeValue(const XmlPullReader& reader, std::string_view local) {
  for (const XmlAttribute& attribute : reader.attributes()) {
    if (attribute.local == local) return &attribute.value;
  }
  return nullptr;
}

}  // namespace repowatch
