/*
 * Checks the tokenizer's string, integer and boolean readers and the failure excerpt against
 * tables of inputs. Each row gets a fresh tokenizer, so the cursor starts at zero and no row
 * depends on another. Accepted inputs are compared by value; most refused ones by exact message
 * and position, which makes the wording of the errors part of what these tests hold fixed.
 */
#include "feed/json/json_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace repowatch {
namespace {

// `input` is raw JSON with its quotes and escapes; `decoded` is the exact bytes expected, built as
// std::string where a zero byte must survive.
struct StringCase {
  std::string input;
  std::string decoded;
};

TEST(JsonTokenizerTest, DecodesStrings) {
  // The surrogate rows fix how far the lookahead may go: a high surrogate that finds no partner
  // yields one U+FFFD and must leave the following escape to be decoded by itself.
  const StringCase cases[] = {
      {R"("plain text")", "plain text"},
      {R"(  "  spaced  ")", "  spaced  "},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u4E2D")", "A\xC3\xA9\xE4\xB8\xAD"},
      {R"("\u0000")", std::string(1, '\0')},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},             // surrogate pair
      {R"("\ud83dx")", "\xEF\xBF\xBDx"},                     // high surrogate alone
      {R"("\ude00\ud83d")", "\xEF\xBF\xBD\xEF\xBF\xBD"},     // low, then high at the end
      {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},             // high before a non-surrogate
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"\"\xFF\xFE raw \xC3\"", "\xFF\xFE raw \xC3"},          // not UTF-8: passed through
      {"\"tab\there\"", "tab\there"},                          // raw control byte kept
      {"null", ""},
      // Long runs, with the escapes and the closing quote at every offset within a word.
      {"\"" + std::string(17, '\xE4') + "\\n" + std::string(9, 'x') + "\\\"" + std::string(3, 'y') +
           "\"",
       std::string(17, '\xE4') + "\n" + std::string(9, 'x') + "\"" + std::string(3, 'y')},
      {"\"" + std::string(31, 'a') + "\"", std::string(31, 'a')},
      {"\"" + std::string(32, 'a') + "\"", std::string(32, 'a')},
      {"\"" + std::string(33, '\x01') + "\"", std::string(33, '\x01')},
  };
  for (const StringCase& c : cases) {
    JsonTokenizer tokens(c.input);
    // Starts out non-empty so that a reader that appended without clearing would show up, above
    // all in the null row, where nothing is written.
    std::string out = "old";
    JsonProblem problem;
    ASSERT_TRUE(tokens.ReadStringOrNull(&out, &problem)) << c.input << ": " << problem.message;
    EXPECT_EQ(out, c.decoded) << c.input;
    // Proves that the closing quote, or the whole of null, was consumed and not just the content
    // before it.
    EXPECT_TRUE(tokens.AtEnd()) << c.input;
  }
}

// `position` is the number of bytes consumed at the failure, so an offending byte counts: 42 is
// refused at its first byte with position 1.
struct ProblemCase {
  std::string input;
  std::string message;
  size_t position;
};

TEST(JsonTokenizerTest, RefusesBadStrings) {
  // In the row with G the quote, the backslash, the u and two good digits come first, which puts
  // the bad digit at position 6. Rows that run out of input report their full length.
  const ProblemCase cases[] = {
      {"42", "ReadString: expects \" or n, but found 4", 1},
      {" {", "ReadString: expects \" or n, but found {", 2},
      {"nul", "ReadString: unexpected end of input", 3},
      {"nulx", "ReadString: expect null, but found x", 4},
      {"\"abc", "ReadString: unexpected end of input", 4},
      {"\"a\\q\"", "ReadString: invalid escape char after \\, found q", 4},
      {"\"\\u12G4\"", "ReadString: expect a hex digit in \\u escape, but found G", 6},
      {"\"\\u12", "ReadString: unexpected end of input", 5},
      {"\"\\", "ReadString: unexpected end of input", 2},
      {"", "ReadString: unexpected end of input", 0},
  };
  for (const ProblemCase& c : cases) {
    JsonTokenizer tokens(c.input);
    std::string out;
    JsonProblem problem;
    ASSERT_FALSE(tokens.ReadStringOrNull(&out, &problem)) << c.input;
    EXPECT_EQ(problem.message, c.message) << c.input;
    EXPECT_EQ(problem.position, c.position) << c.input;
  }
}

