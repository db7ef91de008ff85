/*
 * Converts between dates and day counts by treating the year as starting on 1 March, which puts
 * the leap day last. Both directions split time into 400-year eras of 146097 days and use 719468,
 * the days from 0000-03-01 to 1970-01-01, so their constants must change together.
 */
#include "feed/date/civil.h"

namespace repowatch {

bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Counts from 0000-03-01 so that the leap day ends each 400-year era, then shifts.
  if (month <= 2) year -= 1;
  // Division truncates towards zero, so negative years are shifted first: year -1 gives -400 / 400
  // = -1, not era 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;                         // 0 to 399
  const int64_t shifted_month = month > 2 ? month - 3 : month + 9;      // March is 0
  // The fraction yields the days before each month: April, shifted to 1, gives 155 / 5 = 31.
  const int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;  // 0 to 365
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

CivilDate CivilFromDays(int64_t days) {
  // Counts 400-year eras of 146097 days from 0000-03-01, as DaysFromCivil does.
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t day_of_era = z - era * 146097;  // 0 to 146096
  // Removes leap days before dividing: day 1460, the leap day ending year 3, gives 1459 / 365 = 3,
  // not 4.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) /
      365;  // 0 to 399
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;  // March is 0
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

}  // namespace repowatch
