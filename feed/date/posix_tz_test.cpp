/*
 * Follows POSIX TZ strings from text to working zone: what ParsePosixTz accepts and refuses, how
 * FormatPosixTz writes it back, and what the resulting zones answer. The parser is tested by
 * itself first. The later tests go through Load, which has cctz load the zone under the name
 * PosixTzZoneName gives, so they exercise parser, zone data and zone source together. The last
 * test takes the C library as a second opinion, with ScopedTz switching TZ, which is state of the
 * whole process, for each string in turn.
 */
#include "feed/date/posix_tz.h"

#include <cctz/time_zone.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "feed/date/zone_abbreviations.h"
#include "feed/date/zone_source.h"

namespace repowatch {
namespace {

using Seconds = cctz::time_point<cctz::seconds>;

Seconds At(int64_t seconds) { return Seconds(cctz::seconds(seconds)); }

TEST(PosixTzTest, ReadsTheWholeGrammar) {
  struct Case {
    const char* text;
    const char* written_out;  // FormatPosixTz of what was read
  };
  // Offsets count west of UTC in the text but east in PosixTz, so "CST-8" is held as 28800 and
  // comes out as -08:00:00. "EST5EDT" gives no daylight offset: one hour ahead of -18000 is
  // -14400, written 04:00:00.
  const Case cases[] = {
      {"CST-8", "<CST>-08:00:00"},
      {"UTC0", "<UTC>00:00:00"},
      {"EST+5", "<EST>05:00:00"},
      {"<+08>-8", "<+08>-08:00:00"},
      {"<-0330>3:30", "<-0330>03:30:00"},
      {"IST-5:30", "<IST>-05:30:00"},
      {"XYZ-4:05:09", "<XYZ>-04:05:09"},
      // Daylight time one hour ahead, on the US rule, unless written.
      {"EST5EDT", "<EST>05:00:00<EDT>04:00:00,M3.2.0/02:00:00,M11.1.0/02:00:00"},
      {"EST5EDT,M3.2.0,M11.1.0", "<EST>05:00:00<EDT>04:00:00,M3.2.0/02:00:00,M11.1.0/02:00:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3",
       "<CET>-01:00:00<CEST>-02:00:00,M3.5.0/02:00:00,M10.5.0/03:00:00"},
      {"IST-1GMT0,M10.5.0,M3.5.0/1",  // daylight time behind standard time
       "<IST>-01:00:00<GMT>00:00:00,M10.5.0/02:00:00,M3.5.0/01:00:00"},
      {"LHST-10:30LHDT-11,M10.1.0,M4.1.0",
       "<LHST>-10:30:00<LHDT>-11:00:00,M10.1.0/02:00:00,M4.1.0/02:00:00"},
      {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
       "<-03>03:00:00<-02>02:00:00,M3.5.0/-02:00:00,M10.5.0/-01:00:00"},
      {"AAA3BBB,J60/2:30,J300/167", "<AAA>03:00:00<BBB>02:00:00,J60/02:30:00,J300/167:00:00"},
      {"AAA3BBB,0/0,365/-167:59:59", "<AAA>03:00:00<BBB>02:00:00,0/00:00:00,365/-167:59:59"},
      {"EST5EDT4,0/0,J365/25", "<EST>05:00:00<EDT>04:00:00,0/00:00:00,J365/25:00:00"},
  };
  for (const Case& c : cases) {
    const Result<PosixTz> tz = ParsePosixTz(c.text);
    // Ends the test on a failed parse, because *tz may not be read without a value.
    ASSERT_TRUE(tz.has_value()) << c.text << ": " << tz.error().message;
    EXPECT_EQ(FormatPosixTz(*tz), c.written_out) << c.text;
    // The full form must parse again and come out unchanged, which shows that the parser takes the
    // quoted names, padded hours and negative times that FormatPosixTz writes.
    const Result<PosixTz> again = ParsePosixTz(FormatPosixTz(*tz));
    ASSERT_TRUE(again.has_value()) << c.text;
    EXPECT_EQ(FormatPosixTz(*again), c.written_out) << c.text;
  }
}

TEST(PosixTzTest, RefusesMalformedStrings) {
  const std::string long_name(kMaxPosixTzAbbreviation + 1, 'A');
  // Several entries lie one step past a value accepted above: day 366 against 365, J366 against
  // J365, hour 168 against 167. The limits differ by place: three hour digits are refused in an
  // offset but allowed in the time of a rule.
  const char* const cases[] = {
      "",
      ":CST-8",  // a database name, not a rule
      "Asia/Shanghai",
      "CST",   // no offset
      "CS-8",  // abbreviation too short
      "<+8>-8",
      "<CST-8",  // unclosed
      "C_T-8",
      "CST-8 ",     // text left over
      "CST-8X",     // daylight name too short
      "CST-8CDT-",  // sign without hours
      "CST-24",     // a day or more
      "CST25",
      "CST-8:60",
      "CST-8:30:60",
      "CST-008",               // three hour digits
      "CST-8,M3.2.0,M11.1.0",  // a rule without daylight time
      "EST5EDT,",
      "EST5EDT,M3.2.0",  // no end
      "EST5EDT,M3.2.0,M11.1.0,",
      "EST5EDT,M13.2.0,M11.1.0",
      "EST5EDT,M3.6.0,M11.1.0",
      "EST5EDT,M3.0.0,M11.1.0",
      "EST5EDT,M3.2.7,M11.1.0",
      "EST5EDT,M3.2,M11.1.0",
      "EST5EDT,J0,J365",
      "EST5EDT,J366,J1",
      "EST5EDT,366,1",
      "EST5EDT,M3.2.0/168,M11.1.0",
      "EST5EDT,M3.2.0/,M11.1.0",
      "EST5EDT;M3.2.0,M11.1.0",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(ParsePosixTz(text).has_value()) << text;
  }
  // The bound is inclusive: 64 letters pass, 65 fail.
  EXPECT_TRUE(ParsePosixTz(std::string(kMaxPosixTzAbbreviation, 'A') + "-8").has_value());
  EXPECT_FALSE(ParsePosixTz(long_name + "-8").has_value());
  // The explicit length of 9 keeps the zero byte and the CDT after it. Built from the literal
  // alone, the string would end at "CST-8" and be valid.
  EXPECT_FALSE(ParsePosixTz(std::string("CST-8\0CDT", 9)).has_value());
}

// The zone that the zone source serves for `text`.
cctz::time_zone Load(const std::string& text) {
  cctz::time_zone zone;
  // A failed load leaves `zone` as UTC and the test goes on, so mismatches reported after this one
  // may only follow from it.
  EXPECT_TRUE(cctz::load_time_zone(PosixTzZoneName(text), &zone)) << text;
  return zone;
}

TEST(PosixTzTest, ZonesHaveTheOffsetsAndAbbreviationsOfTheirRule) {
  // The years 2500 and 1700 lie outside the changes of 1970 to 1972 written into the data, so they
  // test the footer rule and the time before the first change.
  constexpr int64_t kJanuary2024 = 1705307400;  // 2024-01-15 08:30:00 UTC
  constexpr int64_t kJuly2024 = 1721032200;     // 2024-07-15 08:30:00 UTC
  constexpr int64_t kJuly2500 = 16742104200;    // 2500-07-15 08:30:00 UTC
  constexpr int64_t kJuly1700 = -8503457400;    // 1700-07-15 08:30:00 UTC
  struct Case {
    const char* text;
    int64_t at;
    int32_t offset;
    const char* abbreviation;
    bool is_dst;
  };
  // The southern AEST rule starts in October and ends in April, so January falls in daylight time.
  // IST-1GMT0 is flagged as daylight time in January although its clock is then behind, so the
  // flag can't be derived from the larger offset. EST5EDT4,0/0,J365/25 never leaves daylight time:
  // its end, 25:00 on 31 December at -4, is 00:00 on 1 January at -5, the very instant of the next
  // start. That makes it a single type, which holds even in 1700.
  const Case cases[] = {
      {"CST-8", kJanuary2024, 8 * 3600, "CST", false},
      {"CST-8", kJuly2500, 8 * 3600, "CST", false},
      {"<+08>-8", kJuly2024, 8 * 3600, "+08", false},
      {"EST5EDT,M3.2.0,M11.1.0", kJanuary2024, -5 * 3600, "EST", false},
      {"EST5EDT,M3.2.0,M11.1.0", kJuly2024, -4 * 3600, "EDT", true},
      {"EST5EDT,M3.2.0,M11.1.0", kJuly2500, -4 * 3600, "EDT", true},
      {"EST5EDT,M3.2.0,M11.1.0", kJuly1700, -5 * 3600, "EST", false},  // before 1970
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", kJanuary2024, 11 * 3600, "AEDT", true},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", kJuly2024, 10 * 3600, "AEST", false},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", kJanuary2024, 0, "GMT", true},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", kJuly2024, 3600, "IST", false},
      {"EST5EDT4,0/0,J365/25", kJanuary2024, -4 * 3600, "EDT", true},
      {"EST5EDT4,0/0,J365/25", kJuly2500, -4 * 3600, "EDT", true},
      {"EST5EDT4,0/0,J365/25", kJuly1700, -4 * 3600, "EDT", true},
      {"CST-8", kJuly1700, 8 * 3600, "CST", false},
  };
  for (const Case& c : cases) {
    const cctz::time_zone::absolute_lookup found = Load(c.text).lookup(At(c.at));
    EXPECT_EQ(found.offset, c.offset) << c.text << " at " << c.at;
    EXPECT_STREQ(found.abbr, c.abbreviation) << c.text << " at " << c.at;
    EXPECT_EQ(found.is_dst, c.is_dst) << c.text << " at " << c.at;
  }
}

