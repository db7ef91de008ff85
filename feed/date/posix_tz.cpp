#include "feed/date/posix_tz.h"

#include <vector>

#include "feed/date/civil.h"
#include "util/ascii.h"

namespace repowatch {

namespace {

// Reads the string from left to right; every Read* leaves the position after what it read.
class TzReader {
 public:
  explicit TzReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }

  // abbreviation = letters{3,} | "<" (letter | digit | "+" | "-"){3,} ">"
  Result<std::string> ReadAbbreviation() {
    const bool quoted = Take('<');
    const std::size_t start = pos_;
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (!(IsAsciiAlpha(c) || (quoted && (IsAsciiDigit(c) || c == '+' || c == '-')))) break;
      ++pos_;
    }
    std::string abbreviation(text_.substr(start, pos_ - start));
    if (quoted && !Take('>')) return Fail("an abbreviation in <> is not closed by >");
    if (abbreviation.size() < 3) return Fail("an abbreviation has fewer than 3 characters");
    if (abbreviation.size() > kMaxPosixTzAbbreviation) {
      return Fail("an abbreviation has more than 64 characters");
    }
    return abbreviation;
  }

  // [+|-]hh[:mm[:ss]] with hh from 0 to `max_hours` (at most `hour_digits` digits), in
  // seconds, negated for '-'.
  Result<int32_t> ReadTime(int hour_digits, int max_hours) {
    int32_t sign = 1;
    if (Take('-')) {
      sign = -1;
    } else {
      Take('+');
    }
    RW_ASSIGN_OR_RETURN(const int hours, ReadNumber(hour_digits, 0, max_hours));
    int minutes = 0;
    int seconds = 0;
    if (Take(':')) {
      RW_ASSIGN_OR_RETURN(minutes, ReadNumber(2, 0, 59));
      if (Take(':')) {
        RW_ASSIGN_OR_RETURN(seconds, ReadNumber(2, 0, 59));
      }
    }
    return sign * ((hours * 60 + minutes) * 60 + seconds);
  }

  // A zone's offset: written west of UTC, returned east of it; below 24 hours either way.
  Result<int32_t> ReadOffset() {
    RW_ASSIGN_OR_RETURN(const int32_t west, ReadTime(2, 24));
    if (west >= 24 * 3600 || west <= -24 * 3600) return Fail("an offset of 24 hours or more");
    return -west;
  }

  // date [/time], after its comma.
  Result<PosixTzRule> ReadRule() {
    PosixTzRule rule;
    if (Take('M')) {
      rule.kind = PosixTzRule::Kind::kMonthWeek;
      RW_ASSIGN_OR_RETURN(rule.month, ReadNumber(2, 1, 12));
      if (!Take('.')) return Fail("a month rule lacks its week");
      RW_ASSIGN_OR_RETURN(rule.week, ReadNumber(1, 1, 5));
      if (!Take('.')) return Fail("a month rule lacks its weekday");
      RW_ASSIGN_OR_RETURN(rule.weekday, ReadNumber(1, 0, 6));
    } else if (Take('J')) {
      rule.kind = PosixTzRule::Kind::kJulian;
      RW_ASSIGN_OR_RETURN(rule.day, ReadNumber(3, 1, 365));
    } else {
      rule.kind = PosixTzRule::Kind::kZeroBased;
      RW_ASSIGN_OR_RETURN(rule.day, ReadNumber(3, 0, 365));
    }
    if (Take('/')) {
      RW_ASSIGN_OR_RETURN(rule.time, ReadTime(3, 167));
    }
    return rule;
  }

