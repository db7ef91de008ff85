#include "feed/date/date_form.h"

#include "feed/date/civil.h"
#include "util/strings.h"

namespace repowatch {

enum class DateForm::Kind : uint8_t {
  kLiteral,
  kSpaces,
  kYear4,
  kYear2,
  kMonth2,
  kMonth,
  kMonthAbbreviation,
  kMonthName,
  kDay2,
  kDay,
  kDayAfterSpace,
  kWeekdayAbbreviation,
  kWeekdayName,
  kHour,
  kHour12,
  kHour12Two,
  kMinute2,
  kMinute,
  kSecond2,
  kSecond,
  kMarkerUpper,
  kMarkerLower,
  kTenths,
  kOffsetHhmm,
  kOffsetHhColonMm,
  kOffsetHh,
  kOffsetHhColonMmColonSs,
  kOffsetOrZ,
  kZoneAbbreviation,
  kLiteralPm,         // the plain characters "p.m.": read as they stand, and mean PM
  kLiteralMinus0700,  // the plain characters "-700": read as they stand, and mean -07:00
};

namespace {

constexpr std::string_view kMonthNames[12] = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr std::string_view kWeekdayNames[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                               "thursday", "friday", "saturday"};

struct TokenName {
  std::string_view name;
  DateForm::Kind kind;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Reads exactly `count` digits at *pos.
bool ReadFixedDigits(std::string_view text, size_t* pos, int count, int* value) {
  if (text.size() - *pos < static_cast<size_t>(count)) return false;
  int result = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[*pos + i];
    if (!IsDigit(c)) return false;
    result = result * 10 + (c - '0');
  }
  *pos += count;
  *value = result;
  return true;
}

// Reads one digit at *pos, or two when two digits follow.
bool ReadOneOrTwoDigits(std::string_view text, size_t* pos, int* value) {
  if (*pos >= text.size() || !IsDigit(text[*pos])) return false;
  int result = text[*pos] - '0';
  ++*pos;
  if (*pos < text.size() && IsDigit(text[*pos])) {
    result = result * 10 + (text[*pos] - '0');
    ++*pos;
  }
  *value = result;
  return true;
}

// Reads a number field at *pos: exactly two digits when `two_digits`, else one digit or two.
// A value outside `min` to `max` means the field does not read the text.
bool ReadField(std::string_view text, size_t* pos, bool two_digits, int min, int max, int* value) {
  int read = 0;
  if (two_digits ? !ReadFixedDigits(text, pos, 2, &read) : !ReadOneOrTwoDigits(text, pos, &read)) {
    return false;
  }
  if (read < min || read > max) return false;
  *value = read;
  return true;
}

// Reads a name from `names` (lower case) at *pos, letter case ignored; `length` is the
// number of letters to compare (3 for abbreviations) or 0 for the whole name.
bool ReadName(std::string_view text, size_t* pos, const std::string_view* names, int count,
              size_t length, int* index) {
  if (*pos >= text.size()) return false;
  // Setting bit 0x20 turns an upper-case letter to lower case and leaves a lower-case one, so
  // this refuses most names at their first letter before the full comparison.
  const char first = static_cast<char>(text[*pos] | 0x20);
  for (int i = 0; i < count; ++i) {
    std::string_view name = names[i];
    if (name[0] != first) continue;
    if (length != 0) name = name.substr(0, length);
    if (EqualsIgnoreCase(text.substr(*pos, name.size()), name)) {
      *pos += name.size();
      *index = i;
      return true;
    }
  }
  return false;
}

// Reads a point or comma and the digits after it; the first nine digits give *nanos.
// Returns false, consuming nothing, when no digit follows the mark.
bool ReadFraction(std::string_view text, size_t* pos, int32_t* nanos) {
  size_t at = *pos;
  if (at + 1 >= text.size() || (text[at] != '.' && text[at] != ',') || !IsDigit(text[at + 1])) {
    return false;
  }
  ++at;
  int32_t value = 0;
  int digits = 0;
  while (at < text.size() && IsDigit(text[at])) {
    if (digits < 9) {
      value = value * 10 + (text[at] - '0');
      ++digits;
    }
    ++at;
  }
  for (; digits < 9; ++digits) value *= 10;
  *nanos = value;
  *pos = at;
  return true;
}

// Reads "+" or "-" at *pos and sets *sign to 1 or -1.
bool ReadSign(std::string_view text, size_t* pos, int* sign) {
  if (*pos >= text.size()) return false;
  if (text[*pos] == '+') {
    *sign = 1;
  } else if (text[*pos] == '-') {
    *sign = -1;
  } else {
    return false;
  }
  ++*pos;
  return true;
}

// Reads a numeric offset: a sign, two digits of hours and, as `parts` asks, minutes and
// seconds of two digits each, separated by colons when `colons` is set.
bool ReadOffset(std::string_view text, size_t* pos, int parts, bool colons, int32_t* offset) {
  int sign = 0;
  int values[3] = {0, 0, 0};
  if (!ReadSign(text, pos, &sign)) return false;
  for (int i = 0; i < parts; ++i) {
    if (i > 0 && colons) {
      if (*pos >= text.size() || text[*pos] != ':') return false;
      ++*pos;
    }
    if (!ReadFixedDigits(text, pos, 2, &values[i])) return false;
  }
  // Hours up to 24 and minutes or seconds up to 60 are let through, as written offsets
  // sometimes are; anything larger is not an offset.
  if (values[0] > 24 || values[1] > 60 || values[2] > 60) return false;
  *offset = sign * (values[0] * 3600 + values[1] * 60 + values[2]);
  return true;
}

// Length of a sign and a whole number of hours 0 to 23 at the start of `text`, or 0.
size_t SignedHoursLength(std::string_view text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return 0;
  size_t end = 1;
  int value = 0;
  while (end < text.size() && IsDigit(text[end])) {
    if (value <= 23) value = value * 10 + (text[end] - '0');
    ++end;
  }
  if (end == 1 || value > 23) return 0;
  return end;
}

constexpr TokenName kTokenNames[] = {
    {"YYYY", DateForm::Kind::kYear4},
    {"YY", DateForm::Kind::kYear2},
    {"MM", DateForm::Kind::kMonth2},
    {"M", DateForm::Kind::kMonth},
    {"Mmm", DateForm::Kind::kMonthAbbreviation},
    {"Mmmm", DateForm::Kind::kMonthName},
    {"DD", DateForm::Kind::kDay2},
    {"D", DateForm::Kind::kDay},
    {"_D", DateForm::Kind::kDayAfterSpace},
    {"Www", DateForm::Kind::kWeekdayAbbreviation},
    {"Wwww", DateForm::Kind::kWeekdayName},
    {"h", DateForm::Kind::kHour},
    {"mm", DateForm::Kind::kMinute2},
    {"ss", DateForm::Kind::kSecond2},
    {"\u00b1hhmm", DateForm::Kind::kOffsetHhmm},
    {"\u00b1hh:mm", DateForm::Kind::kOffsetHhColonMm},
    {"TZD", DateForm::Kind::kOffsetOrZ},
    {"ZZZ", DateForm::Kind::kZoneAbbreviation},
    {"k", DateForm::Kind::kHour12},
    {"kk", DateForm::Kind::kHour12Two},
    {"AM", DateForm::Kind::kMarkerUpper},
    {"am", DateForm::Kind::kMarkerLower},
    {"m", DateForm::Kind::kMinute},
    {"s", DateForm::Kind::kSecond},
    {"\u00b1hh", DateForm::Kind::kOffsetHh},
    {"\u00b1hh:mm:ss", DateForm::Kind::kOffsetHhColonMmColonSs},
    {".f", DateForm::Kind::kTenths},
};

}  // namespace

size_t ZoneAbbreviationLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text.starts_with("UTC")) return 3;
  if (text.starts_with("ChST") || text.starts_with("MeST")) return 4;
  if (text.starts_with("GMT")) return 3 + SignedHoursLength(text.substr(3));
  if (text[0] == '+' || text[0] == '-') return SignedHoursLength(text);
  size_t upper = 0;
  while (upper < text.size() && upper < 6 && IsUpper(text[upper])) ++upper;
  switch (upper) {
    case 3:
      return 3;
    case 4:
      return text[3] == 'T' || text.starts_with("WITA") ? 4 : 0;
    case 5:
      return text[4] == 'T' ? 5 : 0;
    default:
      return 0;
  }
}

