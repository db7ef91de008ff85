/*
 * Calls RunTool with a fetch that fails each time and compares the exit status and both output
 * streams, so the test needs no network.
 */
#include "app/tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/help_text.h"
#include "app/options.h"

namespace repowatch {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunWith(std::vector<std::string> arguments) {
  const FetchFeedFunction fetch = [](std::string_view, size_t) -> Result<std::vector<FeedEntry>> {
    return Fail("fetch failed");
  };
  std::ostringstream out, err;
  const int status = RunTool(arguments, out, err, fetch);
  return Outcome{status, out.str(), err.str()};
}

TEST(RunToolTest, ExitStatusesAndStreams) {
  const std::string listing = UsageListing("bin/repowatch");
  std::ostringstream help;
  printHelp(help);

  Outcome no_arguments = RunWith({"bin/repowatch"});
  EXPECT_EQ(no_arguments.status, 0);
  EXPECT_EQ(no_arguments.out, help.str());
  EXPECT_EQ(no_arguments.err, "");

  // The help flag follows a valid -u, yet no pass starts: the output stays empty and the listing
  // goes to the error stream.
  Outcome help_request = RunWith({"bin/repowatch", "-u", "L", "-help=1"});
  EXPECT_EQ(help_request.status, 0);
  EXPECT_EQ(help_request.out, "");
  EXPECT_EQ(help_request.err, listing);

  Outcome parse_error = RunWith({"bin/repowatch", "-u", "L", "-n", "08"});
  EXPECT_EQ(parse_error.status, 2);
  EXPECT_EQ(parse_error.out, "");
  EXPECT_EQ(parse_error.err, "invalid value \"08\" for flag -n: parse error\n" + listing);

  // A failed pass still exits with 0, and the fetch error appears twice in the output: alone, then
  // after the address built from L.
  Outcome failed_pass = RunWith({"bin/repowatch", "-u", "L"});
  EXPECT_EQ(failed_pass.status, 0);
  EXPECT_EQ(failed_pass.out, "fetch failed\n解析发布版本时出错: L/releases.atom fetch failed\n");
  EXPECT_EQ(failed_pass.err, "");
}

}  // namespace
}  // namespace repowatch
