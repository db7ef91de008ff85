// Calendar arithmetic on the proleptic Gregorian calendar, in integers only.
#ifndef REPOWATCH_FEED_DATE_CIVIL_H_
#define REPOWATCH_FEED_DATE_CIVIL_H_

#include <cstdint>

namespace repowatch {

// Whether `year` has a 29 February (divisible by 4, and by 400 when divisible by 100).
bool IsLeapYear(int64_t year);

// Days in `month` (1 to 12) of `year`; 0 for a month outside 1 to 12.
int DaysInMonth(int64_t year, int month);

// Days from 1970-01-01 to the given date (negative before it). `month` is 1 to 12 and `day`
// 1 to 31; any year that fits comfortably in int64 works.
int64_t DaysFromCivil(int64_t year, int month, int day);

struct CivilDate {
  int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// The date `days` days after 1970-01-01 (before it when negative): the inverse of
// DaysFromCivil. Any day count of an int64 number of seconds (|days| < 2^47) works.
CivilDate CivilFromDays(int64_t days);

// `a` divided by `b` (b > 0), rounded towards negative infinity.
int64_t FloorDiv(int64_t a, int64_t b);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_CIVIL_H_
