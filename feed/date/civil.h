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

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_CIVIL_H_
