/*
 * Compares the tokenizer's reads with fixed tables of values, messages and positions, and its two
 * string loops with a slow reference reading. Tables suit the cases worth naming, such as
 * surrogates and the limits of int64_t; 20,000 rounds of randomly joined pieces then cover the
 * combinations. In each round ReadStringOrNull and SkipStringBody get the same body and must agree
 * with ReferenceStringBody in outcome, position and message. The last test reads several members
 * through one tokenizer, because the decoding buffer is shared between strings.
 */
#include "testing/json_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "util/quote.h"
#include "util/utf8.h"

namespace repowatch {
namespace {

struct StringCase {
  std::string input;
  std::string decoded;
};

TEST(JsonTokenizerTest, DecodesStrings) {
  const StringCase cases[] = {
      {R"("plain text")", "plain text"},
      {R"(  "  spaced  ")", "  spaced  "},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u4E2D")", "A\xC3\xA9\xE4\xB8\xAD"},
      {R"("\u0000")", std::string(1, '\0')},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},          // surrogate pair
      {R"("\ud83dx")", "\xEF\xBF\xBDx"},                  // high surrogate alone
      {R"("\ude00\ud83d")", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // low, then high at the end
      {R"("\ud83d\u0041")",
       "\xEF\xBF\xBD"
       "A"},  // high before a non-surrogate
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"\"\xFF\xFE raw \xC3\"", "\xFF\xFE raw \xC3"},  // not UTF-8: passed through
      {"\"tab\there\"", "tab\there"},                  // raw control byte kept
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
    // Starts with other text, so that a null, which must give an empty string, cannot pass by
    // leaving `out` alone.
    std::string out = "old";
    JsonProblem problem;
    ASSERT_TRUE(tokens.ReadStringOrNull(&out, &problem)) << c.input << ": " << problem.message;
    EXPECT_EQ(out, c.decoded) << c.input;
    // The inputs hold nothing after the value, so the closing quote must have been consumed too.
    EXPECT_TRUE(tokens.AtEnd()) << c.input;
  }
}

// The position counts the offending byte as consumed: in "a\q" with its quotes, q is at index 3
// and the expected position is 4. When the input ends early it is the input's length.
struct ProblemCase {
  std::string input;
  std::string message;
  size_t position;
};

TEST(JsonTokenizerTest, RefusesBadStrings) {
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
    // Neither 0 nor any other expected value, so the cases that expect 0, null among them, show
    // that the reader wrote it.
    int64_t out = 7;
    JsonProblem problem;
    ASSERT_TRUE(tokens.ReadInt64OrNull(&out, &problem)) << input << ": " << problem.message;
    EXPECT_EQ(out, value) << input;
  }
}

// The long numbers sit on both sides of two limits. 9223372036854775808 is one too many for a
// positive int64_t, yet fits a uint64_t, so the message can show it. 18446744073709551616 no
// longer fits even that and gets the message without a value.
TEST(JsonTokenizerTest, RefusesBadWholeNumbers) {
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
    // Starts as the opposite of the expected value, so a read that leaves it untouched fails the
    // comparison.
    bool out = !value;
    JsonProblem problem;
    ASSERT_TRUE(tokens.ReadBoolOrNull(&out, &problem)) << input;
    EXPECT_EQ(out, value) << input;
  }
  JsonTokenizer tokens("\"yes\"");
  bool out;
  JsonProblem problem;
  ASSERT_FALSE(tokens.ReadBoolOrNull(&out, &problem));
  EXPECT_EQ(problem.message, "ReadBool: expect t or f, but found \"");
}

// A plain byte-by-byte reading of a string's body (after its opening quote), kept simple so
// the word-at-a-time loops can be checked against it. `strict` is the well-formedness form:
// raw bytes below 0x20 refused, nothing decoded.
struct ReferenceResult {
  // Stays false unless a closing quote is reached. After a failure `text` may hold what was
  // decoded before it, and the tests do not compare it then.
  bool ok = false;
  std::string text;
  std::string message;
  size_t position = 0;  // past the closing quote, or the failure's position
};

int ReferenceHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `at` is the index just after the opening quote, and positions count from the start of `in`. The
// messages are spelled out here instead of being taken from the tokenizer, so a changed wording
// there shows up as a difference.
ReferenceResult ReferenceStringBody(std::string_view in, size_t at, bool strict) {
  const std::string step = strict ? "Skip: " : "ReadString: ";
  ReferenceResult r;
  // Fills the shared result and returns a copy of it, so each failure can be a single return
  // statement.
  auto fail = [&](std::string text, size_t position) {
    r.message = step + text;
    r.position = position;
    return r;
  };
  auto end = [&] { return fail("unexpected end of input", in.size()); };
  for (;;) {
    if (at == in.size()) return end();
    unsigned char c = static_cast<unsigned char>(in[at++]);
    if (c == '"') {
      r.ok = true;
      r.position = at;
      return r;
    }
    if (strict && c < 0x20) {
      const char* hex = "0123456789abcdef";
      return fail(
          std::string("control character in string, found byte 0x") + hex[c >> 4] + hex[c & 15],
          at);
    }
    if (c != '\\') {
      r.text.push_back(static_cast<char>(c));
      continue;
    }
    if (at == in.size()) return end();
    char e = in[at++];
    const std::string simple_from = "\"\\/bfnrt";
    const std::string simple_to = "\"\\/\b\f\n\r\t";
    // The two strings pair up by index: n is at 5 in simple_from, and a line feed is at 5 in
    // simple_to. The u is absent from both and is handled below.
    if (size_t k = simple_from.find(e); k != std::string::npos) {
      r.text.push_back(simple_to[k]);
      continue;
    }
    if (e != 'u') return fail(std::string("invalid escape char after \\, found ") + e, at);
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (at == in.size()) return end();
      char d = in[at++];
      if (ReferenceHex(d) < 0)
        return fail(std::string("expect a hex digit in \\u escape, but found ") + d, at);
      // Each digit shifts the value by four bits: 4e2d grows as 4, 78, 1250, 20013, which is
      // 0x4E2D.
      unit = unit * 16 + ReferenceHex(d);
    }
    int code = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
      // The replacement character is the default and gives way only to a complete pair. Otherwise
      // `at` stays put, and the escape that follows is read on its own in the next round.
      code = 0xFFFD;
      if (in.size() - at >= 6 && in[at] == '\\' && in[at + 1] == 'u') {
        int low = 0;
        // The condition on `low` ends the loop at the first bad digit; going on would compute with
        // the -1 as if it were a value.
        for (size_t i = 0; i < 4 && low >= 0; ++i) {
          int d = ReferenceHex(in[at + 2 + i]);
          low = d < 0 ? -1 : low * 16 + d;
        }
        if (low >= 0xDC00 && low < 0xE000) {
          at += 6;
          // The two halves supply 10 bits each. The highest pair, DBFF and DFFF, gives 0x10000 +
          // 0xFFC00 + 0x3FF = 0x10FFFF, the last Unicode code point.
          code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
      }
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      code = 0xFFFD;
    }
    AppendUtf8(&r.text, static_cast<uint32_t>(code));
  }
}