DateForm::DateForm(std::string_view notation) {
  size_t pos = 0;
  while (pos < notation.size()) {
    const char c = notation[pos];
    if (c == ' ') {
      while (pos < notation.size() && notation[pos] == ' ') ++pos;
      tokens_.push_back({Kind::kSpaces, ' ', false});
      continue;
    }
    if (c != '{') {
      tokens_.push_back({Kind::kLiteral, c, false});
      ++pos;
      continue;
    }
    const size_t close = notation.find('}', pos);
    if (close == std::string_view::npos) {
      valid_ = false;
      break;
    }
    const std::string_view name = notation.substr(pos + 1, close - pos - 1);
    bool known = false;
    for (const TokenName& token_name : kTokenNames) {
      if (token_name.name == name) {
        tokens_.push_back({token_name.kind, 0, false});
        known = true;
        break;
      }
    }
    if (!known) valid_ = false;
    pos = close + 1;
  }
  if (!tokens_.empty()) {
    switch (tokens_[0].kind) {
      case Kind::kLiteral:
        start_ = Start::kLiteral;
        break;
      case Kind::kYear4:
      case Kind::kYear2:
      case Kind::kMonth2:
      case Kind::kMonth:
      case Kind::kDay2:
      case Kind::kDay:
      case Kind::kHour:
      case Kind::kHour12:
      case Kind::kHour12Two:
      case Kind::kMinute2:
      case Kind::kMinute:
      case Kind::kSecond2:
      case Kind::kSecond:
        start_ = Start::kDigit;
        break;
      case Kind::kMonthAbbreviation:
      case Kind::kMonthName:
      case Kind::kWeekdayAbbreviation:
      case Kind::kWeekdayName:
        start_ = Start::kLetter;
        break;
      default:
        start_ = Start::kAny;
        break;
    }
  }
  for (size_t i = 0; i < tokens_.size(); ++i) {
    Token& token = tokens_[i];
    if (token.kind == Kind::kZoneAbbreviation) has_zone_abbreviation_ = true;
    if (token.kind == Kind::kSecond2 || token.kind == Kind::kSecond) {
      token.takes_fraction = i + 1 == tokens_.size() || tokens_[i + 1].kind != Kind::kTenths;
    }
  }
  MarkMeaningfulLiterals();
}

