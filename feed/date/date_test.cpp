#include "feed/date/date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "feed/date/date_form.h"
#include "feed/date/date_forms.h"

namespace repowatch {
namespace {

// Seconds since the epoch of a UTC date and time, counted here on their own (the C library's
// timegm is limited to a 32-bit time_t on some targets).
int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  int64_t days = 0;
  for (int y = 1970; y < year; ++y)
    days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
  for (int y = year; y < 1970; ++y)
    days -= (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m < month; ++m) {
    days += kMonthDays[m - 1];
    if (m == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) days += 1;
  }
  days += day - 1;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

// Sets TZ for one test and puts the old value back afterwards.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    SetZone("UTC");
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

struct Case {
  const char* text;
  int64_t seconds;
  int32_t nanos = 0;
};

void ExpectParses(const Case& c) {
  const Result<Instant> parsed = ParseFeedDate(c.text);
  ASSERT_TRUE(parsed.has_value()) << "\"" << c.text << "\": " << parsed.error().message;
  EXPECT_EQ(parsed->seconds, c.seconds) << "\"" << c.text << "\"";
  EXPECT_EQ(parsed->nanos, c.nanos) << "\"" << c.text << "\"";
}

void ExpectFails(const char* text) {
  const Result<Instant> parsed = ParseFeedDate(text);
  ASSERT_FALSE(parsed.has_value()) << "\"" << text << "\" read as " << parsed->seconds;
  EXPECT_EQ(parsed.error().message, std::string("Failed to parse date: ") + text);
}

using ParseFeedDateTest = ZoneTest;

TEST_F(ParseFeedDateTest, CommonFeedDates) {
  const Case cases[] = {
      {"2024-01-15T08:30:00Z", Utc(2024, 1, 15, 8, 30)},
      {"2024-01-15T16:30:00+08:00", Utc(2024, 1, 15, 8, 30)},
      {"2024-01-15T08:30:00.123Z", Utc(2024, 1, 15, 8, 30), 123000000},
      {"2024-01-15T08:30:00", Utc(2024, 1, 15, 8, 30)},
      {"2024-1-5", Utc(2024, 1, 5)},
      {"2024-01-15 08:30", Utc(2024, 1, 15, 8, 30)},
      {"03/04/2024", Utc(2024, 4, 3)},   // day first wins
      {"04/13/2024", Utc(2024, 4, 13)},  // month first when day first cannot read it
      {"Mon, 15 Jan 2024 08:30:00 GMT", Utc(2024, 1, 15, 8, 30)},
      {"Mon, 15 Jan 2024 08:30:00 +0800", Utc(2024, 1, 15, 0, 30)},
      {"Mon, 15 Jan 2024 08:30:00 EST", Utc(2024, 1, 15, 13, 30)},  // the database zone EST
      {"Fri, 5 Jan 2024 08:30:00 EST", Utc(2024, 1, 5, 13, 30)},    // the database zone EST
      {"15 Jan 24 08:30 GMT", Utc(2024, 1, 15, 8, 30)},
      {"Monday, 15-Jan-24 08:30:00 GMT", Utc(2024, 1, 15, 8, 30)},
      {"Fri Jan  5 08:30:00 UTC 2024", Utc(2024, 1, 5, 8, 30)},
      {"Fri Jan  5 08:30:00 2024", Utc(2024, 1, 5, 8, 30)},
      {"Fri Jan 15 2024 16:30:00 GMT+0800 (CST)", Utc(2024, 1, 15, 8, 30)},
      {"2024-01-15T08:30:00-05:00", Utc(2024, 1, 15, 13, 30)},
      {"2024-01-15T08:30+01:00", Utc(2024, 1, 15, 7, 30)},
      {"2024-01-15T08:30:00+05:30:15", Utc(2024, 1, 15, 2, 59, 45)},
      {"Mon, 15 Jan 2024 08:30:00 UT", Utc(2024, 1, 15, 8, 30)},
      {"January 15, 2024", Utc(2024, 1, 15)},
      {"Jan 5, 2024 1:05:09 PM", Utc(2024, 1, 5, 13, 5, 9)},
      // Plain characters that carry a meaning: "p.m." and the offset "-700".
      {"January 5, 2024, 8:30 p.m.", Utc(2024, 1, 5, 20, 30)},
      {"Fri, Jan 5 2024 08:30:00 -700", Utc(2024, 1, 5, 15, 30)},
      {"5.1.2024 08:30:00", Utc(2024, 1, 5, 8, 30)},
      {"2024-01-15 00:00:00.0 08:30:00.5 +0100", Utc(2024, 1, 15, 7, 30), 500000000},
      {"1969-12-31T23:59:59.5Z", -1, 500000000},
      {"0000-01-01T00:00:00Z", Utc(0, 1, 1)},
      {"9999-12-31T23:59:59Z", Utc(9999, 12, 31, 23, 59, 59)},
  };
  for (const Case& c : cases) ExpectParses(c);
}

TEST_F(ParseFeedDateTest, SurroundingWhiteSpaceIsIgnored) {
  const int64_t expected = Utc(2024, 1, 15, 8, 30);
  for (const char* text :
       {" 2024-01-15T08:30:00Z", "\n\t2024-01-15T08:30:00Z\r\n", "\u00a02024-01-15T08:30:00Z\u3000",
        "\u2003\u00852024-01-15T08:30:00Z\u2028"}) {
    ExpectParses({text, expected});
  }
}

TEST_F(ParseFeedDateTest, BlankTextIsEmpty) {
  for (const char* text : {"", "   ", "\n\t \r", "\u00a0\u2009\u3000"}) {
    const Result<Instant> parsed = ParseFeedDate(text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().message, "Date string is empty");
  }
}

TEST_F(ParseFeedDateTest, UnreadableTextIsRefusedWithTheTextAsPassed) {
  for (const char* text : {
           "2024-02-30",                        // no 30 February
           "2023-02-29",                        // not a leap year
           "  2024-02-30 \n",                   // the message keeps the white space
           "2024-01-15t08:30:00Z",              // lower-case t
           "2024-01-15T08:30:00z",              // lower-case z
           "Mox, 15 Jan 2024 08:30:00 GMT",     // misspelt weekday
           "Mon, 15 Jan 2024 24:00:00 GMT",     // hour out of range
           "Mon, 15 Jan 2024 08:30:60 GMT",     // no leap second
           "Mon, 15 Jan 2024 08:30:00 +2500",   // offset above 24 hours
           "Mon, 15 Jan 2024 08:30:00 ABCDEF",  // not an abbreviation
           "12024-01-15",                       // a year longer than four digits
           "9472-01-55 08:30:00",               // a zone field met at the end of the text
           "2024-01-15T08:30:00Z trailing",
           "yesterday",
           "\xff\xfe",
       }) {
    ExpectFails(text);
  }
}

TEST_F(ParseFeedDateTest, LeapDayAndWeekdayMismatch) {
  ExpectParses({"2024-02-29", Utc(2024, 2, 29)});
  ExpectParses({"2000-02-29", Utc(2000, 2, 29)});
  ExpectFails("1900-02-29");
  // The weekday is checked for spelling only: 15 January 2024 was a Monday.
  ExpectParses({"Sat, 15 Jan 2024 08:30:00 GMT", Utc(2024, 1, 15, 8, 30)});
  ExpectParses({"SUN, 15 Jan 2024 08:30:00 GMT", Utc(2024, 1, 15, 8, 30)});
}

TEST_F(ParseFeedDateTest, FractionsKeepNineDigits) {
  ExpectParses({"2024-01-15T08:30:00.123456789999Z", Utc(2024, 1, 15, 8, 30), 123456789});
  ExpectParses({"2024-01-15T08:30:00,5Z", Utc(2024, 1, 15, 8, 30), 500000000});
  ExpectParses({"2024-01-15T08:30:00.000000001+01:00", Utc(2024, 1, 15, 7, 30), 1});
  ExpectFails("2024-01-15T08:30:00.Z");
}

TEST_F(ParseFeedDateTest, NumericOffsetWinsOverAnAbbreviationBesideIt) {
  ExpectParses({"Mon, 15 Jan 2024 08:30:00 UTC+08:00", Utc(2024, 1, 15, 0, 30)});
  SetZone("America/New_York");
  ExpectParses({"Mon, 15 Jan 2024 08:30:00 EST +0100", Utc(2024, 1, 15, 7, 30)});
}

TEST_F(ParseFeedDateTest, AbbreviationsInUtc) {
  const Case cases[] = {
      {"Mon, 15 Jan 2024 08:30:00 UTC", Utc(2024, 1, 15, 8, 30)},
      {"Mon, 15 Jan 2024 08:30:00 GMT+5", Utc(2024, 1, 15, 8, 30)},  // clock reading as UTC
      {"Mon, 15 Jan 2024 08:30:00 -3", Utc(2024, 1, 15, 8, 30)},
      {"Fri, 5 Jan 2024 08:30:00 CET", Utc(2024, 1, 5, 7, 30)},  // database zone CET
      {"Fri, 5 Jul 2024 08:30:00 CET", Utc(2024, 7, 5, 7, 30)},  // CET also in summer
      {"Fri, 5 Jan 2024 08:30:00 XYZ", Utc(2024, 1, 5, 8, 30)},  // no such zone
      {"Fri, 5 Jan 2024 08:30:00 PRC", Utc(2024, 1, 5, 8, 30)},  // zone without PRC
      {"Fri, 5 Jan 2024 08:30:00 UTC", Utc(2024, 1, 5, 8, 30)},
      {"January 5, 2024 08:30:00 MST", Utc(2024, 1, 5, 15, 30)},
  };
  for (const Case& c : cases) ExpectParses(c);
}

TEST_F(ParseFeedDateTest, AbbreviationsOfShanghai) {
  SetZone("Asia/Shanghai");
  const Case cases[] = {
      {"Mon, 15 Jan 2024 08:30:00 CST", Utc(2024, 1, 15, 0, 30)},
      {"Mon, 15 Jan 2024 08:30:00 CDT", Utc(2024, 1, 14, 23, 30)},  // used until 1991
      {"Mon, 15 Jan 2024 08:30:00 EST", Utc(2024, 1, 15, 13, 30)},
      {"Fri, 5 Jan 2024 08:30:00 EST", Utc(2024, 1, 5, 13, 30)},
      {"Fri, 5 Jan 2024 08:30:00 CST", Utc(2024, 1, 5, 0, 30)},
  };
  for (const Case& c : cases) ExpectParses(c);
}

TEST_F(ParseFeedDateTest, AbbreviationsOfNewYork) {
  SetZone("America/New_York");
  const Case cases[] = {
      {"Mon, 15 Jan 2024 08:30:00 EST", Utc(2024, 1, 15, 13, 30)},
      {"Mon, 15 Jul 2024 08:30:00 EDT", Utc(2024, 7, 15, 12, 30)},
      {"Mon, 15 Jul 2024 08:30:00 EST", Utc(2024, 7, 15, 13, 30)},  // not in effect then
      {"Fri, 5 Jan 2024 08:30:00 EST", Utc(2024, 1, 5, 13, 30)},
      {"Fri, 5 Jan 2024 08:30:00 EDT", Utc(2024, 1, 5, 12, 30)},  // the local zone decides
      // The repeated hour of the autumn change: the abbreviation picks the period.
      {"Sun, 03 Nov 2024 01:30:00 EDT", Utc(2024, 11, 3, 5, 30)},
      {"Sun, 03 Nov 2024 01:30:00 EST", Utc(2024, 11, 3, 6, 30)},
      {"Fri, 5 Jan 2024 08:30:00 CET", Utc(2024, 1, 5, 7, 30)},
  };
  for (const Case& c : cases) ExpectParses(c);
}

TEST_F(ParseFeedDateTest, AbbreviationsOfSydney) {
  SetZone("Australia/Sydney");
  const Case cases[] = {
      {"Mon, 15 Jan 2024 08:30:00 AEDT", Utc(2024, 1, 14, 21, 30)},
      {"Mon, 15 Jul 2024 08:30:00 AEST", Utc(2024, 7, 14, 22, 30)},
      {"Mon, 15 Jan 2024 08:30:00 AEST", Utc(2024, 1, 14, 22, 30)},
      {"Mon, 15 Jan 2024 08:30:00 EST", Utc(2024, 1, 15, 13, 30)},  // not used here: the zone EST
  };
  for (const Case& c : cases) ExpectParses(c);
}

// A router sets its local zone as a POSIX TZ string; the abbreviations of that string are
// the local zone's.
TEST_F(ParseFeedDateTest, AbbreviationsOfATzString) {
  struct ZoneCase {
    const char* tz;
    Case date;
  };
  const ZoneCase cases[] = {
      {"CST-8", {"Mon, 15 Jan 2024 08:30:00 CST", Utc(2024, 1, 15, 0, 30)}},
      {"CST-8", {"Fri, 5 Jan 2024 08:30:00 CST", Utc(2024, 1, 5, 0, 30)}},
      {"CST-8", {"Mon, 15 Jan 2024 08:30:00 EST", Utc(2024, 1, 15, 13, 30)}},  // zone EST
      {"CST-8", {"Mon, 15 Jan 2024 08:30:00 CDT", Utc(2024, 1, 15, 8, 30)}},
      {"EST5EDT,M3.2.0,M11.1.0", {"Mon, 15 Jul 2024 08:30:00 EDT", Utc(2024, 7, 15, 12, 30)}},
      {"EST5EDT,M3.2.0,M11.1.0", {"Mon, 15 Jan 2024 08:30:00 EDT", Utc(2024, 1, 15, 12, 30)}},
      {"EST5EDT,M3.2.0,M11.1.0", {"Mon, 15 Jul 2024 08:30:00 EST", Utc(2024, 7, 15, 13, 30)}},
      {"EST5EDT,M3.2.0,M11.1.0", {"Sun, 03 Nov 2024 01:30:00 EDT", Utc(2024, 11, 3, 5, 30)}},
      {"EST5EDT,M3.2.0,M11.1.0", {"Sun, 03 Nov 2024 01:30:00 EST", Utc(2024, 11, 3, 6, 30)}},
      {"<+08>-8", {"Mon, 15 Jan 2024 08:30:00 +08", Utc(2024, 1, 15, 0, 30)}},
      {"UTC", {"Mon, 15 Jan 2024 08:30:00 +08", Utc(2024, 1, 15, 8, 30)}},
      // Malformed strings are no zone: the clock reading stands as UTC.
      {"CST-8X", {"Mon, 15 Jan 2024 08:30:00 CST", Utc(2024, 1, 15, 8, 30)}},
      {":CST-8", {"Mon, 15 Jan 2024 08:30:00 CST", Utc(2024, 1, 15, 8, 30)}},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.tz);
    SetZone(c.tz);
    ExpectParses(c.date);
  }
}

// A TZ string reads dates as the database zone whose rule it is, for the abbreviations that
// rule uses.
TEST_F(ParseFeedDateTest, ATzStringReadsAsTheZoneItDescribes) {
  struct Pair {
    const char* tz;
    const char* zone;
    std::vector<const char*> dates;
  };
  const Pair pairs[] = {
      {"CST-8",
       "Asia/Shanghai",
       {"Mon, 15 Jan 2024 08:30:00 CST", "Fri, 5 Jul 2024 08:30:00 CST",
        "2024-07-05 08:30:00 CST"}},
      {"EST5EDT,M3.2.0,M11.1.0",
       "America/New_York",
       {"Mon, 15 Jan 2024 08:30:00 EST", "Mon, 15 Jul 2024 08:30:00 EST",
        "Mon, 15 Jul 2024 08:30:00 EDT", "Mon, 15 Jan 2024 08:30:00 EDT",
        "Sun, 10 Mar 2024 02:30:00 EST", "Sun, 10 Mar 2024 02:30:00 EDT",
        "Sun, 03 Nov 2024 01:30:00 EDT", "Sun, 03 Nov 2024 01:30:00 EST",
        "Fri, 5 Jan 2024 08:30:00 EDT"}},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3",
       "Australia/Sydney",
       {"Mon, 15 Jan 2024 08:30:00 AEDT", "Mon, 15 Jul 2024 08:30:00 AEST",
        "Sun, 07 Apr 2024 02:30:00 AEDT", "Sun, 07 Apr 2024 02:30:00 AEST"}},
      {"CET-1CEST,M3.5.0,M10.5.0/3",
       "Europe/Berlin",
       {"Mon, 15 Jan 2024 08:30:00 CET", "Mon, 15 Jul 2024 08:30:00 CEST",
        "Sun, 27 Oct 2024 02:30:00 CEST", "Sun, 27 Oct 2024 02:30:00 CET"}},
  };
  for (const Pair& pair : pairs) {
    for (const char* date : pair.dates) {
      SetZone(pair.zone);
      const Result<Instant> by_name = ParseFeedDate(date);
      SetZone(pair.tz);
      const Result<Instant> by_rule = ParseFeedDate(date);
      ASSERT_TRUE(by_name.has_value() && by_rule.has_value()) << date;
      EXPECT_EQ(by_rule->seconds, by_name->seconds)
          << pair.tz << " and " << pair.zone << ": " << date;
    }
  }
}

