// One date form: a sequence of fields and plain characters, compiled once and then used to
// read date texts.
//
// Form notation: a token in braces is a field, every other character stands for itself.
//   {YYYY} four digits, year        {YY} two digits, 69-99 -> 19xx, 00-68 -> 20xx
//   {MM} two-digit month            {M} month, one digit or two when two digits follow
//   {Mmm} Jan..Dec                  {Mmmm} January..December (letter case ignored)
//   {DD} two-digit day              {D} day like {M}; {_D} also skips one space before it
//   {Www} Sun..Sat                  {Wwww} Sunday..Saturday (checked for spelling only)
//   {h} hour 0-23, one or two digits; {k} / {kk} 12-hour clock 0-12, one-two / two digits
//   {mm} / {m} minute, two / one-two digits; {ss} / {s} second, two / one-two digits
//   {AM} AM or PM; {am} am or pm    {.f} point or comma and one digit: tenths of a second
//   {±hhmm} {±hh:mm} {±hh} {±hh:mm:ss} numeric offsets east of UTC
//   {TZD} Z or {±hh:mm}             {ZZZ} a zone abbreviation (see ZoneAbbreviationLength)
// A run of spaces in a form matches one or more spaces in the text, or the end of the text.
// A seconds field takes a following fraction (point or comma and digits, the first nine
// counting) unless {.f} comes right after it.
#ifndef REPOWATCH_FEED_DATE_DATE_FORM_H_
#define REPOWATCH_FEED_DATE_DATE_FORM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace repowatch {

// The values a form read from a text. Fields the form lacks keep these defaults.
struct DateFields {
  int year = 0;
  int month = 1;
  int day = 1;
  int hour = 0;  // 0 to 23 once the AM/PM marker is applied
  int minute = 0;
  int second = 0;
  int32_t nanos = 0;
  bool has_offset = false;     // a numeric offset or {TZD} was read
  int32_t offset_seconds = 0;  // east of UTC
  std::string_view zone;       // the {ZZZ} text, empty when the form has none
};

// Length of the zone abbreviation at the start of `text`, or 0 when there is none: "UTC";
// "ChST" or "MeST"; "GMT", optionally followed by a sign and hours 0 to 23; a sign and hours
// 0 to 23; an upper-case run of 3 letters, of 4 or 5 ending in T, or "WITA".
size_t ZoneAbbreviationLength(std::string_view text);

class DateForm {
 public:
  enum class Kind : uint8_t;  // the kinds of token, listed in date_form.cpp

  // Compiles `notation`. A form with an unknown token (or an unclosed brace) is kept but never
  // reads any text; valid() tells.
  explicit DateForm(std::string_view notation);

  bool valid() const { return valid_; }
  bool has_zone_abbreviation() const { return has_zone_abbreviation_; }

  // Reads the whole of `text` by this form. Returns false on the first mismatch, on text left
  // over, or on a value out of range (a day past the end of its month included). On success
  // fills *fields; `fields->zone` then points into `text`.
  bool Read(std::string_view text, DateFields* fields) const;

 private:
  struct Token {
    Kind kind;
    char literal;         // for plain characters
    bool takes_fraction;  // for seconds fields not followed by {.f}
  };

  // What the first character of a text must be for the first token to read it: a quick
  // refusal before the token loop, never a different result.
  enum class Start : uint8_t { kAny, kDigit, kLetter, kLiteral };
  // The AM/PM marker a reading has met, applied to the hour once the text is read.
  enum class Marker : uint8_t { kNone, kAm, kPm };

  // Appends the tokens of `notation`; an unknown token or an unclosed brace clears valid_.
  void Tokenize(std::string_view notation);
  // The quick refusal that a form starting with a token of kind `first` allows.
  static Start StartFor(Kind first);
  // Marks the seconds fields that take a following fraction: those not followed by {.f}.
  void MarkFractions();
  // Turns the plain characters "p.m." and "-700" into the tokens that mean what they say.
  void MarkMeaningfulLiterals();
  // Whether `text` passes the quick refusal of start_.
  bool MayStartWith(std::string_view text) const;
  // Reads one token at text[*pos], moving *pos past what it read and filling *out and
  // *marker. False when the token does not read the text there (what it wrote then is moot).
  static bool ReadToken(const Token& token, std::string_view text, size_t* pos, DateFields* out,
                        Marker* marker);

  std::vector<Token> tokens_;
  Start start_ = Start::kAny;
  bool valid_ = true;
  bool has_zone_abbreviation_ = false;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_DATE_FORM_H_
