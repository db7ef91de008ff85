#include "feed/date/civil.h"

namespace repowatch {

bool IsLeapYear(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Counts from 0000-03-01 so that the leap day ends each 400-year era, then shifts.
  if (month <= 2) year -= 1;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;                               // 0 to 399
  const int64_t shifted_month = month > 2 ? month - 3 : month + 9;            // March is 0
  const int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;        // 0 to 365
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace repowatch
