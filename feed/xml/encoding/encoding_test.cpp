/*
 * Checks the label lookup, then the decoders behind it, against tables of input bytes and expected
 * UTF-8. The table tests go through ExpectDecodes and Decode, which look up the label for each
 * row. Two sweeps then try all single bytes and all byte pairs for a property of the output
 * instead of its exact text, and the last test feeds random mixtures to StreamDecoder in pieces
 * and compares the result with decoding them whole.
 */
#include "feed/xml/encoding/encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>

#include "testing/whole_forms.h"
#include "util/utf8.h"

namespace repowatch {
namespace {

// The bytes given as numbers, so that tables can hold NUL bytes and hex digits freely.
std::string Bytes(std::initializer_list<int> values) {
  // Built byte by byte because a string made from a plain literal would end at its first NUL, and
  // a hex escape such as "\xBFa" would swallow the letter after it.
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// A plain pointer, so a row that joins it to other text wraps it in std::string first; two
// pointers cannot be added.
const char* const kFffd = "\uFFFD";

std::string Decode(std::string_view label, std::string_view bytes) {
  auto encoding = FindEncoding(label);
  // An unknown label gives a text that no row expects, so the comparison fails and names the
  // label, and the remaining rows still run.
  if (!encoding) return "no encoding for " + std::string(label);
  return DecodeToUtf8(*encoding, bytes);
}

// The input and the expected output are std::string, not pointers, so both can hold NUL bytes, as
// the UTF-16 rows need.
struct DecodeCase {
  const char* label;
  std::string bytes;
  std::string want;
};

void ExpectDecodes(const DecodeCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const DecodeCase& c = cases[i];
    std::string hex;
    for (char byte : c.bytes) {
      // Two digits, a space and the final NUL fill the four chars exactly. Without the cast to
      // unsigned char, a negative char such as 0xC3 would widen to FFFFFFC3 and be cut to "FFF".
      char text[4];
      snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(byte));
      hex += text;
    }
    EXPECT_EQ(Decode(c.label, c.bytes), c.want) << c.label << ": " << hex;
  }
}

// Takes the row count from the array type, so a table can grow without a number to update. The
// call inside has two arguments and therefore reaches the overload above, not this one.
template <size_t N>
void ExpectDecodes(const DecodeCase (&cases)[N]) {
  ExpectDecodes(cases, N);
}

// The rows mix aliases, upper case and surrounding white space. Several labels select an encoding
// of another name: "latin1" and "ascii" both give windows-1252, so bytes 0x80 to 0x9F decode by
// that table.
TEST(FindEncodingTest, LabelsSelectTheirEncoding) {
  struct Case {
    const char* label;
    const char* name;
  } cases[] = {
      {"utf-8", "utf-8"},
      {"utf8", "utf-8"},
      {"unicode-1-1-utf-8", "utf-8"},
      {"x-unicode20utf8", "utf-8"},
      {"UTF-8", "utf-8"},
      {" \t\n\f\rUtF8\r\n ", "utf-8"},
      {"866", "ibm866"},
      {"csisolatin2", "iso-8859-2"},
      {"latin3", "iso-8859-3"},
      {"l4", "iso-8859-4"},
      {"iso_8859-5:1988", "iso-8859-5"},
      {"arabic", "iso-8859-6"},
      {"sun_eu_greek", "iso-8859-7"},
      {"visual", "iso-8859-8"},
      {"csiso88598e", "iso-8859-8"},
      {"logical", "iso-8859-8-i"},
      {"iso-8859-8-i", "iso-8859-8-i"},
      {"latin6", "iso-8859-10"},
      {"iso885913", "iso-8859-13"},
      {"iso-8859-14", "iso-8859-14"},
      {"l9", "iso-8859-15"},
      {"iso-8859-16", "iso-8859-16"},
      {"cskoi8r", "koi8-r"},
      {"koi8_r", "koi8-r"},
      {"koi8-ru", "koi8-u"},
      {"x-mac-roman", "macintosh"},
      {"dos-874", "windows-874"},
      {"iso-8859-11", "windows-874"},
      {"x-cp1250", "windows-1250"},
      {"cp1251", "windows-1251"},
      {"iso-8859-1", "windows-1252"},
      {"ISO-8859-1", "windows-1252"},
      {"latin1", "windows-1252"},
      {"us-ascii", "windows-1252"},
      {"ascii", "windows-1252"},
      {"ansi_x3.4-1968", "windows-1252"},
      {"cp1253", "windows-1253"},
      {"iso-8859-9", "windows-1254"},
      {"x-cp1255", "windows-1255"},
      {"cp1256", "windows-1256"},
      {"x-cp1257", "windows-1257"},
      {"cp1258", "windows-1258"},
      {"x-mac-ukrainian", "x-mac-cyrillic"},
      {"gb2312", "gbk"},
      {"chinese", "gbk"},
      {"x-gbk", "gbk"},
      {"GB18030", "gb18030"},
      {"big5-hkscs", "big5"},
      {"x-x-big5", "big5"},
      {"cseucpkdfmtjapanese", "euc-jp"},
      {"x-euc-jp", "euc-jp"},
      {"csiso2022jp", "iso-2022-jp"},
      {"Shift_JIS", "shift_jis"},
      {"sjis", "shift_jis"},
      {"windows-31j", "shift_jis"},
      {"ks_c_5601-1987", "euc-kr"},
      {"windows-949", "euc-kr"},
      {"iso-2022-kr", "replacement"},
      {"hz-gb-2312", "replacement"},
      {"iso-2022-cn-ext", "replacement"},
      {"replacement", "replacement"},
      {"unicodefffe", "utf-16be"},
      {"utf-16be", "utf-16be"},
      {"utf-16", "utf-16le"},
      {"ucs-2", "utf-16le"},
      {"x-user-defined", "x-user-defined"},
  };
  for (const auto& c : cases) {
    auto encoding = FindEncoding(c.label);
    // ASSERT rather than EXPECT, because the next line dereferences the result and a failed lookup
    // holds no encoding.
    ASSERT_TRUE(encoding.has_value()) << c.label << ": " << encoding.error().message;
    EXPECT_STREQ(EncodingName(*encoding), c.name) << c.label;
  }
}

// The message must quote the label untrimmed and in its own case, although the lookup works on a
// trimmed, lower-cased copy.
TEST(FindEncodingTest, UnknownLabelsFailWithTheLabelAsGiven) {
  struct Case {
    // A std::string so that the row with the NUL passes all five bytes to FindEncoding; as a C
    // string it would arrive as "utf8" and be found.
    std::string label;
    const char* message;
  } cases[] = {
      {"utf-7", "unsupported charset: \"utf-7\""},
      {" bogus\t", "unsupported charset: \" bogus\\t\""},
      {"", "unsupported charset: \"\""},
      {"  ", "unsupported charset: \"  \""},
      {"utf 8", "unsupported charset: \"utf 8\""},
      // No white space but ASCII's is trimmed, and no byte ends the label early.
      {"\vutf-8", "unsupported charset: \"\\vutf-8\""},
      {std::string("utf8\0", 5), "unsupported charset: \"utf8\\x00\""},
      // Only ASCII letters are lower-cased: a dotless capital I is no "i".
      {"\xC4\xB0so-8859-2", "unsupported charset: \"\xC4\xB0so-8859-2\""},
      // Longer than any label, though it starts with one.
      {"cseucpkdfmtjapanese1", "unsupported charset: \"cseucpkdfmtjapanese1\""},
  };
  for (const auto& c : cases) {
    auto encoding = FindEncoding(c.label);
    ASSERT_FALSE(encoding.has_value()) << c.label;
    EXPECT_EQ(encoding.error().message, c.message);
  }
}

// One U+FFFD stands for the longest start of a valid sequence, and a byte that cannot continue it
// is read afresh. E2 82 before "A" is such a start and gives one; in E0 80 80 the first 80 is not
// allowed after E0, so each of the three bytes gives its own. ED A0 would begin a surrogate and F4
// 90 a value above U+10FFFF, so they break up the same way.
TEST(DecodeTest, Utf8ReplacesMaximalSubparts) {
  const DecodeCase cases[] = {
      {"utf8", "plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"utf8", Bytes({0xEF, 0xBB, 0xBF, 'a'}), "\uFEFFa"},  // a byte order mark is kept
      {"utf8", Bytes({0xC3}), kFffd},
      {"utf8", Bytes({0xE2, 0x82, 'A'}), std::string(kFffd) + "A"},
      {"utf8", Bytes({0xF0, 0x9F, 0x98}), kFffd},
      {"utf8", Bytes({0xF0, 0x9F, 0x98, 0xF0, 0x9F, 0x98, 0x80}),
       std::string(kFffd) + "\U0001F600"},
      {"utf8", Bytes({0x80, 0xBF}), std::string(kFffd) + kFffd},
      {"utf8", Bytes({0xC0, 0xAF}), std::string(kFffd) + kFffd},
      {"utf8", Bytes({0xE0, 0x80, 0x80}), std::string(kFffd) + kFffd + kFffd},
      {"utf8", Bytes({0xED, 0xA0, 0x80}), std::string(kFffd) + kFffd + kFffd},
      {"utf8", Bytes({0xED, 0x9F, 0xBF}), "\uD7FF"},
      {"utf8", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), "\U0010FFFF"},
      {"utf8", Bytes({0xF4, 0x90, 0x80, 0x80}), std::string(kFffd) + kFffd + kFffd + kFffd},
      {"utf8", Bytes({0xF5, 'x', 0xFF}), std::string(kFffd) + "x" + kFffd},
  };
  ExpectDecodes(cases);
}

// A surrogate pair is joined as 0x10000 + (lead - 0xD800) * 0x400 + (trail - 0xDC00): D83D DE00
// gives 0x10000 + 0xF400 + 0x200 = U+1F600.
TEST(DecodeTest, Utf16) {
  const DecodeCase cases[] = {
      {"utf-16le", Bytes({0xFF, 0xFE, 'A', 0}), "\uFEFFA"},  // no byte order mark sniffing
      {"utf-16le", Bytes({0xFE, 0xFF, 'A', 0}), "\uFFFEA"},
      {"utf-16be", Bytes({0xFE, 0xFF, 0, 'A'}), "\uFEFFA"},
      {"utf-16le", Bytes({0, 0, 0x3D, 0xD8, 0x00, 0xDE}), std::string("\0", 1) + "\U0001F600"},
      {"utf-16be", Bytes({0xD8, 0x3D, 0xDE, 0x00, 0x4E, 0x2D}), "\U0001F600\u4E2D"},
      // An unpaired lead surrogate: the unit after it is read on its own.
      {"utf-16le", Bytes({0x00, 0xD8, 'A', 0}), std::string(kFffd) + "A"},
      {"utf-16le", Bytes({0x00, 0xD8, 0x00, 0xD8, 0x00, 0xDC}), std::string(kFffd) + "\U00010000"},
      {"utf-16be", Bytes({0xDC, 0x00, 0, 'B'}), std::string(kFffd) + "B"},
      {"utf-16le", Bytes({0x00, 0xD8}), kFffd},
      // A trailing odd byte, alone or after a lead surrogate, gives one U+FFFD.
      {"utf-16le", Bytes({'A', 0, 'B'}), std::string("A") + kFffd},
      {"utf-16be", Bytes({0xD8, 0x00, 0x00}), kFffd},
      {"utf-16be", "", ""},
  };
  ExpectDecodes(cases);
}

// Byte 0xAA has no character in windows-1253 and gives U+FFFD. In x-user-defined the high bytes
// map in order from U+F780, so 0xFF lands on U+F7FF. The replacement decoder gives one U+FFFD for
// four bytes, and nothing for none.
TEST(DecodeTest, SingleByteAndUserDefined) {
  const DecodeCase cases[] = {
      {"latin1", Bytes({'a', 0x80, 0x81, 0xE9, 0xFF}), "a\u20AC\xC2\x81\u00E9\u00FF"},
      {"windows-1253", Bytes({0xAA, 'x', 0xC1}), std::string(kFffd) + "x\u0391"},
      {"koi8-r", Bytes({0xC1, 0xD0}), "\u0430\u043F"},
      {"iso-8859-8-i", Bytes({0xE0, 0xFF}), std::string("\u05D0") + kFffd},
      {"ibm866", Bytes({0x80, 0xFF}), "\u0410\u00A0"},
      {"x-user-defined", Bytes({'a', 0x80, 0xFF}), "a\uF780\uF7FF"},
      {"replacement", "", ""},
      {"iso-2022-kr", "abc\xFF", kFffd},
  };
  ExpectDecodes(cases);
}

// A two-byte pointer is (lead - 0x81) * 190 + trail - 0x40, or - 0x41 for trails from 0x80 on: D6
// D0 gives 85 * 190 + 143 = 16293. In the four-byte form, 84 31 A4 39 gives ((3 * 10 + 1) * 126 +
// 35) * 10 + 9 = 39419, the last pointer before the gap, and 84 31 A5 30 gives 39420, the first
// one in it. The upper range runs from 189000 (90 30 81 30) to 1237575 (E3 32 9A 35).
TEST(DecodeTest, Gb18030AndGbk) {
  const DecodeCase cases[] = {
      {"gb18030", Bytes({0x81, 0x40, 0x81, 0x41, 'z'}), "\u4E02\u4E04z"},
      {"gbk", Bytes({0xD6, 0xD0, 0xCE, 0xC4}), "\u4E2D\u6587"},
      {"gbk", Bytes({0x80}), "\u20AC"},
      {"gb18030", Bytes({0xFF}), kFffd},
      // Four-byte forms: range starts, the end of the two ranges, the special pointer 7457.
      {"gb18030", Bytes({0x81, 0x30, 0x81, 0x30}), "\xC2\x80"},
      {"gb18030", Bytes({0x81, 0x30, 0x81, 0x31}), "\xC2\x81"},
      {"gb18030", Bytes({0x84, 0x31, 0xA4, 0x39}), "\uFFFF"},
      {"gb18030", Bytes({0x81, 0x35, 0xF4, 0x37}), "\uE7C7"},
      {"gb18030", Bytes({0x90, 0x30, 0x81, 0x30}), "\U00010000"},
      {"gb18030", Bytes({0xE3, 0x32, 0x9A, 0x35}), "\U0010FFFF"},
      {"gb18030", Bytes({0x84, 0x31, 0xA5, 0x30}), kFffd},
      {"gb18030", Bytes({0xE3, 0x32, 0x9A, 0x36}), kFffd},
      // Broken four-byte forms: the bytes after the first are read again.
      {"gb18030", Bytes({0x81, 0x30, 0x81, 0x41}), std::string(kFffd) + "0\u4E04"},
      {"gb18030", Bytes({0x81, 0x30, 'A'}), std::string(kFffd) + "0A"},
      {"gb18030", Bytes({0x81, 0x7F}), std::string(kFffd) + "\x7F"},
      {"gb18030", Bytes({0x81, 0xFF, 'a'}), std::string(kFffd) + "a"},
      {"gb18030", Bytes({0x81}), kFffd},
      {"gb18030", Bytes({0x81, 0x30}), kFffd},
      {"gb18030", Bytes({0x81, 0x30, 0x81}), kFffd},
  };
  ExpectDecodes(cases);
}

// The pairs 88 62 and 88 A3 reach the pointers that give two code points: 7 * 157 + 34 = 1133 and
// 7 * 157 + 65 = 1164. In A4 80 the trail lies between the two trail ranges, so there is no
// pointer; 0x80 is not ASCII and is consumed with the lead, giving a single U+FFFD.
TEST(DecodeTest, Big5) {
  const DecodeCase cases[] = {
      {"big5", Bytes({0xA4, 0x40, 'a'}), "\u4E00a"},
      {"big5", Bytes({0x87, 0x45}), "\U00027267"},  // above U+FFFF
      {"big5", Bytes({0x88, 0x62, 0x88, 0x64}), "\u00CA\u0304\u00CA\u030C"},
      {"big5", Bytes({0x88, 0xA3, 0x88, 0xA5}), "\u00EA\u0304\u00EA\u030C"},
      // Pointer 0 lies below the index: the ASCII trail byte is read again.
      {"big5", Bytes({0x81, 0x40}), std::string(kFffd) + "@"},
      {"big5", Bytes({0xA4, 0x80, 'b'}), std::string(kFffd) + "b"},
      {"big5", Bytes({0x80, 0xFF}), std::string(kFffd) + kFffd},
      {"big5", Bytes({0xA4}), kFffd},
  };
  ExpectDecodes(cases);
}

// A4 A2 is pointer 3 * 94 + 1 = 283 in JIS X 0208. After 8E a byte from A1 to DF is a half-width
// katakana, so B1 gives U+FF71, while E0 is past the range and the pair gives one U+FFFD. A
// sequence after 8F takes three bytes; cut after two, it still gives one U+FFFD.
TEST(DecodeTest, EucJp) {
  const DecodeCase cases[] = {
      {"euc-jp", Bytes({0xA4, 0xA2, 'x'}), "\u3042x"},
      {"euc-jp", Bytes({0x8E, 0xB1, 0x8E, 0xDF}), "\uFF71\uFF9F"},
      {"euc-jp", Bytes({0x8F, 0xA2, 0xAF, 0x8F, 0xB0, 0xA1}), "\u02D8\u4E02"},
      {"euc-jp", Bytes({0x8E, 'A'}), std::string(kFffd) + "A"},
      {"euc-jp", Bytes({0x8E, 0xE0}), kFffd},
      {"euc-jp", Bytes({0x8F, 'A'}), std::string(kFffd) + "A"},
      // A broken JIS X 0212 pair: the next pair is looked up in JIS X 0208 again.
      {"euc-jp", Bytes({0x8F, 0xA1, 'A', 0xA4, 0xA2}), std::string(kFffd) + "A\u3042"},
      {"euc-jp", Bytes({0xA1, 0xA1, 0xFF, 0x80}), std::string("\u3000") + kFffd + kFffd},
      {"euc-jp", Bytes({0x8F, 0xA2}), kFffd},
  };
  ExpectDecodes(cases);
}

// 82 A0 is pointer 1 * 188 + 95 = 283, the same character as A4 A2 in euc-jp. The two user-defined
// rows are the ends of that range: F0 40 is 47 * 188 = 8836, giving U+E000, and F9 FC is 56 * 188
// + 187 = 10715, giving U+E757.
TEST(DecodeTest, ShiftJis) {
  const DecodeCase cases[] = {
      {"shift_jis", Bytes({0x82, 0xA0, '\\', '~', 0x80}), "\u3042\\~\xC2\x80"},
      {"shift_jis", Bytes({0xA1, 0xDF}), "\uFF61\uFF9F"},
      {"shift_jis", Bytes({0xF0, 0x40, 0xF9, 0xFC}), "\uE000\uE757"},  // user-defined rows
      {"shift_jis", Bytes({0xFA, 0x40}), "\u2170"},
      {"shift_jis", Bytes({0x81, ' '}), std::string(kFffd) + " "},
      {"shift_jis", Bytes({0x81, 0xFD, 'a'}), std::string(kFffd) + "a"},
      {"shift_jis", Bytes({0xA0, 0xFD}), std::string(kFffd) + kFffd},
      {"shift_jis", Bytes({0x82}), kFffd},
  };
  ExpectDecodes(cases);
}

// Trail bytes start at 0x41, so 81 41 is pointer 0 and B0 A1 is 47 * 190 + 96 = 9026. A space is
// below that range: the pair fails and the space is read again as itself.
TEST(DecodeTest, EucKr) {
  const DecodeCase cases[] = {
      {"euc-kr", Bytes({0xB0, 0xA1, 0x81, 0x41}), "\uAC00\uAC02"},
      {"euc-kr", Bytes({0xC9, 0xA1, 'a'}), std::string(kFffd) + "a"},  // no code point
      {"euc-kr", Bytes({0x81, ' '}), std::string(kFffd) + " "},
      {"euc-kr", Bytes({0x80, 0xFF}), std::string(kFffd) + kFffd},
      {"euc-kr", Bytes({0xB0}), kFffd},
  };
  ExpectDecodes(cases);
}

TEST(DecodeTest, Iso2022Jp) {
  const std::string fffd = kFffd;
  const DecodeCase cases[] = {
      {"iso-2022-jp", "plain\n", "plain\n"},
      {"iso-2022-jp", "\x1B$B$\"\x1B(B", "\u3042"},
      {"iso-2022-jp", "\x1B$@$\"$\"\x1B(Ba", "\u3042\u3042a"},
      {"iso-2022-jp", "\x1B(J\\~\x1B(B\\~", "\u00A5\u203E\\~"},
      {"iso-2022-jp", "\x1B(I1_\x1B(B", "\uFF71\uFF9F"},
      // Two escape sequences in a row give U+FFFD; with output between them they do not.
      {"iso-2022-jp", "\x1B(B\x1B(Ja", fffd + "a"},
      {"iso-2022-jp", "\x1B(Ba\x1B(Jb", "ab"},
      // Not an escape sequence: its bytes after the escape are read again.
      {"iso-2022-jp", "\x1B(Xa", fffd + "(Xa"},
      {"iso-2022-jp", "\x1Bx", fffd + "x"},
      {"iso-2022-jp", "\x1B(J\x1B(", fffd + "("},
      {"iso-2022-jp", "\x1B$B\x1B(", fffd + fffd},  // "(" starts a pair that is cut short
      {"iso-2022-jp", "\x1B", fffd},
      {"iso-2022-jp", "\x1B$", fffd + "$"},
      // Two-byte mode: a line feed, a cut pair, an escape inside a pair.
      {"iso-2022-jp", "\x1B$B\n", fffd},
      {"iso-2022-jp", "\x1B$B$", fffd},
      {"iso-2022-jp", "\x1B$B$\x1B(Ba", fffd + "a"},
      {"iso-2022-jp", "\x1B$B$\x7F!!", fffd + "\u3000"},
      {"iso-2022-jp", "\x1B$B\x7E\x7E", fffd},  // a pair with no code point
      {"iso-2022-jp", "\x1B(I\x60", fffd},
      {"iso-2022-jp", "a\x0E\x0F\x80", "a" + fffd + fffd + fffd},
  };
  ExpectDecodes(cases);
}

// The lead byte must not swallow the "<". For 0x81 in gb18030, "<" is neither a digit nor a valid
// trail, so AppendPair steps back and it is read again. The utf-16 labels are left out because
// there both bytes form a single unit.
TEST(DecodeTest, AsciiAfterAnyByteIsReadAsItself) {
  // Whatever byte breaks off, the markup after it survives.
  const char* labels[] = {"utf8",        "windows-1252", "gb18030", "big5",          "euc-jp",
                          "iso-2022-jp", "shift_jis",    "euc-kr",  "x-user-defined"};
  for (const char* label : labels) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string output = Decode(label, Bytes({byte, '<'}));
      // Only the end is checked, since what comes before it differs by byte and decoder: a
      // character, U+FFFD or, for the first byte "<", another "<".
      EXPECT_TRUE(output.ends_with("<")) << label << " " << byte;
    }
  }
}

