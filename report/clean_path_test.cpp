/*
 * Runs CleanPath and ReportFilePath over tables of inputs and exact results, with the input
 * printed when a case fails. The second table shows how joining and cleaning combine: "out/" first
 * becomes "out//releases.atom", then "out/releases.atom".
 */
#include "report/clean_path.h"

#include <gtest/gtest.h>

#include "report/report_file.h"

namespace repowatch {
namespace {

// Among the cases, "a/../../b" cancels a and keeps the spare "..", while "/../x/../.." cannot
// climb above the root. Names that merely begin with dots, as in "x/..y/.z", are ordinary
// elements.
TEST(CleanPathTest, Cases) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"//", "/"},
      {"a/", "a"},
      {"a//b", "a/b"},
      {"./a/./b/.", "a/b"},
      {"a/..", "."},
      {"a/b/../c", "a/c"},
      {"../x", "../x"},
      {"../../x/..", "../.."},
      {"a/../../b", "../b"},
      {"/..", "/"},
      {"/../x/../..", "/"},
      {"x/..y/.z", "x/..y/.z"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
}

TEST(ReportFilePathTest, JoinsAndCleans) {
  struct Case {
    const char* directory;
    const char* want;
  } cases[] = {
      {"", "releases.atom"},
      {"out/", "out/releases.atom"},
      {"out//sub/./x/..", "out/sub/releases.atom"},
      {"/", "/releases.atom"},
      {"a/..", "releases.atom"},
      {"../x", "../x/releases.atom"},
      {".", "releases.atom"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReportFilePath(c.directory, "releases.atom"), c.want) << c.directory;
  // An empty directory takes the name exactly as given, without cleaning.
  EXPECT_EQ(ReportFilePath("", "./x//y"), "./x//y");
}

}  // namespace
}  // namespace repowatch
