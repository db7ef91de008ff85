// The text of a feed element read whole.
#ifndef REPOWATCH_FEED_TEXT_ELEMENT_TEXT_H_
#define REPOWATCH_FEED_TEXT_ELEMENT_TEXT_H_

#include <string>

#include "feed/xml/xml_pull_reader.h"
#include "util/error.h"

namespace repowatch {

// From a start tag: reads the element whole and returns its text (trimmed; CDATA unwrapped or
// references decoded). Used for every RSS text.
Result<std::string> DecodeElementText(XmlPullReader& reader);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_ELEMENT_TEXT_H_
