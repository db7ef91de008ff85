/*
 * Checks the conversions against fixed day counts, then against each other over a long range,
 * since a round trip alone would miss an error shared by both directions. The fixed dates cluster
 * around leap days, century years and the epoch.
 */
#include "feed/date/civil.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(CivilTest, DaysFromCivilAtKnownDates) {
  struct Case {
    int64_t year;
    int month, day;
    int64_t days;
  } cases[] = {
      {1970, 1, 1, 0},      {1969, 12, 31, -1},      {2000, 3, 1, 11017},
      {2024, 2, 29, 19782}, {2024, 3, 1, 19783},     {1900, 3, 1, -25508},
      {0, 1, 1, -719528},   {9999, 12, 31, 2932896}, {1600, 2, 29, -135081},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CivilTest, CivilFromDaysInvertsDaysFromCivil) {
  struct Case {
    int64_t days;
    int64_t year;
    int month, day;
  } cases[] = {
      {0, 1970, 1, 1},        {-1, 1969, 12, 31},     {11016, 2000, 2, 29},
      {19782, 2024, 2, 29},   {47540, 2100, 2, 28},   {47541, 2100, 3, 1},
      {-719528, 0, 1, 1},     {-719529, -1, 12, 31},  {2932896, 9999, 12, 31},
      {2932897, 10000, 1, 1}, {-135081, 1600, 2, 29},
  };
  for (const Case& c : cases) {
    const CivilDate date = CivilFromDays(c.days);
    EXPECT_EQ(date.year, c.year) << c.days;
    EXPECT_EQ(date.month, c.month) << c.days;
    EXPECT_EQ(date.day, c.day) << c.days;
    EXPECT_EQ(DaysFromCivil(date.year, date.month, date.day), c.days) << c.days;
  }
  // Every day of two full 400-year eras on either side of the epoch goes there and back.
  for (int64_t days = -146097 * 2; days <= 146097 * 2; ++days) {
    const CivilDate date = CivilFromDays(days);
    ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), days);
    ASSERT_GE(date.day, 1);
    // The round trip would accept 29 February 2023, which has the same day count as 1 March, so
    // the day is also held to its month's length.
    ASSERT_LE(date.day, DaysInMonth(date.year, date.month));
  }
}

TEST(CivilTest, DaysInMonthKnowsLeapYears) {
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  // 1900 is divisible by 100 but not by 400, unlike 2000 below.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  // Months outside 1 to 12 must give 0 instead of indexing past the table.
  EXPECT_EQ(DaysInMonth(2024, 0), 0);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

}  // namespace
}  // namespace repowatch
