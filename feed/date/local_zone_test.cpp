#include "feed/date/local_zone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "feed/date/zone_source.h"
#include "testing/temp_dir.h"

namespace repowatch {
namespace {

namespace fs = std::filesystem;
using Seconds = cctz::time_point<cctz::seconds>;

constexpr int64_t kJuly2024 = 1721032200;  // 2024-07-15 08:30:00 UTC

// The abbreviation and offset of `zone` in July 2024, as "EDT -14400".
std::string July(const cctz::time_zone& zone) {
  const cctz::time_zone::absolute_lookup found = zone.lookup(Seconds(cctz::seconds(kJuly2024)));
  return std::string(found.abbr) + " " + std::to_string(found.offset);
}

TEST(LocalZoneTest, ZoneSettings) {
  struct Case {
    const char* setting;
    bool known;
    const char* july;
  };
  const Case cases[] = {
      {"", true, "UTC 0"},
      {"UTC", true, "UTC 0"},
      {"EST", true, "EST -18000"},   // a database zone (or the built-in one)
      {"CST-8", true, "CST 28800"},  // no zone of that name: a TZ string
      {"<+08>-8", true, "+08 28800"},
      {"EST5EDT,M3.2.0,M11.1.0", true, "EDT -14400"},
      {":CST-8", false, "UTC 0"},            // ':' names a zone, and there is none
      {"Nowhere/Atlantis", false, "UTC 0"},  // an unknown name, as ever
      {"CST-8X", false, "UTC 0"},            // malformed: UTC, not a part of it
      {"CST-8 ", false, "UTC 0"},
  };
  for (const Case& c : cases) {
    cctz::time_zone zone;
    EXPECT_EQ(LoadZoneSetting(c.setting, &zone), c.known) << '"' << c.setting << '"';
    EXPECT_EQ(July(zone), c.july) << '"' << c.setting << '"';
  }
  // A name goes first: EST is the database's zone, not a TZ string.
  cctz::time_zone est;
  ASSERT_TRUE(LoadZoneSetting("EST", &est));
  EXPECT_EQ(est.name(), "EST");
  cctz::time_zone cst;
  ASSERT_TRUE(LoadZoneSetting("CST-8", &cst));
  EXPECT_EQ(cst.name(), PosixTzZoneName("CST-8"));
}

TEST(LocalZoneTest, TzFileGivesTheZoneWithoutTzAndLocaltime) {
  const TempDir dir;
  const std::string est_data(BuiltInZoneData("EST"));
  ASSERT_FALSE(est_data.empty());
  struct Case {
    const char* name;
    const char* tz;         // the variable; nullptr: unset
    const char* localtime;  // contents of the localtime file; nullptr: no such file
    const char* tz_file;    // contents of the TZ file; nullptr: no such file
    const char* july;
  };
  const Case cases[] = {
      {"tz file", nullptr, nullptr, "CST-8\n", "CST 28800"},
      {"tz file, no line end", nullptr, nullptr, "CST-8", "CST 28800"},
      {"tz file, spaces and CR", nullptr, nullptr, " EST5EDT,M3.2.0,M11.1.0 \r\nx\n", "EDT -14400"},
      {"tz file naming a zone", nullptr, nullptr, "EST\n", "EST -18000"},
      {"tz file malformed", nullptr, nullptr, "CST-8X\n", "UTC 0"},
      {"tz file empty", nullptr, nullptr, "", "UTC 0"},
      {"neither file", nullptr, nullptr, nullptr, "UTC 0"},
      {"localtime wins", nullptr, "EST", "CST-8\n", "EST -18000"},
      {"broken localtime", nullptr, "TZif2 but no more", "CST-8\n", "CST 28800"},
      {"TZ wins", "<+08>-8", "EST", "CST-8\n", "+08 28800"},
      {"TZ malformed", "CST-8X", nullptr, "CST-8\n", "UTC 0"},
      {"TZ localtime", ":localtime", nullptr, "CST-8\n", "CST 28800"},
  };
  int file = 0;
  for (const Case& c : cases) {
    LocalZoneFiles files;
    const std::string suffix = std::to_string(file++);
    files.localtime = dir.Path("localtime" + suffix);
    files.tz_file = dir.Path("TZ" + suffix);
    if (c.localtime != nullptr) {
      dir.Write("localtime" + suffix,
                std::string_view(c.localtime) == "EST" ? est_data : std::string(c.localtime));
    }
    if (c.tz_file != nullptr) dir.Write("TZ" + suffix, c.tz_file);
    EXPECT_EQ(July(LoadLocalZone(c.tz, files)), c.july) << c.name;
  }
}

TEST(LocalZoneTest, TzFileLine) {
  const TempDir dir;
  const std::string longest(kMaxTzFileLine, 'A');
  EXPECT_EQ(ReadTzFileLine(dir.Write("a", "CST-8\nrest\n")), "CST-8");
  EXPECT_EQ(ReadTzFileLine(dir.Write("b", "\t CST-8 \r\n")), "CST-8");
  EXPECT_EQ(ReadTzFileLine(dir.Write("c", longest + "\n")), longest);
  EXPECT_EQ(ReadTzFileLine(dir.Write("d", longest)), longest);
  EXPECT_EQ(ReadTzFileLine(dir.Write("e", longest + "A\n")), "");
  EXPECT_EQ(ReadTzFileLine(dir.Write("f", "")), "");
  EXPECT_EQ(ReadTzFileLine(dir.Path("missing")), "");
  EXPECT_EQ(ReadTzFileLine(dir.Path("")), "");  // the folder itself
}

}  // namespace
}  // namespace repowatch
