/*
 * Checks date forms from the outside: which texts a form reads, which it refuses, and what values
 * come out. ReadWith compiles a notation, runs it on a text and flattens the resulting fields into
 * one string, so a table row needs just a form, a text and an expected line. Four of the tests
 * walk such tables, three through ReadWith and one calling ZoneAbbreviationLength directly; the
 * remaining test asks valid() about malformed notations. No state passes between rows, because a
 * form is compiled afresh on each call and the fields start from their defaults.
 */
#include "feed/date/date_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace repowatch {
namespace {

// The fields a form read, as one comparable line; "refused" when the form does not read it.
std::string ReadWith(const char* notation, std::string_view text) {
  DateFields fields;
  // The temporary form is gone after this condition, yet fields.zone stays usable below because it
  // points into the caller's text, not into the form. On a refusal the fields are not looked at,
  // since a failed read may leave them partly written.
  if (!DateForm(notation).Read(text, &fields)) return "refused";
  // Seven ints of at most 11 characters, six separators and the terminator come to 84 bytes, so
  // even wild values from a faulty read fit without truncation.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%09d", fields.year,
                fields.month, fields.day, fields.hour, fields.minute, fields.second,
                static_cast<int>(fields.nanos));
  std::string line = buffer;
  // Tests the flag rather than the number, so that "Z" gives " offset 0" and stays distinct from a
  // text that had no offset at all.
  if (fields.has_offset) line += " offset " + std::to_string(fields.offset_seconds);
  if (!fields.zone.empty()) line += " zone " + std::string(fields.zone);
  return line;
}

// One table row. The expected line must match what ReadWith builds character for character,
// including the nine fraction digits and the defaults 0000-01-01 00:00:00 for whatever the form
// does not set.
struct Case {
  const char* form;
  const char* text;
  const char* expected;
};

