#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace repowatch {
namespace {

ParsedCommandLine Parse(std::vector<std::string> arguments) { return ParseCommandLine(arguments); }

TEST(ParseCommandLineTest, ValuesAndWhereParsingStops) {
  struct Case {
    std::vector<std::string> arguments;
    Options want;
  } cases[] = {
      {{}, Options{}},
      {{"-u=", "-o="}, Options{}},
      {{"link", "-u", "x"}, Options{}},
      {{"-u", "L", "-r", "extra", "-c"}, Options{"L", true, false, false, 1, ""}},
      {{"--u", "L", "--all", "--n=3", "-o", "out/"}, Options{"L", false, false, true, 3, "out/"}},
      {{"-u", "-r"}, Options{"-r", false, false, false, 1, ""}},
      {{"-u=a=b", "-o", "-", "-c"}, Options{"a=b", false, true, false, 1, "-"}},
      {{"-r", "false", "-c"}, Options{"", true, false, false, 1, ""}},
      {{"-r=0", "-c=T", "-all=False"}, Options{"", false, true, false, 1, ""}},
      {{"-r", "-r=f", "-c=1", "-c=true"}, Options{"", false, true, false, 1, ""}},
      {{"-u", "A", "-u", "B", "-n", "2", "-n=5"}, Options{"B", false, false, false, 5, ""}},
      {{"-c", "--", "-r"}, Options{"", false, true, false, 1, ""}},
      {{"-c", "-", "-r"}, Options{"", false, true, false, 1, ""}},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = Parse(c.arguments);
    ASSERT_EQ(parsed.status, ParseStatus::kParsed) << parsed.error;
    EXPECT_EQ(parsed.options.link, c.want.link);
    EXPECT_EQ(parsed.options.releases, c.want.releases);
    EXPECT_EQ(parsed.options.commits, c.want.commits);
    EXPECT_EQ(parsed.options.all, c.want.all);
    EXPECT_EQ(parsed.options.count, c.want.count);
    EXPECT_EQ(parsed.options.directory, c.want.directory);
  }
}

TEST(ParseCommandLineTest, IntegerForms) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"0x10", 16},
      {"010", 8},
      {"1_000", 1000},
      {"-1", -1},
      {"+7", 7},
      {"0", 0},
      {"00", 0},
      {"-0", 0},
      {"0X1f", 31},
      {"0o17", 15},
      {"0O7", 7},
      {"0b101", 5},
      {"0B1", 1},
      {"0x_ff", 255},
      {"0_7", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0x7fff_ffff", 2147483647},
      {"-0x80000000", -2147483647 - 1},
      {"000000000000000000000000012", 10},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = Parse({"-n", c.text});
    ASSERT_EQ(parsed.status, ParseStatus::kParsed) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.options.count, c.want) << c.text;
  }
}

TEST(ParseCommandLineTest, Failures) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"-u"}, "flag needs an argument: -u"},
      {{"-u", "L", "--n"}, "flag needs an argument: -n"},
      {{"-n", "08"}, "invalid value \"08\" for flag -n: parse error"},
      {{"-n", "abc"}, "invalid value \"abc\" for flag -n: parse error"},
      {{"-n="}, "invalid value \"\" for flag -n: parse error"},
      {{"-n", "-"}, "invalid value \"-\" for flag -n: parse error"},
      {{"-n", "0x"}, "invalid value \"0x\" for flag -n: parse error"},
      {{"-n", "1__0"}, "invalid value \"1__0\" for flag -n: parse error"},
      {{"-n", "_1"}, "invalid value \"_1\" for flag -n: parse error"},
      {{"-n", "1_"}, "invalid value \"1_\" for flag -n: parse error"},
      {{"-n", "-_1"}, "invalid value \"-_1\" for flag -n: parse error"},
      {{"-n", "0b2"}, "invalid value \"0b2\" for flag -n: parse error"},
      {{"-n", "1.5"}, "invalid value \"1.5\" for flag -n: parse error"},
      {{"-n", " 1"}, "invalid value \" 1\" for flag -n: parse error"},
      {{"-n", "2147483648"}, "invalid value \"2147483648\" for flag -n: value out of range"},
      {{"-n", "-2147483649"}, "invalid value \"-2147483649\" for flag -n: value out of range"},
      {{"-n", "99999999999999999999999"},
       "invalid value \"99999999999999999999999\" for flag -n: value out of range"},
      {{"-r=yes"}, "invalid boolean value \"yes\" for -r: parse error"},
      {{"-all="}, "invalid boolean value \"\" for -all: parse error"},
      {{"-ALL"}, "flag provided but not defined: -ALL"},
      {{"-x"}, "flag provided but not defined: -x"},
      {{"--x=1"}, "flag provided but not defined: -x"},
      {{"---u"}, "bad flag syntax: ---u"},
      {{"-=x"}, "bad flag syntax: -=x"},
      {{"--=x"}, "bad flag syntax: --=x"},
      // Every occurrence must be valid, even one that a later one would override.
      {{"-n", "abc", "-n", "2"}, "invalid value \"abc\" for flag -n: parse error"},
      {{"-u", "L", "-n", "1", "-x", "-h"}, "flag provided but not defined: -x"},
      {{"-n", "\"\t\""}, "invalid value \"\\\"\\t\\\"\" for flag -n: parse error"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.status, ParseStatus::kFailed) << c.message;
    EXPECT_EQ(parsed.error, c.message);
  }
}

TEST(ParseCommandLineTest, HelpRequests) {
  for (const char* help : {"-h", "--h", "-help", "--help", "-help=1", "-h=", "--help=no"}) {
    EXPECT_EQ(Parse({"-u", "L", help, "-x"}).status, ParseStatus::kHelpRequested) << help;
  }
  // Help after a stop argument is never seen.
  EXPECT_EQ(Parse({"-c", "stop", "-h"}).status, ParseStatus::kParsed);
  EXPECT_EQ(Parse({"-HELP"}).status, ParseStatus::kFailed);
}

TEST(UsageListingTest, ExactText) {
  EXPECT_EQ(UsageListing("./build/repowatch"),
            "Usage of ./build/repowatch:\n"
            "  -all\n"
            "    \t同时解析 releases.atom 和 commits.atom\n"
            "  -c\t解析提交记录 commits.atom\n"
            "  -n int\n"
            "    \t指定检查的数量 (default 1)\n"
            "  -o string\n"
            "    \t指定输出文件的目录路径（文件夹）\n"
            "  -r\t解析版本记录 releases.atom\n"
            "  -u string\n"
            "    \t指定 GitHub 仓库链接（必填项）\n");
}

}  // namespace
}  // namespace repowatch
