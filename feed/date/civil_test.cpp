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
      {1970, 1, 1, 0},        {1969, 12, 31, -1},      {2000, 3, 1, 11017},
      {2024, 2, 29, 19782},   {2024, 3, 1, 19783},     {1900, 3, 1, -25508},
      {0, 1, 1, -719528},     {9999, 12, 31, 2932896}, {1600, 2, 29, -135081},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CivilTest, DaysInMonthKnowsLeapYears) {
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  EXPECT_EQ(DaysInMonth(2024, 0), 0);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

}  // namespace
}  // namespace repowatch