TEST(DecodeTest, AnyTwoBytesGiveValidUtf8) {
  const char* labels[] = {"utf8",   "utf-16le",    "utf-16be",  "gb18030", "big5",
                          "euc-jp", "iso-2022-jp", "shift_jis", "euc-kr"};
  for (const char* label : labels) {
    auto encoding = FindEncoding(label);
    ASSERT_TRUE(encoding.has_value());
    for (int pair = 0; pair < 0x10000; ++pair) {
      // ESC $ B puts iso-2022-jp in two-byte mode, so that the pair is looked up there; in the
      // ASCII-based encodings the three bytes decode as themselves.
      std::string output = DecodeToUtf8(*encoding, Bytes({0x1B, '$', 'B', pair >> 8, pair & 0xFF}));
      // The loop header has no step: each character moves `i` by its own length, and the assertion
      // comes before that length is used.
      for (size_t i = 0; i < output.size();) {
        int length;
        ASSERT_GE(DecodeUtf8(std::string_view(output).substr(i), &length), 0)
            << label << " " << pair;
        i += static_cast<size_t>(length);
      }
    }
  }
}

// Bytes that exercise a decoder's sequences: ASCII, escape sequences of iso-2022-jp, lead
// and trail bytes of the double-byte forms, UTF-8 and UTF-16 pieces, at random.
std::string MixedBytes(std::mt19937* random, size_t length) {
  // Some pieces are whole sequences and others only their beginnings, so what is picked next may
  // complete a sequence, break it or start anew. The lone "\xE4" is cut short by a following "a",
  // for example.
  static const std::string kPieces[] = {
      "a",
      "<",
      "\x1B$B",
      "\x1B(B",
      "\x1B(J",
      "\x1B(I",
      "\x1B",
      "\x1B$",
      "\x81\x30",
      "\x81\x30\x81",
      "\x81\x30\x81\x30",
      "\x82\xA0",
      "\xA4\xA2",
      "\x8E\xB1",
      "\x8F\xA2\xAF",
      "\xC3\xA9",
      "\xE4\xB8\xAD",
      "\xF0\x9F\x98\x80",
      "\xE4",
      "\xF0\x9F",
      "\xD8\x3D\xDE\x00",
      "\xDE\x00",
      "\x00",
      "\xFF",
      "\x80",
      "\x30\x21",
      "\x7E",
  };
  // Both bounds are inclusive, hence the - 1 to stay inside the array.
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  // Whole pieces are added until `length` is reached, so the result can run up to three bytes
  // over: for 60 it has 60 to 63 bytes.
  std::string bytes;
  while (bytes.size() < length) bytes += kPieces[pick(*random)];
  return bytes;
}