 private:
  // One to `max_digits` decimal digits, not followed by another, from `min` to `max`.
  Result<int> ReadNumber(int max_digits, int min, int max) {
    int value = 0;
    int digits = 0;
    while (IsAsciiDigit(Peek())) {
      if (digits == max_digits) return Fail("a number has too many digits");
      value = value * 10 + (text_[pos_] - '0');
      ++digits;
      ++pos_;
    }
    if (digits == 0) return Fail("a number is missing");
    if (value < min || value > max) return Fail("a number is out of range");
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;  // at most text_.size()
};

bool StartsTime(char c) { return IsAsciiDigit(c) || c == '+' || c == '-'; }

// The US rule, which POSIX leaves to the system for a daylight time without one, and which
// the C libraries apply.
constexpr PosixTzRule kDefaultStart = {PosixTzRule::Kind::kMonthWeek, 0, 3, 2, 0, 2 * 3600};
constexpr PosixTzRule kDefaultEnd = {PosixTzRule::Kind::kMonthWeek, 0, 11, 1, 0, 2 * 3600};

void AppendNumber(std::string* out, int64_t value, int min_digits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out->push_back('-');
  if (digits.size() < static_cast<std::size_t>(min_digits)) {
    out->append(static_cast<std::size_t>(min_digits) - digits.size(), '0');
  }
  out->append(digits);
}

// [-]hh:mm:ss
void AppendTime(std::string* out, int32_t seconds) {
  if (seconds < 0) out->push_back('-');
  const int32_t magnitude = seconds < 0 ? -seconds : seconds;
  AppendNumber(out, magnitude / 3600, 2);
  out->push_back(':');
  AppendNumber(out, magnitude / 60 % 60, 2);
  out->push_back(':');
  AppendNumber(out, magnitude % 60, 2);
}

void AppendRule(std::string* out, const PosixTzRule& rule) {
  out->push_back(',');
  switch (rule.kind) {
    case PosixTzRule::Kind::kJulian:
      out->push_back('J');
      AppendNumber(out, rule.day, 1);
      break;
    case PosixTzRule::Kind::kZeroBased: AppendNumber(out, rule.day, 1); break;
    case PosixTzRule::Kind::kMonthWeek:
      out->push_back('M');
      AppendNumber(out, rule.month, 1);
      out->push_back('.');
      AppendNumber(out, rule.week, 1);
      out->push_back('.');
      AppendNumber(out, rule.weekday, 1);
      break;
  }
  out->push_back('/');
  AppendTime(out, rule.time);
}

// Whether the rule keeps daylight time all year, written as the time-zone compiler writes
// it (",0/0,J365/25" for a one-hour shift): the library then expects the zone data to end
// in the daylight type rather than compute changes.
bool AllYearDaylight(const PosixTz& tz) {
  return tz.dst_start.kind == PosixTzRule::Kind::kZeroBased && tz.dst_start.day == 0 &&
         tz.dst_start.time == 0 && tz.dst_end.kind == PosixTzRule::Kind::kJulian &&
         tz.dst_end.day == 365 && tz.dst_end.time + tz.std_offset - tz.dst_offset == 86400;
}

// Seconds from the start of `year` (by the local clock of the period that ends) to the
// change that `rule` describes.
int64_t ChangeInYear(const PosixTzRule& rule, int64_t year) {
  int64_t day = 0;  // of the year, from 0
  switch (rule.kind) {
    case PosixTzRule::Kind::kJulian:
      day = rule.day - 1 + (IsLeapYear(year) && rule.day >= 60 ? 1 : 0);
      break;
    case PosixTzRule::Kind::kZeroBased: day = rule.day; break;
    case PosixTzRule::Kind::kMonthWeek: {
      const int64_t first = DaysFromCivil(year, rule.month, 1);
      // 0 for Sunday; 1970-01-01 was a Thursday.
      const int64_t first_weekday = first + 4 - FloorDiv(first + 4, 7) * 7;
      int64_t in_month = (rule.weekday - first_weekday + 7) % 7 + 7 * (rule.week - 1);
      while (in_month >= DaysInMonth(year, rule.month)) in_month -= 7;
      day = first + in_month - DaysFromCivil(year, 1, 1);
      break;
    }
  }
  return day * 86400 + rule.time;
}

void AppendBigEndian(std::string* out, uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    out->push_back(static_cast<char>((value >> shift) & 0xff));
  }
}

// A TZif header: magic, version 2, and the counts of isut, isstd, leap, time, type and char.
void AppendHeader(std::string* out, uint32_t transitions, uint32_t types, uint32_t chars) {
  out->append("TZif2");
  out->append(15, '\0');
  for (uint32_t count : {0u, 0u, 0u, transitions, types, chars}) {
    AppendBigEndian(out, count, 4);
  }
}

// The years whose changes the zone data lists (a leap year among them). From the last
// listed change the library computes 400 more years of changes, and maps later years onto
// those.
constexpr int64_t kFirstListedYear = 1970;
constexpr int64_t kLastListedYear = 1972;

struct LocalType {
  int32_t offset;
  bool is_dst;
  const std::string* abbreviation;
};

struct Change {
  int64_t at;    // seconds since the epoch
  uint8_t type;  // index into the types
};

}  // namespace

