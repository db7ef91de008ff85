#include "app/read_only_relocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace repowatch {
namespace {

// A table of pointers: in a position-independent program the start-up code writes its
// entries (relocations), so it lives in the RELRO segment.
extern const char* const kNames[];
const char* const kNames[] = {"alpha", "beta"};

// The permissions ("r-xp", "rw-p", ...) of the mapping that holds address, from
// /proc/self/maps; empty when no mapping holds it.
std::string PermissionsAt(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long long low = 0;
    unsigned long long high = 0;
    char permissions[5] = {};
    if (std::sscanf(line.c_str(), "%llx-%llx %4s", &low, &high, permissions) == 3 && low <= at &&
        at < high) {
      return permissions;
    }
  }
  return "";
}

TEST(ProtectRelocatedDataTest, RelocatedTablesEndUpReadOnly) {
  Result<size_t> protected_bytes = ProtectRelocatedData();
  ASSERT_TRUE(protected_bytes.has_value()) << protected_bytes.error().message;
  // A static position-dependent build (a router build without hardening) may have no RELRO
  // segment at all; cross.sh checks that the hardened tool has one.
  if (*protected_bytes == 0) GTEST_SKIP() << "the program has no RELRO segment";
  const std::string permissions = PermissionsAt(&kNames[0]);
  ASSERT_EQ(permissions.size(), 4u) << "no mapping holds the table";
  EXPECT_EQ(permissions[1], '-') << "the relocated table is still writable: " << permissions;
  EXPECT_STREQ(kNames[1], "beta");
  // A second call finds the same segment and changes nothing.
  Result<size_t> again = ProtectRelocatedData();
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(*again, *protected_bytes);
}

}  // namespace
}  // namespace repowatch