// Pairs accepted texts with near misses at the limits of each range. Offsets are expected in
// seconds: "+0830" is 8 * 3600 + 30 * 60 = 30600. The 12-hour rows pin both special cases, 12:30
// AM giving 00:30 and 12:30 PM staying 12:30. In "29.2.2023" the day comes before its month and
// year, so the month-length check has to wait until all three are known.
TEST(DateFormTest, EachTokenReadsAndRefuses) {
  const Case cases[] = {
      {"{YYYY}", "2024", "2024-01-01 00:00:00.000000000"},
      {"{YYYY}", "202", "refused"},
      {"{YYYY}", "20245", "refused"},  // a longer year is not read
      {"{YY}", "69", "1969-01-01 00:00:00.000000000"},
      {"{YY}", "68", "2068-01-01 00:00:00.000000000"},
      {"{YY}", "7", "refused"},
      {"{MM}", "04", "0000-04-01 00:00:00.000000000"},
      {"{MM}", "4", "refused"},
      {"{MM}", "13", "refused"},
      {"{M}/{D}", "4/5", "0000-04-05 00:00:00.000000000"},
      {"{M}/{D}", "12/31", "0000-12-31 00:00:00.000000000"},
      {"{M}/{D}", "0/5", "refused"},
      {"{M}/{D}", "123/5", "refused"},  // two digits at most
      {"{Mmm}", "sEP", "0000-09-01 00:00:00.000000000"},
      {"{Mmm}", "Sex", "refused"},
      {"{Mmmm}", "SEPTEMBER", "0000-09-01 00:00:00.000000000"},
      {"{Mmmm}", "Sept", "refused"},
      {"{DD}", "31", "0000-01-31 00:00:00.000000000"},
      {"{DD}", "5", "refused"},
      {"{DD}", "00", "refused"},
      {"{DD}", "32", "refused"},
      {"{D}.{M}.{YYYY}", "29.2.2024", "2024-02-29 00:00:00.000000000"},
      {"{D}.{M}.{YYYY}", "29.2.2023", "refused"},  // past the end of that month
      {"{D}.{M}.{YYYY}", "31.4.2024", "refused"},
      {"{Mmm}{_D}", "Jan 5", "0000-01-05 00:00:00.000000000"},
      {"{Mmm}{_D}", "Jan15", "0000-01-15 00:00:00.000000000"},
      {"{Mmm}{_D}", "Jan  5", "refused"},  // only a single space is passed over
      {"{Www} {D}", "tUE 3", "0000-01-03 00:00:00.000000000"},
      {"{Www} {D}", "Tus 3", "refused"},
      {"{Wwww} {D}", "Wednesday 3", "0000-01-03 00:00:00.000000000"},
      {"{Wwww} {D}", "Wed 3", "refused"},
      {"{h}", "7", "0000-01-01 07:00:00.000000000"},
      {"{h}", "23", "0000-01-01 23:00:00.000000000"},
      {"{h}", "24", "refused"},
      {"{h}:{mm}", "7:05", "0000-01-01 07:05:00.000000000"},
      {"{h}:{mm}", "7:5", "refused"},
      {"{h}:{mm}", "7:60", "refused"},
      {"{h}:{m}", "7:5", "0000-01-01 07:05:00.000000000"},
      {"{h}:{m}", "7:60", "refused"},
      {"{h}:{mm}:{ss}", "7:05:09", "0000-01-01 07:05:09.000000000"},
      {"{h}:{mm}:{ss}", "7:05:60", "refused"},
      {"{h}:{mm}:{ss}", "7:05:9", "refused"},
      {"{h}:{m}:{s}", "7:5:9", "0000-01-01 07:05:09.000000000"},
      {"{h}:{m}:{s}", "7:5:61", "refused"},
      {"{k}", "12", "0000-01-01 12:00:00.000000000"},
      {"{k}", "13", "refused"},
      {"{kk}", "09", "0000-01-01 09:00:00.000000000"},
      {"{kk}", "9", "refused"},
      {"{k}:{mm} {AM}", "12:30 AM", "0000-01-01 00:30:00.000000000"},
      {"{k}:{mm} {AM}", "12:30 PM", "0000-01-01 12:30:00.000000000"},
      {"{k}:{mm} {AM}", "1:30 PM", "0000-01-01 13:30:00.000000000"},
      {"{k}:{mm} {AM}", "1:30 pm", "refused"},
      {"{k}:{mm} {am}", "11:00 pm", "0000-01-01 23:00:00.000000000"},
      {"{k}:{mm} {am}", "11:00 PM", "refused"},
      {"{±hhmm}", "+0830", "0000-01-01 00:00:00.000000000 offset 30600"},
      {"{±hhmm}", "-2400", "0000-01-01 00:00:00.000000000 offset -86400"},
      {"{±hhmm}", "+2500", "refused"},
      {"{±hhmm}", "+0861", "refused"},
      {"{±hhmm}", "0830", "refused"},
      {"{±hhmm}", "+083", "refused"},
      {"{±hh:mm}", "-05:30", "0000-01-01 00:00:00.000000000 offset -19800"},
      {"{±hh:mm}", "-0530", "refused"},
      {"{±hh}", "+05", "0000-01-01 00:00:00.000000000 offset 18000"},
      {"{±hh}", "+5", "refused"},
      {"{±hh:mm:ss}", "+05:30:15", "0000-01-01 00:00:00.000000000 offset 19815"},
      {"{±hh:mm:ss}", "+05:30", "refused"},
      {"{TZD}", "Z", "0000-01-01 00:00:00.000000000 offset 0"},
      {"{TZD}", "+01:00", "0000-01-01 00:00:00.000000000 offset 3600"},
      {"{TZD}", "z", "refused"},
      {"{ZZZ}", "AEDT", "0000-01-01 00:00:00.000000000 zone AEDT"},
      {"{ZZZ}", "EDST", "0000-01-01 00:00:00.000000000 zone EDST"},
      {"{ZZZ}", "ABCD", "refused"},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed form
    // and text identify the row that failed.
    EXPECT_EQ(ReadWith(c.form, c.text), c.expected) << c.form << " on \"" << c.text << "\"";
  }
}