Result<PosixTz> ParsePosixTz(std::string_view text) {
  TzReader reader(text);
  PosixTz tz;
  RW_ASSIGN_OR_RETURN(tz.std_abbreviation, reader.ReadAbbreviation());
  if (!StartsTime(reader.Peek())) return Fail("the standard time has no offset");
  RW_ASSIGN_OR_RETURN(tz.std_offset, reader.ReadOffset());
  if (reader.AtEnd()) return tz;

  RW_ASSIGN_OR_RETURN(tz.dst_abbreviation, reader.ReadAbbreviation());
  tz.dst_offset = tz.std_offset + 3600;
  if (StartsTime(reader.Peek())) {
    RW_ASSIGN_OR_RETURN(tz.dst_offset, reader.ReadOffset());
  }
  if (reader.AtEnd()) {
    tz.dst_start = kDefaultStart;
    tz.dst_end = kDefaultEnd;
    return tz;
  }
  if (!reader.Take(',')) return Fail("the daylight time is followed by neither a rule nor the end");
  RW_ASSIGN_OR_RETURN(tz.dst_start, reader.ReadRule());
  if (!reader.Take(',')) return Fail("the rule has no end");
  RW_ASSIGN_OR_RETURN(tz.dst_end, reader.ReadRule());
  if (!reader.AtEnd()) return Fail("text is left after the rule");
  return tz;
}

std::string FormatPosixTz(const PosixTz& tz) {
  std::string out = "<" + tz.std_abbreviation + ">";
  AppendTime(&out, -tz.std_offset);
  if (!tz.has_dst()) return out;
  out += "<" + tz.dst_abbreviation + ">";
  AppendTime(&out, -tz.dst_offset);
  AppendRule(&out, tz.dst_start);
  AppendRule(&out, tz.dst_end);
  return out;
}

std::string PosixTzZoneData(const PosixTz& tz) {
  // Type 0 is standard time, type 1 daylight time. Some versions of the library take a
  // rule with daylight time on only from the last two changes of the data, so changes of
  // whole years are listed; for a zone without changes, one into its type.
  std::vector<LocalType> types = {{tz.std_offset, false, &tz.std_abbreviation}};
  std::vector<Change> changes;
  if (!tz.has_dst()) {
    changes.push_back({0, 0});
  } else if (AllYearDaylight(tz)) {
    types = {{tz.dst_offset, true, &tz.dst_abbreviation}};
    changes.push_back({0, 0});
  } else {
    types.push_back({tz.dst_offset, true, &tz.dst_abbreviation});
    for (int64_t year = kFirstListedYear; year <= kLastListedYear; ++year) {
      const int64_t year_start = DaysFromCivil(year, 1, 1) * 86400;
      const Change start = {year_start + ChangeInYear(tz.dst_start, year) - tz.std_offset, 1};
      const Change end = {year_start + ChangeInYear(tz.dst_end, year) - tz.dst_offset, 0};
      changes.push_back(start.at < end.at ? start : end);
      changes.push_back(start.at < end.at ? end : start);
    }
    // Where the rule has daylight time at the start of 1970 (south of the equator), that
    // holds from 1970 on too.
    if (changes.front().type == 0 && changes.front().at > 0) {
      changes.insert(changes.begin(), Change{0, 1});
    }
  }

  std::string type_records;
  std::string chars;
  for (const LocalType& type : types) {
    AppendBigEndian(&type_records, static_cast<uint32_t>(type.offset), 4);
    type_records.push_back(type.is_dst ? '\1' : '\0');
    type_records.push_back(static_cast<char>(chars.size()));  // at most 2 * 65 bytes
    chars.append(*type.abbreviation);
    chars.push_back('\0');
  }
  const auto type_count = static_cast<uint32_t>(types.size());
  const auto char_count = static_cast<uint32_t>(chars.size());

  std::string data;
  // The 32-bit part, which readers of version 2 skip: no changes, the types alone.
  AppendHeader(&data, 0, type_count, char_count);
  data.append(type_records);
  data.append(chars);
  // The 64-bit part.
  AppendHeader(&data, static_cast<uint32_t>(changes.size()), type_count, char_count);
  for (const Change& change : changes) AppendBigEndian(&data, static_cast<uint64_t>(change.at), 8);
  for (const Change& change : changes) data.push_back(static_cast<char>(change.type));
  data.append(type_records);
  data.append(chars);
  // The rule from which the library computes later changes; none where one type holds for
  // ever (a rule there only makes some versions of the library complain).
  data.push_back('\n');
  if (types.size() == 2) data.append(FormatPosixTz(tz));
  data.push_back('\n');
  return data;
}

}  // namespace repowatch
