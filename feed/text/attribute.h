// The attributes of a start tag, by local name.
#ifndef REPOWATCH_FEED_TEXT_ATTRIBUTE_H_
#define REPOWATCH_FEED_TEXT_ATTRIBUTE_H_

#include <string>
#include <string_view>

#include "feed/xml/xml_pull_reader.h"

namespace repowatch {

// The value of the first attribute of the current start tag whose local name is exactly
// `local` (any namespace), or nullptr when it has none.
const std::string* FirstAttributeValue(const XmlPullReader& reader, std::string_view local);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_ATTRIBUTE_H_
