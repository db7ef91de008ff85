#include "report/time_text.h"

#include <cstdint>

#include "feed/date/civil.h"

namespace repowatch {

namespace {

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