TEST_F(ParseFeedDateTest, AnAbbreviationWithSeveralOffsetsTakesTheOneInEffect) {
  SetZone("Europe/Moscow");
  ExpectParses({"Sun, 15 Jan 2012 08:30:00 MSK", Utc(2012, 1, 15, 4, 30)});  // +4 then
  ExpectParses({"Mon, 15 Jan 2024 08:30:00 MSK", Utc(2024, 1, 15, 5, 30)});  // +3 now
}

TEST_F(ParseFeedDateTest, PlainCharactersOfAFormKeepTheirCase) {
  ExpectParses({"mon,5 Jan 2024 08:30:00 EST", Utc(2024, 1, 5, 13, 30)});
  ExpectFails("Mon,5 Jan 2024 08:30:00 EST");
  // A form without a year reads the year 0.
  ExpectParses({"6/1/5 8:30", Utc(0, 1, 5, 8, 30)});
}

TEST_F(ParseFeedDateTest, MixedCaseAbbreviations) {
  SetZone("Pacific/Guam");
  ExpectParses({"Mon, 15 Jan 2024 08:30:00 ChST", Utc(2024, 1, 14, 22, 30)});
}

// Whether a form of the first pass reads `text` (else only the named-zone pass can).
bool ReadInFirstPass(const std::string& text) {
  DateFields fields;
  for (const char* notation : FirstPassForms()) {
    if (DateForm(notation).Read(text, &fields)) return true;
  }
  return false;
}

