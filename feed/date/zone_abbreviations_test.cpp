/*
 * Tests ZoneAbbreviations on real database zones: which names the table collects, which offset it
 * picks for a clock reading, and how NamedZoneAbbreviations finds and caches tables. The expected
 * offsets depend on the zone data available to cctz.
 */
#include "feed/date/zone_abbreviations.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

constexpr int64_t kJanuary2024 = 1705307400;  // 2024-01-15 08:30:00 as a clock reading
constexpr int64_t kJuly2024 = 1721032200;     // 2024-07-15 08:30:00

TEST(ZoneAbbreviationsTest, CollectsTheAbbreviationsOfAZone) {
  cctz::time_zone zone;
  ASSERT_TRUE(cctz::load_time_zone("America/New_York", &zone));
  const ZoneAbbreviations table(zone);
  EXPECT_TRUE(table.Uses("EST"));
  EXPECT_TRUE(table.Uses("EDT"));
  EXPECT_TRUE(table.Uses("EWT"));  // war time, 1942 only
  EXPECT_TRUE(table.Uses("LMT"));
  EXPECT_FALSE(table.Uses("est"));
  EXPECT_FALSE(table.Uses("CST"));
  EXPECT_EQ(table.OffsetFor("EST", kJanuary2024), -5 * 3600);
  // EDT is not in effect in January: 08:30 at -4 is 12:30 UTC, when New York shows EST. The
  // nearest EDT period answers instead.
  EXPECT_EQ(table.OffsetFor("EDT", kJanuary2024), -4 * 3600);
  EXPECT_EQ(table.OffsetFor("EWT", kJuly2024), -4 * 3600);
  EXPECT_EQ(table.OffsetFor("CST", kJuly2024), std::nullopt);
}

TEST(ZoneAbbreviationsTest, DatesPastTheCollectedYearsStillFindThePeriodInEffect) {
  cctz::time_zone zone;
  ASSERT_TRUE(cctz::load_time_zone("Australia/Sydney", &zone));
  const ZoneAbbreviations table(zone);
  constexpr int64_t kJuly2500 = 16742104200;  // 2500-07-15 08:30:00
  // The walk stops around 2100, so this match comes from looking up the zone itself; AEDT below
  // falls back to a collected period.
  EXPECT_EQ(table.OffsetFor("AEST", kJuly2500), 10 * 3600);
  EXPECT_EQ(table.OffsetFor("AEDT", kJuly2500), 11 * 3600);
}

TEST(ZoneAbbreviationsTest, NamedZonesComeFromTheDatabase) {
  const ZoneAbbreviations* est = NamedZoneAbbreviations("EST");
  ASSERT_NE(est, nullptr);
  EXPECT_EQ(est->OffsetFor("EST", kJanuary2024), -5 * 3600);
  // Compares pointers: the cache returns the same table, not an equal copy.
  EXPECT_EQ(NamedZoneAbbreviations("EST"), est);  // built once
  EXPECT_EQ(NamedZoneAbbreviations("XYZ"), nullptr);
  EXPECT_EQ(NamedZoneAbbreviations("GMT+5"), nullptr);
  // An abbreviation that zones use is not by itself the name of a zone.
  EXPECT_EQ(NamedZoneAbbreviations("PST"), nullptr);
}

}  // namespace
}  // namespace repowatch