// The fraction is scaled to nanoseconds, so ",5" becomes 500000000 and ".25" becomes 250000000.
// With {.f} next, the seconds field must leave the point alone, or {.f} would find nothing to
// read; that is also why ".55" is refused there, its second 5 being left over.
TEST(DateFormTest, SecondsTakeAFractionUnlessTenthsFollow) {
  const Case cases[] = {
      // All digits are consumed; the first nine count.
      {"{h}:{mm}:{ss}", "7:05:09.123456789123", "0000-01-01 07:05:09.123456789"},
      {"{h}:{mm}:{ss}", "7:05:09,5", "0000-01-01 07:05:09.500000000"},
      {"{h}:{m}:{s}Z", "7:5:9.25Z", "0000-01-01 07:05:09.250000000"},
      {"{h}:{mm}:{ss}", "7:05:09.", "refused"},  // a point without digits is left over
      {"{h}:{mm}:{ss}{.f}", "7:05:09.5", "0000-01-01 07:05:09.500000000"},
      {"{h}:{mm}:{ss}{.f}", "7:05:09,5", "0000-01-01 07:05:09.500000000"},
      {"{h}:{mm}:{ss}{.f}", "7:05:09.55", "refused"},  // exactly one digit
      {"{h}:{mm}:{ss}{.f}", "7:05:09", "refused"},
      {"00:00{.f}", "00:00.7", "0000-01-01 00:00:00.700000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadWith(c.form, c.text), c.expected) << c.form << " on \"" << c.text << "\"";
  }
}

// Only spaces in a form are elastic. A space at the end of the form accepts the end of the text,
// but a space at the end of the text is left over when the form has none to match it.
TEST(DateFormTest, SpacesAndPlainCharacters) {
  const Case cases[] = {
      {"{h} {mm}", "7 05", "0000-01-01 07:05:00.000000000"},
      {"{h} {mm}", "7    05", "0000-01-01 07:05:00.000000000"},  // a run of spaces
      {"{h} {mm}", "705", "refused"},                            // at least one space
      {"{YYYY} ", "2024", "2024-01-01 00:00:00.000000000"},      // or the end of the text
      {"{YYYY}T{h}", "2024T7", "2024-01-01 07:00:00.000000000"},
      {"{YYYY}T{h}", "2024t7", "refused"},  // plain letters keep their case
      {"{YYYY}", "2024 ", "refused"},       // text left over
      {"{YYYY}", "", "refused"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadWith(c.form, c.text), c.expected) << c.form << " on \"" << c.text << "\"";
  }
}

TEST(DateFormTest, UnknownTokensNeverRead) {
  EXPECT_TRUE(DateForm("{YYYY}-{MM}").valid());
  EXPECT_FALSE(DateForm("{YYYY}-{Q}").valid());
  EXPECT_FALSE(DateForm("{YYYY}-{MM").valid());
  // The text repeats the unknown token literally, which shows that "{Q}" is not quietly treated as
  // plain characters.
  EXPECT_EQ(ReadWith("{YYYY}-{Q}", "2024-{Q}"), "refused");
}

// The length covers a prefix, not the whole text: "ESTx" gives 3, and what follows is left for
// later tokens. "GMT+24" also gives 3, because an hour past 23 drops the sign and digits but keeps
// "GMT", whereas a bare "+24" has nothing to fall back on and gives 0. An upper-case run counts as
// a whole, so "ABCDEFT" gives 0 rather than a shorter match.
TEST(DateFormTest, ZoneAbbreviationShapes) {
  const struct {
    const char* text;
    size_t length;
  } cases[] = {
      {"UTC", 3},    {"ChST", 4},    {"MeST", 4}, {"GMT", 3},   {"GMT+5", 5},
      {"GMT-23", 6}, {"GMT+24", 3},  {"GMT+", 3}, {"+5", 2},    {"-23)", 3},
      {"+24", 0},    {"+", 0},       {"EST", 3},  {"EST)", 3},  {"ESTx", 3},
      {"AEDT", 4},   {"WITA", 4},    {"ABCD", 0}, {"CHADT", 5}, {"ABCDE", 0},
      {"ABCDEF", 0}, {"ABCDEFT", 0}, {"Est", 0},  {"ES", 0},    {"", 0},
  };
  // The row type has no name, so auto is the way to refer to it here.
  for (const auto& c : cases) {
    EXPECT_EQ(ZoneAbbreviationLength(c.text), c.length) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace repowatch