// One abbreviation has one meaning whichever form reads it: every form below gives the same
// instant as the expected offset says, those of the first pass (a padded day) and those of
// the named-zone pass (an unpadded day, or a layout that only that pass has) alike.
TEST_F(ParseFeedDateTest, AnAbbreviationMeansTheSameInEveryForm) {
  constexpr int32_t kHour = 3600;
  struct ZoneCase {
    const char* zone;
    int32_t january_utc, july_utc;  // offset east of UTC with the local zone UTC
    int32_t january_ny, july_ny;    // and with the local zone America/New_York
  };
  const ZoneCase cases[] = {
      {"EST", -5 * kHour, -5 * kHour, -5 * kHour, -5 * kHour},
      {"EDT", 0, 0, -4 * kHour, -4 * kHour},  // no zone EDT; New York uses it
      {"MST", -7 * kHour, -7 * kHour, -7 * kHour, -7 * kHour},
      {"HST", -10 * kHour, -10 * kHour, -10 * kHour, -10 * kHour},
      {"CET", 1 * kHour, 1 * kHour, 1 * kHour, 1 * kHour},
      {"MET", 1 * kHour, 1 * kHour, 1 * kHour, 1 * kHour},
      {"EET", 2 * kHour, 2 * kHour, 2 * kHour, 2 * kHour},
      {"WET", 0, 0, 0, 0},
      {"LMT", 0, 0, -17762, -17762},  // New York's mean time before 1883
      {"GMT", 0, 0, 0, 0},
      {"UTC", 0, 0, 0, 0},
      {"UCT", 0, 0, 0, 0},  // the zone UCT writes UTC
      {"PRC", 0, 0, 0, 0},  // the zone PRC writes CST
      {"PST", 0, 0, 0, 0},  // no zone of that name
      {"CEST", 0, 0, 0, 0},
      {"ChST", 0, 0, 0, 0},
      {"XYZ", 0, 0, 0, 0},
      {"GMT+5", 0, 0, 0, 0},
      {"GMT+0", 0, 0, 0, 0},
      {"-3", 0, 0, 0, 0},
  };
  struct Layout {
    const char* pattern;  // %Z zone, %W weekday, %N weekday name, %M month, %L month name,
                          // %m two-digit month, %D two-digit day, %d day, %Y year, %y two digits
    bool first_pass;
  };
  const Layout layouts[] = {
      {"%W, %D %M %Y 08:30:00 %Z", true},  {"%D %M %y 08:30 %Z", true},
      {"%W %M  %d 08:30:00 %Z %Y", true},  {"%N, %D-%M-%y 08:30:00 %Z", true},
      {"%W, %d %M %Y 08:30:00 %Z", false}, {"%d %M %Y 08:30:00 %Z", false},
      {"%Y-%m-%D 08:30:00 %Z", false},     {"%M %d, %Y 08:30:00 %Z", false},
      {"%L %d, %Y 08:30:00 %Z", false},
  };
  struct Day {
    int month;
    const char *weekday, *weekday_name, *month_abbreviation, *month_name, *month2;
  };
  const Day days[] = {{1, "Fri", "Friday", "Jan", "January", "01"},
                      {7, "Fri", "Friday", "Jul", "July", "07"}};  // 5 January, 5 July 2024
  auto render = [](const char* pattern, const Day& day, const char* zone) {
    std::string text;
    for (const char* p = pattern; *p != '\0'; ++p) {
      if (*p != '%') {
        text += *p;
        continue;
      }
      switch (*++p) {
        case 'Z': text += zone; break;
        case 'W': text += day.weekday; break;
        case 'N': text += day.weekday_name; break;
        case 'M': text += day.month_abbreviation; break;
        case 'L': text += day.month_name; break;
        case 'm': text += day.month2; break;
        case 'D': text += "05"; break;
        case 'd': text += "5"; break;
        case 'Y': text += "2024"; break;
        case 'y': text += "24"; break;
      }
    }
    return text;
  };
  for (const char* local : {"UTC", "America/New_York"}) {
    SetZone(local);
    const bool new_york = std::string(local) != "UTC";
    for (const ZoneCase& c : cases) {
      for (const Day& day : days) {
        const bool january = day.month == 1;
        const int32_t offset = new_york ? (january ? c.january_ny : c.july_ny)
                                        : (january ? c.january_utc : c.july_utc);
        const int64_t expected = Utc(2024, day.month, 5, 8, 30) - offset;
        for (const Layout& layout : layouts) {
          const std::string text = render(layout.pattern, day, c.zone);
          EXPECT_EQ(ReadInFirstPass(text), layout.first_pass) << text;
          const Result<Instant> parsed = ParseFeedDate(text);
          ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error().message;
          EXPECT_EQ(parsed->seconds, expected) << text << " with the local zone " << local;
        }
      }
    }
  }
}

TEST(DateFormsTest, ListsHoldTheirFormsAndAllCompile) {
  EXPECT_EQ(FirstPassForms().size(), 127u);
  EXPECT_EQ(NamedZonePassForms().size(), 45u);
  for (const char* notation : FirstPassForms()) {
    EXPECT_TRUE(DateForm(notation).valid()) << notation;
  }
  for (const char* notation : NamedZonePassForms()) {
    const DateForm form(notation);
    EXPECT_TRUE(form.valid()) << notation;
    EXPECT_TRUE(form.has_zone_abbreviation()) << notation;
  }
}

}  // namespace
}  // namespace repowatch