// Decoding in pieces gives what decoding the whole gives, wherever the input is cut.
TEST(StreamDecoderTest, PiecesDecodeAsTheWhole) {
  const char* labels[] = {"utf8",         "utf-16le", "utf-16be",       "gb18030",    "gbk",
                          "big5",         "euc-jp",   "iso-2022-jp",    "shift_jis",  "euc-kr",
                          "windows-1252", "koi8-r",   "x-user-defined", "iso-2022-kr"};
  // A fixed seed makes the inputs repeat from run to run, so the label, cut and round in a failure
  // message lead back to the same case.
  std::mt19937 random(16);
  for (int round = 0; round < 20; ++round) {
    const std::string bytes = MixedBytes(&random, 60);
    for (const char* label : labels) {
      auto encoding = FindEncoding(label);
      ASSERT_TRUE(encoding.has_value()) << label;
      // The reference for both kinds of cutting below.
      const std::string whole = DecodeToUtf8(*encoding, bytes);
      // Two pieces cut at every place.
      for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        // A new decoder for each cut, because held bytes, the iso-2022-jp mode and the replacement
        // flag would carry over from the input before.
        StreamDecoder decoder(*encoding);
        std::string out;
        // For gb18030 81 30 | 81 30, this call decodes nothing and holds two bytes; the next joins
        // them to its own and gives U+0080. The held part goes back to the first byte of its
        // sequence, so an euc-jp sequence begun by 8F is read again from the 8F.
        decoder.Decode(std::string_view(bytes).substr(0, cut), false, &out);
        decoder.Decode(std::string_view(bytes).substr(cut), true, &out);
        ASSERT_EQ(out, whole) << label << " cut at " << cut << " round " << round;
      }
      // Small pieces, then an empty last one.
      for (size_t piece : std::initializer_list<size_t>{1, 2, 3, 7}) {
        StreamDecoder decoder(*encoding);
        std::string out;
        // With pieces of one byte, a four-byte sequence is held at one, two and three bytes before
        // it completes. substr shortens the final piece when the size does not divide the input.
        for (size_t at = 0; at < bytes.size(); at += piece) {
          decoder.Decode(std::string_view(bytes).substr(at, piece), false, &out);
        }
        // Brings no new bytes but ends the input: a sequence still held becomes U+FFFD as it does
        // in the whole, and with nothing held the output stays unchanged.
        decoder.Decode("", true, &out);
        ASSERT_EQ(out, whole) << label << " pieces of " << piece << " round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace repowatch
