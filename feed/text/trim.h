// Trimming white space as Unicode defines it (the White_Space property).
#ifndef REPOWATCH_FEED_TEXT_TRIM_H_
#define REPOWATCH_FEED_TEXT_TRIM_H_

#include <string_view>

namespace repowatch {

// True for the code points with the Unicode White_Space property.
bool IsUnicodeSpace(int code_point);

// `text` (UTF-8) without white space at either end. Invalid UTF-8 is not white space.
std::string_view TrimUnicodeSpace(std::string_view text);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_TRIM_H_
