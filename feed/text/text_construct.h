// Atom text constructs, decoded by their type.
#ifndef REPOWATCH_FEED_TEXT_TEXT_CONSTRUCT_H_
#define REPOWATCH_FEED_TEXT_TEXT_CONSTRUCT_H_

#include <string>

#include "feed/xml/xml_pull_reader.h"
#include "util/error.h"

namespace repowatch {

// From a start tag: reads an Atom text construct whole and decodes it by its type and mode.
Result<std::string> DecodeTextConstruct(XmlPullReader& reader);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_TEXT_CONSTRUCT_H_
