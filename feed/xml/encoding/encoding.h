// Character decoders of the WHATWG Encoding Standard, selected by label.
#ifndef REPOWATCH_FEED_XML_ENCODING_ENCODING_H_
#define REPOWATCH_FEED_XML_ENCODING_ENCODING_H_

#include <string>
#include <string_view>

#include "util/error.h"

namespace repowatch {

struct Encoding;  // one of the standard's 40 encodings

// The encoding a label selects: the label is trimmed of white space, lower-cased and looked
// up exactly in the standard's label table. Fails with "unsupported charset: " + Quote(label)
// (the label as given).
Result<const Encoding*> FindEncoding(std::string_view label);

// The encoding's canonical name ("windows-1252", "utf-8", "replacement", ...).
const char* EncodingName(const Encoding* encoding);

// Decodes `bytes` to UTF-8 with the encoding's decoder: no byte order mark sniffing, every
// malformed sequence replaced by U+FFFD ("replacement" gives one U+FFFD for non-empty input).
std::string DecodeToUtf8(const Encoding* encoding, std::string_view bytes);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_ENCODING_ENCODING_H_
