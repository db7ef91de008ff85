// A point in time, independent of any zone.
#ifndef REPOWATCH_FEED_INSTANT_H_
#define REPOWATCH_FEED_INSTANT_H_

#include <cstdint>

namespace repowatch {

// Seconds since 1970-01-01 00:00:00 UTC (negative before it) plus nanoseconds 0 to 999999999.
struct Instant {
  int64_t seconds = 0;
  int32_t nanos = 0;

  friend bool operator==(const Instant&, const Instant&) = default;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_INSTANT_H_