TEST(JsonTokenizerTest, ReadsWholeNumbers) {
  // The last two rows are the ends of the int64 range; the minimum has a magnitude one above the
  // maximum and takes its own branch in the reader.
  const std::pair<std::string, int64_t> cases[] = {
      {"0", 0},
      {"-0", 0},
      {" 1234 ", 1234},
      {"null", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& [input, value] : cases) {
    JsonTokenizer tokens(input);
    // Any nonzero start value will do: it shows that null and 0 really store a zero.
    int64_t out = 7;
    JsonProblem problem;
    ASSERT_TRUE(tokens.ReadInt64OrNull(&out, &problem)) << input << ": " << problem.message;
    EXPECT_EQ(out, value) << input;
  }
}

TEST(JsonTokenizerTest, RefusesBadWholeNumbers) {
  // Two overflow messages are told apart. A number that fits in uint64 but not in int64 is quoted
  // in full, while one beyond uint64 fails in the middle of the digits and has no value to print.
  const ProblemCase cases[] = {
      {"1.5", "ReadInt64: can not decode float as int", 2},
      {"12e3", "ReadInt64: object ended prematurely, unexpected char e", 3},
      {"12E3", "ReadInt64: object ended prematurely, unexpected char E", 3},
      {"9223372036854775808", "ReadInt64: overflow: 9223372036854775808", 19},
      {"-9223372036854775809", "ReadInt64: overflow: 9223372036854775809", 20},
      {"18446744073709551615", "ReadInt64: overflow: 18446744073709551615", 20},
      {"18446744073709551616", "ReadInt64: overflow", 20},
      {"184467440737095516150", "ReadInt64: overflow", 21},
      {"\"5\"", "ReadInt64: unexpected character: \"", 1},
      {"-x", "ReadInt64: unexpected character: x", 2},
      {"true", "ReadInt64: unexpected character: t", 1},
      {"-", "ReadInt64: unexpected end of input", 1},
  };
  for (const ProblemCase& c : cases) {
    JsonTokenizer tokens(c.input);
    int64_t out;
    JsonProblem problem;
    ASSERT_FALSE(tokens.ReadInt64OrNull(&out, &problem)) << c.input;
    EXPECT_EQ(problem.message, c.message) << c.input;
    EXPECT_EQ(problem.position, c.position) << c.input;
  }
}

TEST(JsonTokenizerTest, ReadsBooleans) {
  const std::pair<std::string, bool> cases[] = {{"true", true}, {"false", false}, {"null", false}};
  for (const auto& [input, value] : cases) {
    JsonTokenizer tokens(input);
    // Starting from the opposite value means a reader that left `out` alone would fail in every
    // row.
    bool out = !value;
    JsonProblem problem;
    ASSERT_TRUE(tokens.ReadBoolOrNull(&out, &problem)) << input;
    EXPECT_EQ(out, value) << input;
  }
  // A quoted word is not taken for a boolean; the reader stops at the opening quote and names it.
  JsonTokenizer tokens("\"yes\"");
  bool out;
  JsonProblem problem;
  ASSERT_FALSE(tokens.ReadBoolOrNull(&out, &problem));
  EXPECT_EQ(problem.message, "ReadBool: expect t or f, but found \"");
}

TEST(JsonTokenizerTest, FailureTailTakesExcerptsAroundThePosition) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  // Position 13 has more than 10 bytes on both sides, so the short excerpt is the full 20 bytes,
  // from d to w. The next two calls cut it at the start and at the end of the input.
  EXPECT_EQ(JsonFailureTail(alphabet, 13),
            ", error found in #10 byte of ...|defghijklmnopqrstuvw|..., bigger context "
            "...|abcdefghijklmnopqrstuvwxyz|...");
  EXPECT_EQ(JsonFailureTail(alphabet, 1),
            ", error found in #1 byte of ...|abcdefghijk|..., bigger context "
            "...|abcdefghijklmnopqrstuvwxyz|...");
  EXPECT_EQ(JsonFailureTail(alphabet, 26),
            ", error found in #10 byte of ...|qrstuvwxyz|..., bigger context "
            "...|abcdefghijklmnopqrstuvwxyz|...");
  EXPECT_EQ(JsonFailureTail("", 0), ", error found in #0 byte of ...||..., bigger context ...||...");

  std::string long_text;
  for (int i = 0; i < 5; ++i) long_text += alphabet;  // 130 bytes
  // Long enough for the wide excerpt to be cut on both sides too: it covers bytes 10 to 109, and
  // the short one bytes 50 to 69, starting at y because 50 is 24 past a multiple of 26.
  EXPECT_EQ(JsonFailureTail(long_text, 60),
            ", error found in #10 byte of ...|yzabcdefghijklmnopqr|..., bigger context ...|" +
                long_text.substr(10, 100) + "|...");
}

}  // namespace
}  // namespace repowatch