// Two forms spell a meaning in plain characters: "p.m." after a 12-hour clock and the offset
// "-700". Read literally they would match yet give a time twelve or seven hours off, so their
// runs of plain characters are read as what they say.
void DateForm::MarkMeaningfulLiterals() {
  struct Spelling {
    std::string_view text;
    Kind kind;
  };
  static constexpr Spelling kSpellings[] = {{"p.m.", Kind::kLiteralPm},
                                            {"-700", Kind::kLiteralMinus0700}};
  for (const Spelling& spelling : kSpellings) {
    for (size_t i = 0; i + spelling.text.size() <= tokens_.size(); ++i) {
      bool match = true;
      for (size_t k = 0; k < spelling.text.size() && match; ++k) {
        match = tokens_[i + k].kind == Kind::kLiteral && tokens_[i + k].literal == spelling.text[k];
      }
      if (!match) continue;
      tokens_[i] = {spelling.kind, spelling.text[0], false};
      tokens_.erase(tokens_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    tokens_.begin() + static_cast<std::ptrdiff_t>(i + spelling.text.size()));
    }
  }
}

bool DateForm::Read(std::string_view text, DateFields* fields) const {
  if (!valid_) return false;
  if (!text.empty()) {
    const char first = text[0];
    switch (start_) {
      case Start::kAny:
        break;
      case Start::kDigit:
        if (!IsDigit(first)) return false;
        break;
      case Start::kLetter:
        if (!IsUpper(first) && !(first >= 'a' && first <= 'z')) return false;
        break;
      case Start::kLiteral:
        if (first != tokens_[0].literal) return false;
        break;
    }
  }
  DateFields out;
  enum { kNoMarker, kMarkerAm, kMarkerPm } marker = kNoMarker;
  size_t pos = 0;
  int value = 0;
  for (const Token& token : tokens_) {
    switch (token.kind) {
      case Kind::kLiteral:
        if (pos >= text.size() || text[pos] != token.literal) return false;
        ++pos;
        break;
      case Kind::kSpaces:
        if (pos == text.size()) break;
        if (text[pos] != ' ') return false;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        break;
      case Kind::kYear4:
        if (!ReadFixedDigits(text, &pos, 4, &out.year)) return false;
        break;
      case Kind::kYear2:
        if (!ReadFixedDigits(text, &pos, 2, &value)) return false;
        out.year = value >= 69 ? 1900 + value : 2000 + value;
        break;
      case Kind::kMonth2:
      case Kind::kMonth:
        if (!ReadField(text, &pos, token.kind == Kind::kMonth2, 1, 12, &out.month)) return false;
        break;
      case Kind::kMonthAbbreviation:
      case Kind::kMonthName:
        if (!ReadName(text, &pos, kMonthNames, 12,
                      token.kind == Kind::kMonthAbbreviation ? 3 : 0, &value)) {
          return false;
        }
        out.month = value + 1;
        break;
      case Kind::kDay2:
        if (!ReadFixedDigits(text, &pos, 2, &out.day)) return false;
        break;
      case Kind::kDayAfterSpace:
        if (pos < text.size() && text[pos] == ' ') ++pos;
        [[fallthrough]];
      case Kind::kDay:
        if (!ReadOneOrTwoDigits(text, &pos, &out.day)) return false;
        break;
      case Kind::kWeekdayAbbreviation:
      case Kind::kWeekdayName:
        if (!ReadName(text, &pos, kWeekdayNames, 7,
                      token.kind == Kind::kWeekdayAbbreviation ? 3 : 0, &value)) {
          return false;
        }
        break;
      case Kind::kHour:
        if (!ReadField(text, &pos, false, 0, 23, &out.hour)) return false;
        break;
      case Kind::kHour12:
      case Kind::kHour12Two:
        if (!ReadField(text, &pos, token.kind == Kind::kHour12Two, 0, 12, &out.hour)) return false;
        break;
      case Kind::kMinute2:
      case Kind::kMinute:
        if (!ReadField(text, &pos, token.kind == Kind::kMinute2, 0, 59, &out.minute)) return false;
        break;
      case Kind::kSecond2:
      case Kind::kSecond:
        if (!ReadField(text, &pos, token.kind == Kind::kSecond2, 0, 59, &out.second)) return false;
        if (token.takes_fraction) ReadFraction(text, &pos, &out.nanos);
        break;
      case Kind::kMarkerUpper:
      case Kind::kMarkerLower: {
        if (text.size() - pos < 2) return false;
        const bool upper = token.kind == Kind::kMarkerUpper;
        const char m = text[pos + 1];
        const char a = text[pos];
        if (m != (upper ? 'M' : 'm')) return false;
        if (a == (upper ? 'A' : 'a')) {
          marker = kMarkerAm;
        } else if (a == (upper ? 'P' : 'p')) {
          marker = kMarkerPm;
        } else {
          return false;
        }
        pos += 2;
        break;
      }
      case Kind::kTenths:
        if (text.size() - pos < 2 || (text[pos] != '.' && text[pos] != ',') ||
            !IsDigit(text[pos + 1])) {
          return false;
        }
        out.nanos = (text[pos + 1] - '0') * 100000000;
        pos += 2;
        break;
      case Kind::kOffsetHhmm:
        if (!ReadOffset(text, &pos, 2, false, &out.offset_seconds)) return false;
        out.has_offset = true;
        break;
      case Kind::kOffsetHhColonMm:
        if (!ReadOffset(text, &pos, 2, true, &out.offset_seconds)) return false;
        out.has_offset = true;
        break;
      case Kind::kOffsetHh:
        if (!ReadOffset(text, &pos, 1, false, &out.offset_seconds)) return false;
        out.has_offset = true;
        break;
      case Kind::kOffsetHhColonMmColonSs:
        if (!ReadOffset(text, &pos, 3, true, &out.offset_seconds)) return false;
        out.has_offset = true;
        break;
      case Kind::kOffsetOrZ:
        if (pos < text.size() && text[pos] == 'Z') {
          ++pos;
          out.offset_seconds = 0;
        } else if (!ReadOffset(text, &pos, 2, true, &out.offset_seconds)) {
          return false;
        }
        out.has_offset = true;
        break;
      case Kind::kLiteralPm:
        if (text.substr(pos, 4) != "p.m.") return false;
        pos += 4;
        marker = kMarkerPm;
        break;
      case Kind::kLiteralMinus0700:
        if (text.substr(pos, 4) != "-700") return false;
        pos += 4;
        out.has_offset = true;
        out.offset_seconds = -7 * 3600;
        break;
      case Kind::kZoneAbbreviation: {
        const size_t length = ZoneAbbreviationLength(text.substr(pos));
        if (length == 0) return false;
        out.zone = text.substr(pos, length);
        pos += length;
        break;
      }
    }
  }
  if (pos != text.size()) return false;
  if (out.day < 1 || out.day > DaysInMonth(out.year, out.month)) return false;
  if (marker == kMarkerPm && out.hour < 12) out.hour += 12;
  if (marker == kMarkerAm && out.hour == 12) out.hour = 0;
  *fields = out;
  return true;
}

}  // namespace repowatch
