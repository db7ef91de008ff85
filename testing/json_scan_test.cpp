/*
 * Checks the well-formedness scan at two levels. StartsWithJsonValue runs over a table of accepted
 * and refused inputs and over nesting 100,000 levels deep, and only its yes or no answer is
 * compared. SkipJsonValue runs on a JsonTokenizer that the test owns, so that the reading position
 * after a success and the problem text after a failure can be compared as well.
 */
#include "testing/json_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "feed/json/json_feed.h"

namespace repowatch {
namespace {

struct WellFormedCase {
  std::string input;
  bool well_formed;
};

TEST(StartsWithJsonValueTest, JudgesTheFirstValue) {
  const WellFormedCase cases[] = {
      {"{}", true},
      {"{ \"a\" : [1, -2.5e+3, 0.0, 1E9, true, false, null, \"x\", {}, []] }\n", true},
      {"{\"a\":1} trailing garbage <html>", true},
      {"{}}", true},
      {"[1,2]", true},
      {"\"\xFF\xFE not UTF-8\"", true},
      {"{\"a\":\"\\u00e9\\ud83d\"}", true},
      {"{\"a\":\"b\\\"c\\\\\"}", true},
      {"", false},
      {"{", false},
      {"{\"a\":[1,2", false},
      {"{\"items\":[{\"title\":\"cut", false},
      {"{\"a\":\"b\\x\"}", false},
      {"{\"a\":\"\\u12G4\"}", false},
      {"{\"a\":\"\\u12\"}", false},
      {"{\"a\":\"x\x01y\"}", false},
      {"{\"a\":\"x\\n\ny\"}", false},  // raw line feed after an escape
      {"{\"a\":01}", false},
      {"{\"a\":-}", false},
      {"{\"a\":1.}", false},
      {"{\"a\":.5}", false},
      {"{\"a\":1e}", false},
      {"{\"a\":+1}", false},
      {"{\"a\":tru}", false},
      {"{\"a\":nul}", false},
      {"{\"a\":[1,]}", false},
      {"{\"a\":1,}", false},
      {"{,}", false},
      {"{\"a\" 1}", false},
      {"{1:2}", false},
      {"{'a':1}", false},
      {"{\"a\":1 \"b\":2}", false},
      {"{\"a\":[}", false},
      {"{\"a\":]}", false},
      {"{\"a\":\v1}", false},  // vertical tab is no JSON white space
      // Long strings, so that the bytes in question lie past the first few words.
      {"{\"a\":\"" + std::string(21, '\x80') + "\\\"" + std::string(17, 'z') + "\"}", true},
      {"{\"a\":\"" + std::string(21, '\xff') + "\x1f" + std::string(17, ' ') + "\"}", false},
      {"{\"a\":\"" + std::string(22, 'y') + std::string(1, '\0') + std::string(17, 'y') + "\"}",
       false},
      {"{\"a\":\"" + std::string(40, 'y') + "\\q" + std::string(17, 'y') + "\"}", false},
      {"{\"a\":\"" + std::string(40, 'y'), false},
  };
  for (const WellFormedCase& c : cases) {
    EXPECT_EQ(StartsWithJsonValue(c.input), c.well_formed) << c.input;
  }
}

TEST(StartsWithJsonValueTest, DeepNestingCostsNoStack) {
  const size_t depth = 100000;
  EXPECT_TRUE(StartsWithJsonValue(std::string(depth, '[') + std::string(depth, ']')));
  // One closing bracket short, the outermost array is still open when the input ends.
  EXPECT_FALSE(StartsWithJsonValue(std::string(depth, '[') + std::string(depth - 1, ']')));

  std::string objects;
  for (size_t i = 0; i < depth; ++i) objects += "{\"a\":";
  // The innermost key still waits for its value here, so the scan meets the end of the input; the
  // 1 and the 100,000 closing braces added below complete the same text.
  EXPECT_FALSE(StartsWithJsonValue(objects));
  objects += "1";
  objects += std::string(depth, '}');
  EXPECT_TRUE(StartsWithJsonValue(objects));
}

TEST(SkipJsonValueTest, StopsRightAfterTheValue) {
  // The ] and } inside the string must not close anything. The value ends at the last } before the
  // space, and the space and comma after it stay unread.
  const std::string input = "{\"a\":[1,{\"b\":\"]}\"}]} ,rest";
  JsonTokenizer tokens(input);
  JsonProblem problem;
  ASSERT_TRUE(SkipJsonValue(&tokens, &problem)) << problem.message;
  EXPECT_EQ(input.substr(tokens.position()), " ,rest");
}

// The expected texts carry the step "Skip" throughout, even where the wording equals that of
// NextMember and NextElement, which report "ReadObject" and "ReadArray" when they fail themselves.
TEST(SkipJsonValueTest, NamesTheProblem) {
  const std::pair<std::string, std::string> cases[] = {
      {"[1,}", "Skip: expect a value, but found }"},
      {"{\"a\":1]", "Skip: expect , or }, but found ]"},
      {"[1:", "Skip: expect , or ], but found :"},
      {"{\"a\"1}", "Skip: expect : after object field, but found 1"},
      {"\"a\x1f\"", "Skip: control character in string, found byte 0x1f"},
      {"[", "Skip: unexpected end of input"},
  };
  for (const auto& [input, message] : cases) {
    JsonTokenizer tokens(input);
    JsonProblem problem;
    ASSERT_FALSE(SkipJsonValue(&tokens, &problem)) << input;
    EXPECT_EQ(problem.message, message) << input;
  }
}

}  // namespace
}  // namespace repowatch
