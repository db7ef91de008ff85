// Links inside HTML resolved against a base.
#ifndef REPOWATCH_FEED_TEXT_HTML_LINKS_H_
#define REPOWATCH_FEED_TEXT_HTML_LINKS_H_

#include <string>
#include <string_view>

#include "feed/url/url.h"

namespace repowatch {

// Resolves the first URL attribute of every element against `base` and re-serialises the
// HTML; with no base (nullptr) or on any trouble returns the text unchanged (a text with more
// than kMaxHtmlStartTags start tags is not parsed either).
std::string ResolveHtmlLinks(const Url* base, std::string_view html);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_HTML_LINKS_H_
