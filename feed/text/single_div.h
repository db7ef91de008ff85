// The single-div unwrapping for the text-construct decoder, without copying a text that stays
// unchanged.
#ifndef REPOWATCH_FEED_TEXT_SINGLE_DIV_H_
#define REPOWATCH_FEED_TEXT_SINGLE_DIV_H_

#include <optional>
#include <string>
#include <string_view>

namespace repowatch {

// The serialised children of the div that is the only element of the HTML's body, or nullopt
// when there is no such div: the body holds another element, more than one, or none. A text
// with more than kMaxHtmlStartTags start tags (feed/text/html_document.h) is not parsed and
// gives nullopt.
std::optional<std::string> SingleDivContent(std::string_view html);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_SINGLE_DIV_H_
