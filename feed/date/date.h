// Feed date texts to instants.
#ifndef REPOWATCH_FEED_DATE_DATE_H_
#define REPOWATCH_FEED_DATE_DATE_H_

#include <string_view>

#include "feed/instant.h"
#include "util/error.h"

namespace repowatch {

// Reads a feed date written in any of the accepted forms. Fails with "Date string is empty"
// for blank text and "Failed to parse date: " + text (as passed in) when no form reads it.
Result<Instant> ParseFeedDate(std::string_view text);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_DATE_H_
