// CDATA sections in raw markup, for the element and text-construct decoders.
#ifndef REPOWATCH_FEED_TEXT_CDATA_H_
#define REPOWATCH_FEED_TEXT_CDATA_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace repowatch {

// Whether `text` holds a "<![CDATA[" marker.
bool HoldsCdataMarker(std::string_view text);

// Gives CDATA sections their content and reference-decodes the text around them.
std::string UnwrapCdata(std::string_view text);

// UnwrapCdata of markup[begin, begin + length). A text that is one whole section is unwrapped
// in the markup's own storage, which saves copying the content.
std::string UnwrapCdataOf(std::string&& markup, size_t begin, size_t length);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_CDATA_H_
