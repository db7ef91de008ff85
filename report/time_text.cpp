#include "report/time_text.h"

#include <cstdint>

namespace repowatch {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

struct CivilDate {
  int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// Converts days since 1970-01-01 to a date of the proleptic Gregorian calendar, by counting
// 400-year eras of 146097 days from 0000-03-01 (integer arithmetic only).
CivilDate CivilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t day_of_era = z - era * 146097;                                   // [0, 146096]
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // [0, 399]
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;  // 0 = March
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

// Appends `value` (not negative) in decimal, padded with zeros to `width` digits.
void AppendPadded(std::string* out, uint64_t value, int width) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = count; i < width; ++i) out->push_back('0');
  while (count > 0) out->push_back(digits[--count]);
}

}  // namespace

std::string FormatReportTime(const Instant& instant) {
  // Split first and add the offset to the time of day, so no value can overflow.
  int64_t days = FloorDiv(instant.seconds, 86400);
  int64_t second_of_day = instant.seconds % 86400;
  if (second_of_day < 0) second_of_day += 86400;
  second_of_day += kReportZoneOffsetSeconds;
  if (second_of_day >= 86400) {
    second_of_day -= 86400;
    days += 1;
  }
  const CivilDate date = CivilFromDays(days);
  std::string text;
  text.reserve(24);
  if (date.year < 0) {
    text.push_back('-');
    AppendPadded(&text, static_cast<uint64_t>(-date.year), 4);
  } else {
    AppendPadded(&text, static_cast<uint64_t>(date.year), 4);
  }
  text.push_back('-');
  AppendPadded(&text, static_cast<uint64_t>(date.month), 2);
  text.push_back('-');
  AppendPadded(&text, static_cast<uint64_t>(date.day), 2);
  text.push_back(' ');
  AppendPadded(&text, static_cast<uint64_t>(second_of_day / 3600), 2);
  text.push_back(':');
  AppendPadded(&text, static_cast<uint64_t>(second_of_day / 60 % 60), 2);
  text.push_back(':');
  AppendPadded(&text, static_cast<uint64_t>(second_of_day % 60), 2);
  return text;
}

}  // namespace repowatch
