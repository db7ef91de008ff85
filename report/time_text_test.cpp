#include "report/time_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace repowatch {
namespace {

TEST(FormatReportTimeTest, ShowsInstantInUtcPlusEight) {
  struct Case {
    int64_t seconds;
    int32_t nanos;
    const char* want;
  } cases[] = {
      {1705314600, 0, "2024-01-15 18:30:00"},          // 2024-01-15 10:30:00 UTC
      {1705361400, 0, "2024-01-16 07:30:00"},          // 23:30 UTC crosses midnight
      {1705285800, 0, "2024-01-15 10:30:00"},          // 10:30:00 at +08:00
      {1709600523, 900000000, "2024-03-05 09:02:03"},  // fraction cut off, not rounded
      {0, 0, "1970-01-01 08:00:00"},
      {-1, 999999999, "1970-01-01 07:59:59"},  // negative seconds floor correctly
      {-28800, 0, "1970-01-01 00:00:00"},
      {-28801, 0, "1969-12-31 23:59:59"},
      {951782400, 0, "2000-02-29 08:00:00"},     // leap day of a 400-year leap year
      {4107513600, 0, "2100-03-01 00:00:00"},    // 2100 is not a leap year
      {-58979923200, 0, "0101-01-01 08:00:00"},  // year below 1000 padded to four digits
      {-62167219200, 0, "0000-01-01 08:00:00"},
      {-62167219201 - 28800, 0, "-0001-12-31 23:59:59"},
      {253402300800, 0, "10000-01-01 08:00:00"},  // all digits above 9999
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatReportTime(Instant{c.seconds, c.nanos}), c.want) << c.seconds;
  }
}

TEST(FormatReportTimeTest, ExtremeSecondsDoNotOverflow) {
  const std::string latest = FormatReportTime(Instant{std::numeric_limits<int64_t>::max(), 0});
  const std::string earliest = FormatReportTime(Instant{std::numeric_limits<int64_t>::min(), 0});
  EXPECT_EQ(latest, "292277026596-12-04 23:30:07");
  EXPECT_EQ(earliest, "-292277022657-01-27 16:29:52");
}

}  // namespace
}  // namespace repowatch
