// POSIX TZ strings such as "CST-8" or "EST5EDT,M3.2.0,M11.1.0": a zone described by its
// rule alone, as routers set their local zone, and that rule as zone data for the
// time-zone library.
#ifndef REPOWATCH_FEED_DATE_POSIX_TZ_H_
#define REPOWATCH_FEED_DATE_POSIX_TZ_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "util/error.h"

namespace repowatch {

// A zone abbreviation of a TZ string longer than this makes the string malformed.
inline constexpr std::size_t kMaxPosixTzAbbreviation = 64;

// The day of a change to or from daylight time, and its local time.
struct PosixTzRule {
  enum class Kind {
    kJulian,     // Jn: day 1 to 365, 29 February never counted
    kZeroBased,  // n: day 0 to 365, 29 February counted in leap years
    kMonthWeek,  // Mm.w.d: weekday d (0 Sunday) of week w (1 to 5; 5 the last) of month m
  };
  Kind kind = Kind::kMonthWeek;
  int day = 0;      // kJulian and kZeroBased
  int month = 0;    // kMonthWeek: 1 to 12
  int week = 0;     // kMonthWeek: 1 to 5
  int weekday = 0;  // kMonthWeek: 0 to 6
  // Seconds after midnight of that day, local time of the period that ends there:
  // -167 to 167 hours.
  int32_t time = 2 * 3600;
};

struct PosixTz {
  std::string std_abbreviation;  // 3 to kMaxPosixTzAbbreviation letters, digits, '+', '-'
  int32_t std_offset = 0;        // east of UTC, in seconds; below 24 hours either way
  std::string dst_abbreviation;  // empty for a zone without daylight time
  int32_t dst_offset = 0;        // east of UTC; std_offset + 1 hour unless written
  PosixTzRule dst_start;         // where dst_abbreviation is set; the rule given, or the
  PosixTzRule dst_end;           // US one (M3.2.0 and M11.1.0, at 02:00) when none is

  bool has_dst() const { return !dst_abbreviation.empty(); }
};

// Reads `text` as a whole POSIX TZ string, `std offset [dst [offset] [,start[/time],end[/time]]]`:
// abbreviations of at least 3 letters, or within <> of letters, digits, '+' and '-'; offsets
// [+|-]hh[:mm[:ss]] west of UTC; days Jn, n or Mm.w.d. Fails, with what is wrong, on
// anything else (text left over included), as on a string beginning with ':'.
Result<PosixTz> ParsePosixTz(std::string_view text);

// `tz` written out in full, every abbreviation in <> and both rules given: a string that
// ParsePosixTz reads back as `tz`.
std::string FormatPosixTz(const PosixTz& tz);

// Zone data (TZif, version 2) for the time-zone library that describes `tz` for every instant
// from 1970 on (earlier ones get its standard time): the changes of 1970 to 1972, and the
// rule itself as the footer, from which the library computes every later change. A zone
// without changes (no daylight time, or daylight time all year) is its one type at every
// instant, with an empty footer.
std::string PosixTzZoneData(const PosixTz& tz);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_POSIX_TZ_H_
