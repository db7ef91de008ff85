#include "feed/date/date_form.h"

#include "feed/date/civil.h"
#include "util/ascii.h"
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

constexpr std::string_view kMonthNames[12] = {"january",   "february", "march",    "april",
                                              "may",       "june",     "july",     "august",
                                              "september", "october",  "november", "december"};
constexpr std::string_view kWeekdayNames[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                               "thursday", "friday", "saturday"};

struct TokenName {
  std::string_view name;
  DateForm::Kind kind;
};

// Reads a number field at *pos: `min_digits` to `max_digits` digits, as many as there are,
// whose value must lie in [min, max]. On success moves *pos past the digits and sets *value;
// on failure leaves both alone. The one reader of every digit field of a form.
bool ReadNumber(std::string_view text, size_t* pos, int min_digits, int max_digits, int min,
                int max, int* value) {
  size_t at = *pos;
  int digits = 0;
  int result = 0;
  while (digits < max_digits && at < text.size() && IsAsciiDigit(text[at])) {
    result = result * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  if (digits < min_digits || result < min || result > max) return false;
  *pos = at;
  *value = result;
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

// Whether text[pos] is a point or comma followed by a digit: the start of a fraction.
bool AtFraction(std::string_view text, size_t pos) {
  return pos + 1 < text.size() && (text[pos] == '.' || text[pos] == ',') &&
         IsAsciiDigit(text[pos + 1]);
}

// Reads a point or comma and the digits after it; the first nine digits give *nanos.
// Returns false, consuming nothing, when no digit follows the mark.
bool ReadFraction(std::string_view text, size_t* pos, int32_t* nanos) {
  if (!AtFraction(text, *pos)) return false;
  size_t at = *pos + 1;
  int32_t value = 0;
  int digits = 0;
  // All digits are consumed; `digits` counts those in `value`, at most nine.
  while (at < text.size() && IsAsciiDigit(text[at])) {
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

// Reads {.f}: a point or comma and exactly one digit, tenths of a second.
bool ReadTenths(std::string_view text, size_t* pos, int32_t* nanos) {
  if (!AtFraction(text, *pos)) return false;
  *nanos = (text[*pos + 1] - '0') * 100000000;
  *pos += 2;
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
// seconds of two digits each, separated by colons when `colons` is set. Hours up to 24 and
// minutes or seconds up to 60 are let through, as written offsets sometimes are; anything
// larger is not an offset.
bool ReadOffset(std::string_view text, size_t* pos, int parts, bool colons, int32_t* offset) {
  int sign = 0;
  int values[3] = {0, 0, 0};
  if (!ReadSign(text, pos, &sign)) return false;
  for (int i = 0; i < parts; ++i) {
    if (i > 0 && colons) {
      if (*pos >= text.size() || text[*pos] != ':') return false;
      ++*pos;
    }
    if (!ReadNumber(text, pos, 2, 2, 0, i == 0 ? 24 : 60, &values[i])) return false;
  }
  *offset = sign * (values[0] * 3600 + values[1] * 60 + values[2]);
  return true;
}

// Reads the marker AM or PM ("am" or "pm" when `upper` is false) at *pos.
bool ReadMarker(std::string_view text, size_t* pos, bool upper, bool* pm) {
  if (text.size() - *pos < 2 || text[*pos + 1] != (upper ? 'M' : 'm')) return false;
  const char first = text[*pos];
  if (first == (upper ? 'A' : 'a')) {
    *pm = false;
  } else if (first == (upper ? 'P' : 'p')) {
    *pm = true;
  } else {
    return false;
  }
  *pos += 2;
  return true;
}

// Length of a sign and a whole number of hours 0 to 23 at the start of `text`, or 0. Any
// number of digits may spell the hours ("+005").
size_t SignedHoursLength(std::string_view text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return 0;
  size_t end = 1;
  int value = 0;
  // text[1, end) are digits; `value` is their number, or some number above 23 once it is.
  while (end < text.size() && IsAsciiDigit(text[end])) {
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
  while (upper < text.size() && upper < 6 && IsAsciiUpper(text[upper])) ++upper;
  switch (upper) {
    case 3: return 3;
    case 4: return text[3] == 'T' || text.starts_with("WITA") ? 4 : 0;
    case 5: return text[4] == 'T' ? 5 : 0;
    default: return 0;
  }
}

DateForm::DateForm(std::string_view notation) {
  Tokenize(notation);
  if (!tokens_.empty()) start_ = StartFor(tokens_[0].kind);
  MarkFractions();
  MarkMeaningfulLiterals();
}

void DateForm::Tokenize(std::string_view notation) {
  size_t pos = 0;
  // tokens_ holds the tokens of notation[0, pos), and pos is at the start of the next one.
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
      return;
    }
    const std::string_view name = notation.substr(pos + 1, close - pos - 1);
    bool known = false;
    for (const TokenName& token_name : kTokenNames) {
      if (token_name.name == name) {
        tokens_.push_back({token_name.kind, 0, false});
        if (token_name.kind == Kind::kZoneAbbreviation) has_zone_abbreviation_ = true;
        known = true;
        break;
      }
    }
    if (!known) valid_ = false;
    pos = close + 1;
  }
}

DateForm::Start DateForm::StartFor(Kind first) {
  switch (first) {
    case Kind::kLiteral: return Start::kLiteral;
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
    case Kind::kSecond: return Start::kDigit;
    case Kind::kMonthAbbreviation:
    case Kind::kMonthName:
    case Kind::kWeekdayAbbreviation:
    case Kind::kWeekdayName: return Start::kLetter;
    default: return Start::kAny;
  }
}

void DateForm::MarkFractions() {
  for (size_t i = 0; i < tokens_.size(); ++i) {
    Token& token = tokens_[i];
    if (token.kind == Kind::kSecond2 || token.kind == Kind::kSecond) {
      token.takes_fraction = i + 1 == tokens_.size() || tokens_[i + 1].kind != Kind::kTenths;
    }
  }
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
    // No run of plain characters spelling it starts before token i.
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

bool DateForm::MayStartWith(std::string_view text) const {
  if (text.empty()) return true;
  switch (start_) {
    case Start::kAny: return true;
    case Start::kDigit: return IsAsciiDigit(text[0]);
    case Start::kLetter: return IsAsciiAlpha(text[0]);
    case Start::kLiteral: return text[0] == tokens_[0].literal;
  }
  return true;
}

bool DateForm::Read(std::string_view text, DateFields* fields) const {
  if (!valid_ || !MayStartWith(text)) return false;
  DateFields out;
  Marker marker = Marker::kNone;
  size_t pos = 0;
  // The tokens before `token` have read text[0, pos) into `out` and `marker`.
  for (const Token& token : tokens_) {
    if (!ReadToken(token, text, &pos, &out, &marker)) return false;
  }
  if (pos != text.size()) return false;
  if (out.day < 1 || out.day > DaysInMonth(out.year, out.month)) return false;
  if (marker == Marker::kPm && out.hour < 12) out.hour += 12;
  if (marker == Marker::kAm && out.hour == 12) out.hour = 0;
  *fields = out;
  return true;
}

bool DateForm::ReadToken(const Token& token, std::string_view text, size_t* pos, DateFields* out,
                         Marker* marker) {
  int value = 0;
  bool pm = false;
  switch (token.kind) {
    case Kind::kLiteral:
      if (*pos >= text.size() || text[*pos] != token.literal) return false;
      ++*pos;
      return true;
    case Kind::kSpaces:
      if (*pos == text.size()) return true;
      if (text[*pos] != ' ') return false;
      while (*pos < text.size() && text[*pos] == ' ') ++*pos;
      return true;
    case Kind::kYear4: return ReadNumber(text, pos, 4, 4, 0, 9999, &out->year);
    case Kind::kYear2:
      if (!ReadNumber(text, pos, 2, 2, 0, 99, &value)) return false;
      out->year = value >= 69 ? 1900 + value : 2000 + value;
      return true;
    case Kind::kMonth2: return ReadNumber(text, pos, 2, 2, 1, 12, &out->month);
    case Kind::kMonth: return ReadNumber(text, pos, 1, 2, 1, 12, &out->month);
    case Kind::kMonthAbbreviation:
    case Kind::kMonthName:
      if (!ReadName(text, pos, kMonthNames, 12, token.kind == Kind::kMonthAbbreviation ? 3 : 0,
                    &value)) {
        return false;
      }
      out->month = value + 1;
      return true;
    // Days are checked against the length of their month once the whole text is read.
    case Kind::kDay2: return ReadNumber(text, pos, 2, 2, 0, 99, &out->day);
    case Kind::kDayAfterSpace:
      if (*pos < text.size() && text[*pos] == ' ') ++*pos;
      return ReadNumber(text, pos, 1, 2, 0, 99, &out->day);
    case Kind::kDay: return ReadNumber(text, pos, 1, 2, 0, 99, &out->day);
    case Kind::kWeekdayAbbreviation:
    case Kind::kWeekdayName:
      return ReadName(text, pos, kWeekdayNames, 7, token.kind == Kind::kWeekdayAbbreviation ? 3 : 0,
                      &value);
    case Kind::kHour: return ReadNumber(text, pos, 1, 2, 0, 23, &out->hour);
    case Kind::kHour12: return ReadNumber(text, pos, 1, 2, 0, 12, &out->hour);
    case Kind::kHour12Two: return ReadNumber(text, pos, 2, 2, 0, 12, &out->hour);
    case Kind::kMinute2: return ReadNumber(text, pos, 2, 2, 0, 59, &out->minute);
    case Kind::kMinute: return ReadNumber(text, pos, 1, 2, 0, 59, &out->minute);
    case Kind::kSecond2:
    case Kind::kSecond:
      if (!ReadNumber(text, pos, token.kind == Kind::kSecond2 ? 2 : 1, 2, 0, 59, &out->second)) {
        return false;
      }
      if (token.takes_fraction) ReadFraction(text, pos, &out->nanos);
      return true;
    case Kind::kMarkerUpper:
    case Kind::kMarkerLower:
      if (!ReadMarker(text, pos, token.kind == Kind::kMarkerUpper, &pm)) return false;
      *marker = pm ? Marker::kPm : Marker::kAm;
      return true;
    case Kind::kTenths: return ReadTenths(text, pos, &out->nanos);
    case Kind::kOffsetHhmm:
      out->has_offset = true;
      return ReadOffset(text, pos, 2, false, &out->offset_seconds);
    case Kind::kOffsetHhColonMm:
      out->has_offset = true;
      return ReadOffset(text, pos, 2, true, &out->offset_seconds);
    case Kind::kOffsetHh:
      out->has_offset = true;
      return ReadOffset(text, pos, 1, false, &out->offset_seconds);
    case Kind::kOffsetHhColonMmColonSs:
      out->has_offset = true;
      return ReadOffset(text, pos, 3, true, &out->offset_seconds);
    case Kind::kOffsetOrZ:
      out->has_offset = true;
      if (*pos < text.size() && text[*pos] == 'Z') {
        ++*pos;
        out->offset_seconds = 0;
        return true;
      }
      return ReadOffset(text, pos, 2, true, &out->offset_seconds);
    case Kind::kLiteralPm:
      if (text.substr(*pos, 4) != "p.m.") return false;
      *pos += 4;
      *marker = Marker::kPm;
      return true;
    case Kind::kLiteralMinus0700:
      if (text.substr(*pos, 4) != "-700") return false;
      *pos += 4;
      out->has_offset = true;
      out->offset_seconds = -7 * 3600;
      return true;
    case Kind::kZoneAbbreviation: {
      const size_t length = ZoneAbbreviationLength(text.substr(*pos));
      if (length == 0) return false;
      out->zone = text.substr(*pos, length);
      *pos += length;
      return true;
    }
  }
  return false;
}

}  // namespace repowatch
