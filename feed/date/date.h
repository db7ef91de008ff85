// Feed date texts to instants.
#ifndef REPOWATCH_FEED_DATE_DATE_H_
#define REPOWATCH_FEED_DATE_DATE_H_

#include <string_view>

#include "feed/instant.h"
#include "util/error.h"

namespace repowatch {

// Reads a feed date written in any of the accepted forms. Fails with "Date string is empty"
// for blank text and "Failed to parse date: " + text (as passed in) when no form reads it.
// A zone abbreviation means the same whichever form reads it: "UTC" is UTC, one that the
// local zone uses gets the local zone's offset, any other the offset of the database zone of
// that name where that zone uses it, and else the clock reading is taken as UTC.
Result<Instant> ParseFeedDate(std::string_view text);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_DATE_H_