TEST(JsonTokenizerTest, StringLoopsAgreeWithAPlainReading) {
  // Pieces that meet every branch: runs, each escape, surrogates whole and broken, raw
  // control and non-ASCII bytes, quotes; strung together at random lengths so that stops
  // fall at every offset within a word and near the end of the input.
  const std::string_view pieces[] = {
      "a",
      "abcdefg",
      "0123456789ABCDEF",
      "\xC3\xA9",
      "\xFF",
      "\x01",
      "\x1F",
      " ",
      "\"",
      "\\",
      "\\\"",
      "\\\\",
      "\\/",
      "\\b",
      "\\n",
      "\\t",
      "\\u",
      "\\u003c",
      "\\u00E9",
      "\\u4e2d",
      "\\ud83d",
      "\\ude00",
      "\\uD83D\\uDE00",
      "\\u12",
      "\\uG",
      "\\x",
      "u",
      "D8",
      "dc",
  };
  // A fixed seed repeats the same bodies from run to run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937 random(20240501);
  // Both bounds are inclusive, hence the - 1.
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  // With up to 24 pieces of at most 16 bytes, a body ranges from empty to 384 bytes before the
  // optional quote.
  std::uniform_int_distribution<int> count(0, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string body;
    for (int n = count(random); n > 0; --n) body += pieces[pick(random)];
    // Half of the rounds get a final quote, so that successes are common. It does not promise one:
    // a lone backslash before it turns it into an escape, and an earlier quote ends the string
    // sooner.
    if (round % 2 == 0) body += '"';
    SCOPED_TRACE(Quote(body));

    // ReadStringOrNull consumes the opening quote itself, so it gets one, and the reference starts
    // at index 1 of the same text. Both then count positions from that quote.
    const std::string quoted = "\"" + body;
    ReferenceResult want = ReferenceStringBody(quoted, 1, false);
    JsonTokenizer reader(quoted);
    std::string text;
    JsonProblem problem;
    ASSERT_EQ(reader.ReadStringOrNull(&text, &problem), want.ok);
    if (want.ok) {
      ASSERT_EQ(text, want.text);
      ASSERT_EQ(reader.position(), want.position);
    } else {
      ASSERT_EQ(problem.message, want.message);
      ASSERT_EQ(problem.position, want.position);
    }

    // SkipStringBody expects the opening quote to be gone already, so the bare body is read from
    // index 0. A raw \x01 or \x1F that was kept above is refused here if it comes before the
    // string's end.
    ReferenceResult strict = ReferenceStringBody(body, 0, true);
    JsonTokenizer skipper(body);
    JsonProblem skip_problem;
    ASSERT_EQ(skipper.SkipStringBody(&skip_problem), strict.ok);
    if (strict.ok) {
      ASSERT_EQ(skipper.position(), strict.position);
    } else {
      ASSERT_EQ(skip_problem.message, strict.message);
      ASSERT_EQ(skip_problem.position, strict.position);
    }
  }
}

TEST(JsonTokenizerTest, DecodingBufferServesOneStringAfterAnother) {
  // A long escaped text grows the buffer; the shorter texts after it, and a key between
  // them, come out whole and unaltered by what the buffer held before.
  std::string long_text;
  std::string long_json;
  // The decoded text comes to 31,890 bytes, so the buffer has to grow many times beyond its first
  // 256 while keeping what was already decoded.
  for (int i = 0; i < 3000; ++i) {
    long_text += "<b>" + std::to_string(i) + "</b>";
    long_json += "\\u003cb\\u003e" + std::to_string(i) + "\\u003c/b\\u003e";
  }
  // The first key holds an escape as well, so key and value pass through the decoding buffer one
  // after the other. "k2" and "plain" hold none and are read as views of the document.
  const std::string document =
      "{\"k\\u0031\": \"" + long_json + "\", \"k2\": \"x\\ty\", \"k3\": \"plain\"}";
  JsonTokenizer tokens(document);
  bool is_object;
  JsonProblem problem;
  ASSERT_TRUE(tokens.OpenObjectOrNull(&is_object, &problem));
  const std::pair<std::string, std::string> members[] = {
      {"k1", long_text}, {"k2", "x\ty"}, {"k3", "plain"}};
  bool first = true;
  for (const auto& [key, value] : members) {
    std::string_view read_key;
    bool done;
    ASSERT_TRUE(tokens.NextMember(first, &read_key, &done, &problem)) << problem.message;
    ASSERT_FALSE(done);
    // Compared before the value is read, because decoding the value reuses the buffer that this
    // view may point into.
    EXPECT_EQ(read_key, key);
    std::string_view read_value;
    ASSERT_TRUE(tokens.ReadStringViewOrNull(&read_value, &problem)) << problem.message;
    EXPECT_EQ(read_value, value);
    first = false;
  }
}

}  // namespace
}  // namespace repowatch
