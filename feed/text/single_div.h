// The single-div unwrapping for the text-construct decoder, without copying a text that stays
// unchanged.
#ifndef REPOWATCH_FEED_TEXT_SINGLE_DIV_H_
#define REPOWATCH_FEED_TEXT_SINGLE_DIV_H_

#include <optional>
#include <string>
#include <string_view>

namespace repowatch {

// The serialised children of the div that is the only element of the HTML's body, or nullopt
// when UnwrapSingleDiv would give the text unchanged.
std::optional<std::string> SingleDivContent(std::string_view html);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_SINGLE_DIV_H_
