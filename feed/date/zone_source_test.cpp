#include "feed/date/zone_source.h"

#include <cctz/time_zone.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "feed/date/builtin_zones.h"
#include "feed/date/date_form.h"

namespace repowatch {
namespace {

namespace fs = std::filesystem;
using Seconds = cctz::time_point<cctz::seconds>;

const fs::path kSystemZones = "/usr/share/zoneinfo";

Seconds At(int64_t seconds) { return Seconds(cctz::seconds(seconds)); }

// Whether a date's zone abbreviation can name the zone `name` (UTC is never looked up).
bool Reachable(std::string_view name) {
  return name != "UTC" && ZoneAbbreviationLength(name) == name.size();
}

// A file holding `data`, removed when the test ends.
class TempFile {
 public:
  explicit TempFile(std::string_view data) {
    char pattern[] = "/tmp/zone_source_test.XXXXXX";
    const int fd = mkstemp(pattern);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Both zones give every instant the same offset, abbreviation and daylight flag: at every
// transition of either up to 2200, and on a grid of instants from 1800 to 2500 (the years
// after the last recorded transition come from the zones' closing rules).
void ExpectSameZone(const cctz::time_zone& a, const cctz::time_zone& b, const std::string& label) {
  auto same_at = [&](const Seconds& at) {
    const cctz::time_zone::absolute_lookup x = a.lookup(at);
    const cctz::time_zone::absolute_lookup y = b.lookup(at);
    EXPECT_EQ(x.offset, y.offset) << label << " at " << at.time_since_epoch().count();
    EXPECT_STREQ(x.abbr, y.abbr) << label << " at " << at.time_since_epoch().count();
    EXPECT_EQ(x.is_dst, y.is_dst) << label << " at " << at.time_since_epoch().count();
  };
  constexpr int64_t kYear2200 = 7258118400;
  for (const cctz::time_zone* zone : {&a, &b}) {
    Seconds at = Seconds::min();
    cctz::time_zone::civil_transition transition;
    for (int count = 0; count < 2000 && zone->next_transition(at, &transition); ++count) {
      at = zone->lookup(transition.to).trans;
      if (at.time_since_epoch().count() > kYear2200) break;
      same_at(at - cctz::seconds(1));
      same_at(at);
    }
  }
  constexpr int64_t kYear1800 = -5364662400;
  constexpr int64_t kYear2500 = 16725225600;
  for (int64_t t = kYear1800; t < kYear2500; t += 86400 * 13 + 3607) same_at(At(t));
}

TEST(ZoneSourceTest, EveryReachableZoneOfTheSystemIsBuiltIn) {
  for (const BuiltInZone& zone : BuiltInZones()) {
    EXPECT_TRUE(Reachable(zone.name)) << zone.name;
    EXPECT_FALSE(zone.data.empty()) << zone.name;
  }
  if (!fs::is_directory(kSystemZones)) GTEST_SKIP() << "no time-zone database here";
  int reachable = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kSystemZones)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !Reachable(name)) continue;
    ++reachable;
    EXPECT_FALSE(BuiltInZoneData(name).empty()) << name << " is not built in";
  }
  EXPECT_GT(reachable, 0);
}

TEST(ZoneSourceTest, BuiltInDataReadsAsTheSystemsFile) {
  std::ifstream zi(kSystemZones / "tzdata.zi");
  std::string first_line;
  std::getline(zi, first_line);
  if (first_line != "# version " + std::string(BuiltInZonesVersion())) {
    GTEST_SKIP() << "the system's database (" << first_line << ") is not the one built in ("
                 << BuiltInZonesVersion() << "); scripts/gen_builtin_zones.py regenerates it";
  }
  for (const BuiltInZone& zone : BuiltInZones()) {
    const fs::path system_file = kSystemZones / zone.name;
    if (!fs::is_regular_file(system_file)) continue;
    const TempFile built_in(zone.data);
    cctz::time_zone from_system;
    cctz::time_zone from_program;
    // "file:" names a path: the library's cache cannot hand back a zone loaded by name.
    ASSERT_TRUE(cctz::load_time_zone("file:" + system_file.string(), &from_system)) << zone.name;
    ASSERT_TRUE(cctz::load_time_zone("file:" + built_in.path(), &from_program)) << zone.name;
    ExpectSameZone(from_system, from_program, std::string(zone.name));
  }
}

// A zone source with no data, standing for what the system's database found.
class FakeSource : public cctz::ZoneInfoSource {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  int Skip(std::size_t) override { return 0; }
};

TEST(ZoneSourceTest, TheSystemsZoneComesFirst) {
  const cctz::ZoneInfoSource* handed_out = nullptr;
  auto system_has_it = [&](const std::string&) -> std::unique_ptr<cctz::ZoneInfoSource> {
    auto source = std::make_unique<FakeSource>();
    handed_out = source.get();
    return source;
  };
  auto system_lacks_it = [](const std::string&) -> std::unique_ptr<cctz::ZoneInfoSource> {
    return nullptr;
  };
  EXPECT_EQ(OpenZoneSource("EST", system_has_it).get(), handed_out);
  EXPECT_EQ(OpenZoneSource("America/Chicago", system_lacks_it), nullptr);
  EXPECT_EQ(OpenZoneSource("est", system_lacks_it), nullptr);

  // Without the system's zone, the built-in bytes, read and skipped in pieces.
  const std::unique_ptr<cctz::ZoneInfoSource> est = OpenZoneSource("EST", system_lacks_it);
  ASSERT_NE(est, nullptr);
  const std::string_view data = BuiltInZoneData("EST");
  ASSERT_GT(data.size(), 20u);
  char head[4];
  ASSERT_EQ(est->Read(head, 4), 4u);
  EXPECT_EQ(std::string_view(head, 4), "TZif");
  EXPECT_EQ(est->Skip(data.size() - 8), 0);
  char tail[16];
  ASSERT_EQ(est->Read(tail, sizeof tail), 4u);  // only four bytes were left
  EXPECT_EQ(std::string_view(tail, 4), data.substr(data.size() - 4));
  EXPECT_EQ(est->Read(tail, sizeof tail), 0u);
  EXPECT_EQ(est->Skip(1), -1);
  EXPECT_EQ(est->Version(), BuiltInZonesVersion());
}

TEST(ZoneSourceTest, TzStringsAreServedFromTheirRule) {
  bool asked_system = false;
  auto system = [&](const std::string&) -> std::unique_ptr<cctz::ZoneInfoSource> {
    asked_system = true;
    return std::make_unique<FakeSource>();
  };
  const std::unique_ptr<cctz::ZoneInfoSource> cst =
      OpenZoneSource(PosixTzZoneName("CST-8"), system);
  ASSERT_NE(cst, nullptr);
  char head[5];
  ASSERT_EQ(cst->Read(head, 5), 5u);
  EXPECT_EQ(std::string_view(head, 5), "TZif2");
  EXPECT_EQ(OpenZoneSource(PosixTzZoneName("CST-8X"), system), nullptr);
  EXPECT_FALSE(asked_system);
  // Without the prefix, a TZ string is only a name, and no zone has it.
  auto system_lacks_it = [](const std::string&) -> std::unique_ptr<cctz::ZoneInfoSource> {
    return nullptr;
  };
  EXPECT_EQ(OpenZoneSource("CST-8", system_lacks_it), nullptr);
}

// Run by CTest as date_test_without_zoneinfo, with TZDIR naming a database that holds only
// the local zone of the tests (America/New_York), as on a router.
TEST(ZoneSourceTest, BuiltInZonesStandInWhereTheSystemHasNone) {
  const char* tzdir = std::getenv("TZDIR");
  if (tzdir == nullptr || fs::exists(fs::path(tzdir) / "EST")) {
    GTEST_SKIP() << "needs TZDIR naming a database without the zone EST";
  }
  cctz::time_zone zone;
  EXPECT_FALSE(cctz::load_time_zone("America/Chicago", &zone));  // really not the system's
  EXPECT_TRUE(cctz::load_time_zone("America/New_York", &zone));
  for (const BuiltInZone& built_in : BuiltInZones()) {
    ASSERT_TRUE(cctz::load_time_zone(std::string(built_in.name), &zone)) << built_in.name;
    const TempFile file(built_in.data);
    cctz::time_zone direct;
    ASSERT_TRUE(cctz::load_time_zone("file:" + file.path(), &direct));
    ExpectSameZone(zone, direct, std::string(built_in.name));
  }
}

}  // namespace
}  // namespace repowatch