TEST(PosixTzTest, TheAbbreviationsOfARuleAreTheZonesOwn) {
  constexpr int64_t kJuly2024 = 1721032200;  // 2024-07-15 08:30:00 as a clock reading
  const ZoneAbbreviations est(Load("EST5EDT,M3.2.0,M11.1.0"));
  EXPECT_TRUE(est.Uses("EST"));
  EXPECT_TRUE(est.Uses("EDT"));
  // Times before 1970 get standard time, so there is no local mean time period as in database
  // zones.
  EXPECT_FALSE(est.Uses("LMT"));
  EXPECT_EQ(est.OffsetFor("EDT", kJuly2024), -4 * 3600);
  // EST is not in effect here: 08:30 read at -5 is 13:30 UTC, when the zone shows EDT. The answer
  // comes from the nearest EST period, the one that begins in November.
  EXPECT_EQ(est.OffsetFor("EST", kJuly2024), -5 * 3600);
  // A zone without changes is collected as one period covering all time.
  const ZoneAbbreviations quoted(Load("<+08>-8"));
  EXPECT_TRUE(quoted.Uses("+08"));
  EXPECT_EQ(quoted.OffsetFor("+08", kJuly2024), 8 * 3600);
}

// Sets TZ while alive, and puts the old value back.
class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    // Copied into a string, since setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", value, 1);
    // localtime_r need not look at TZ itself, so the C library has to be told of each change.
    tzset();
  }
  ~ScopedTz() {
    // An unset TZ and an empty one mean different things to the C library, so the two are restored
    // differently.
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// The C library reads these strings itself (none names a file of the database): its local
// time and the zone served for the string agree at every change from 1970 (where glibc's
// rules begin) to 2450, and on a grid of instants between.
TEST(PosixTzTest, ZonesAgreeWithTheCLibrary) {
  if (sizeof(time_t) < 8) GTEST_SKIP() << "the C library's time_t has 32 bits";
  const char* const strings[] = {
      "CST-8",
      "<+0545>-5:45",
      "EST5EDT,M3.2.0,M11.1.0",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "AEST-10AEDT,M10.1.0,M4.1.0/3",
      "NZST-12NZDT,M9.5.0,M4.1.0/3",
      "IST-1GMT0,M10.5.0,M3.5.0/1",
      "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
      "LHST-10:30LHDT-11,M10.1.0,M4.1.0",
      "AAA3BBB,J60/2:30,J300/26",
      "AAA3BBB,59/0,299/-1:15",
      "HST10HDT,M2.5.6/2:30:15,M12.4.1/50",
  };
  constexpr int64_t kYear2450 = 15147388800;
  // The Gregorian calendar repeats after 146097 days, which is a whole number of weeks, so month,
  // week and weekday rules repeat too.
  constexpr int64_t k400Years = 12622780800;
  for (const char* text : strings) {
    const cctz::time_zone zone = Load(text);
    const ScopedTz tz(text);
    int mismatches = 0;
    // A failed ASSERT in here leaves the lambda, not the test.
    auto same_at = [&](int64_t t) {
      const time_t instant = static_cast<time_t>(t);
      std::tm tm{};
      ASSERT_NE(localtime_r(&instant, &tm), nullptr);
      const cctz::time_zone::absolute_lookup found = zone.lookup(At(t));
      if (found.offset != tm.tm_gmtoff || std::string(found.abbr) != tm.tm_zone ||
          found.is_dst != (tm.tm_isdst > 0)) {
        // One wrong rule could fail at thousands of instants; five reports per string are enough.
        if (++mismatches <= 5) {
          ADD_FAILURE() << text << " at " << t << ": " << found.offset << " " << found.abbr << " "
                        << found.is_dst << ", the C library " << tm.tm_gmtoff << " " << tm.tm_zone
                        << " " << tm.tm_isdst;
        }
      }
    };
    // The changes the zone lists (those of the data, and the library's own for the 400 years
    // after; later ones repeat them every 400 years).
    Seconds at = At(0);
    cctz::time_zone::civil_transition transition;
    int changes = 0;
    while (zone.next_transition(at, &transition)) {
      // `to` is the clock reading just after the change. In autumn that reading occurs twice
      // (01:00 for EST5EDT), and `trans` picks the instant of the change rather than the earlier
      // 01:00. It also moves `at` forward, so the loop advances.
      at = zone.lookup(transition.to).trans;
      const int64_t t = at.time_since_epoch().count();
      for (int64_t shifted : {t, t + k400Years}) {
        // The last second before the change and the first one after it: an error of one second in
        // either direction shows up.
        same_at(shifted - 1);
        same_at(shifted);
      }
      ++changes;
    }
    if (std::string_view(text).find(',') != std::string_view::npos) {
      // Two changes a year for some 400 years give about 800. Without this check, a walk that
      // stopped early would pass having compared little.
      EXPECT_GT(changes, 600) << text;
    }
    // The odd 3607 seconds move the time of day by just over an hour each step, so the samples
    // don't all fall at midnight.
    for (int64_t t = 0; t < kYear2450; t += 86400 * 9 + 3607) same_at(t);
  }
}

}  // namespace
}  // namespace repowatch
