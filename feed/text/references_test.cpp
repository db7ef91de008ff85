/*
 * Checks the reference decoder against fixed input and output pairs, then against a slow second
 * decoder over 20000 generated texts; in between, a walk over the entity table checks its order
 * and lookup. The slow side is layered: PlainUnwrapCdata passes the text outside CDATA sections to
 * PlainDecodeReferences, which cuts it into pieces ending at ";" and hands them to
 * PlainDecodePiece. Both sides read the same kHtmlEntities table, so the generated texts compare
 * the matching rules, while the fixed cases pin actual characters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "feed/text/cdata.h"
#include "feed/text/html_entities.h"
#include "feed/text/references.h"

namespace repowatch {
namespace {

struct ReferenceCase {
  const char* input;
  const char* want;
};

class DecodeReferencesTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(DecodeReferencesTest, Decodes) {
  EXPECT_EQ(DecodeReferences(GetParam().input), GetParam().want);
}

// "&#65x;" shows digits ending at a non-digit: 65 gives "A" and "x;" is copied. "&notit;" has no
// full match, so the name is shortened to "not". "&nGt;" is five bytes of text but two code points
// of three bytes each, so the run of ten outgrows the room made for the input and makes
// AppendDecodedReferences stop and resume with more room.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeReferencesTest,
    testing::Values(
        ReferenceCase{"Tom &amp; Jerry", "Tom & Jerry"}, ReferenceCase{"plain text", "plain text"},
        // A space between "&" and the next ";" leaves the rest as written.
        ReferenceCase{"AT&T &amp; co", "AT&T &amp; co"},
        ReferenceCase{"&lt;b&gt; a & b; &lt;", "<b> a & b; &lt;"},
        // No ";" after the "&": the rest as written.
        ReferenceCase{"a &amp b", "a &amp b"}, ReferenceCase{"a&", "a&"},
        ReferenceCase{"&#8364;", "\u20AC"}, ReferenceCase{"&#x20ac;&#X20AC;", "\u20AC\u20AC"},
        ReferenceCase{"&#128;", "\u20AC"}, ReferenceCase{"&#x9F;&#x81;", "\u0178\u0081"},
        ReferenceCase{"&#0;", "\uFFFD"}, ReferenceCase{"&#xD800;", "\uFFFD"},
        ReferenceCase{"&#x110000;", "\uFFFD"},
        ReferenceCase{"&#99999999999999999999999;", "\uFFFD"}, ReferenceCase{"&#;&#x;", "&#;&#x;"},
        ReferenceCase{"&#65x;", "Ax;"},
        // Legacy names match as the longest prefix when no name with ";" matches.
        ReferenceCase{"&ampx;", "&x;"}, ReferenceCase{"&notit;", "\u00ACit;"},
        ReferenceCase{"&notin;", "\u2209"}, ReferenceCase{"&copy2024;", "\u00A92024;"},
        ReferenceCase{"&bogus; &Amp;", "&bogus; &Amp;"}, ReferenceCase{"&;", "&;"},
        // Names that stand for two code points.
        ReferenceCase{"&NotEqualTilde;&fjlig;", "\u2242\u0338fj"},
        ReferenceCase{"&nbsp;&AElig;&zwnj;", "\u00A0\u00C6\u200C"},
        // References inside one piece without their own ";" are decoded too.
        ReferenceCase{"&x&amp;", "&x&"}, ReferenceCase{"&&lt;", "&<"},
        // The common references written without ";" or cut short take the general rules:
        // legacy names decode as prefixes, other names stay as written.
        ReferenceCase{"&ltx;&gtb;&quotq;&nbspn;", "<x;>b;\"q;\u00A0n;"},
        ReferenceCase{"&aposx;&#39x;&#x27x;", "&aposx;'x;'x;"},
        ReferenceCase{"&l;&am;&quo;&#3;", "&l;&am;&quo;\u0003"},
        ReferenceCase{"&lt ;&gt;", "&lt ;&gt;"}, ReferenceCase{"&#x27", "&#x27"},
        ReferenceCase{"&#X27;&#x0027;&#039;", "'''"},
        // Plain runs longer than a few words on both sides of a reference.
        ReferenceCase{"a plain run of text well past thirty-two characters&lt;and another one "
                      "past thirty-two characters",
                      "a plain run of text well past thirty-two characters<and another one "
                      "past thirty-two characters"},
        // A name whose characters are longer than its text, many times over.
        ReferenceCase{"&nGt;&nGt;&nGt;&nGt;&nGt;&nGt;&nGt;&nGt;&nGt;&nGt;",
                      "\u226B\u20D2\u226B\u20D2\u226B\u20D2\u226B\u20D2\u226B\u20D2"
                      "\u226B\u20D2\u226B\u20D2\u226B\u20D2\u226B\u20D2\u226B\u20D2"}));

// Every reference that escaped HTML is mostly made of, in the places a text can hold it.
struct CommonReference {
  // Must end in ";", since the test cuts off the last character to get the unfinished form.
  const char* reference;
  const char* decoded;
};

class CommonReferenceTest : public testing::TestWithParam<CommonReference> {};

TEST_P(CommonReferenceTest, DecodesInEveryPosition) {
  const std::string reference = GetParam().reference;
  const std::string decoded = GetParam().decoded;
  const std::string cut = reference.substr(0, reference.size() - 1);
  EXPECT_EQ(DecodeReferences(reference), decoded);
  EXPECT_EQ(DecodeReferences("ab" + reference + "cd"), "ab" + decoded + "cd");
  // Back to back, the second reference starts at the very character where decoding resumes after
  // the first.
  EXPECT_EQ(DecodeReferences(reference + reference + "x"), decoded + decoded + "x");
  // The closing "&amp" has no ";" after it and stays as written, without undoing what was decoded
  // before it.
  EXPECT_EQ(DecodeReferences("x" + reference + "&amp"), "x" + decoded + "&amp");
  // Spaces after the last ";" stop nothing; one matters only between a "&" and the next ";".
  EXPECT_EQ(DecodeReferences("&amp;" + reference + " a b"), "&" + decoded + " a b");
  // Cut before its ";": no ";" after it at all, or a space before the next one.
  EXPECT_EQ(DecodeReferences("x&amp;" + cut), "x&" + cut);
  // The space stops decoding for the rest of the text, so even the complete "&amp;" after it is
  // kept as written.
  EXPECT_EQ(DecodeReferences(cut + " &amp;"), cut + " &amp;");
}

// These are the forms DecodeCommonReference compares directly; a form added there needs a case
// here to be tried in these positions.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonReferenceTest,
    testing::Values(CommonReference{"&lt;", "<"}, CommonReference{"&gt;", ">"},
                    CommonReference{"&amp;", "&"}, CommonReference{"&quot;", "\""},
                    CommonReference{"&apos;", "'"}, CommonReference{"&nbsp;", "\u00A0"},
                    CommonReference{"&#39;", "'"}, CommonReference{"&#34;", "\""},
                    CommonReference{"&#38;", "&"}, CommonReference{"&#60;", "<"},
                    CommonReference{"&#62;", ">"}, CommonReference{"&#x27;", "'"},
                    CommonReference{"&#X27;", "'"}));

// A view with no storage (an element read whole with nothing inside) decodes to nothing,
// without handing its null pointer on (the sanitizer build checks that).
TEST(DecodeReferencesEmpty, ViewWithoutStorage) {
  EXPECT_EQ(DecodeReferences(std::string_view()), "");
  // Starts with content to show that the call appends and leaves existing text alone.
  std::string out = "kept";
  AppendDecodedReferences(std::string_view(), &out);
  EXPECT_EQ(out, "kept");
}

TEST(HtmlEntityTable, IsSortedAndFindsEveryName) {
  for (int i = 0; i < kHtmlEntityCount; ++i) {
    const HtmlEntity& entity = kHtmlEntities[i];
    std::string_view name(kHtmlEntityNames + entity.name_offset, entity.name_length);
    if (i > 0) {
      const HtmlEntity& previous = kHtmlEntities[i - 1];
      // Strictly less, so a duplicate name fails too. The binary search in FindHtmlEntity relies
      // on this byte order, in which capitals come before small letters, as in its letter index.
      EXPECT_LT(std::string_view(kHtmlEntityNames + previous.name_offset, previous.name_length),
                name);
    }
    // Compares addresses: the lookup must return this very entry, which also exercises the letter
    // ranges that bound its search.
    EXPECT_EQ(FindHtmlEntity(name), &entity) << name;
  }
  // Lookup is exact even though "amp" is a name; trying shorter prefixes is left to
  // DecodeOneReference.
  EXPECT_EQ(FindHtmlEntity("ampx"), nullptr);
  EXPECT_EQ(FindHtmlEntity(""), nullptr);
}

// A plain decoder written straight from the rules, to compare the fast one against: names
// are matched by a walk over the whole table, longest first.
size_t LongestEntityAt(std::string_view rest, const HtmlEntity** found) {
  // Zero means no name matched, and *found is then left as the caller set it.
  size_t best = 0;
  for (int i = 0; i < kHtmlEntityCount; ++i) {
    std::string_view name(kHtmlEntityNames + kHtmlEntities[i].name_offset,
                          kHtmlEntities[i].name_length);
    // Names that need a ";" are stored with it, so one comparison covers both kinds. For "notin;"
    // both "not" and "notin;" match, and the longer one wins with 6.
    if (name.size() > best && rest.starts_with(name)) {
      best = name.size();
      *found = &kHtmlEntities[i];
    }
  }
  return best;
}

// Encodes one code point as UTF-8: 0x20AC takes the three-byte branch and gives E2 82 AC.
// Surrogates and values above 0x10FFFF are not checked here; PlainDecodePiece replaces them in
// numeric references beforehand.
void AppendCodePoint(uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string PlainDecodePiece(std::string_view piece) {
  // A separate copy of the replacements, so that a wrong entry in the decoder's own table shows up
  // as a difference.
  static const uint32_t kWindows1252[32] = {
      0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,  0x2030, 0x160,
      0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  std::string out;
  size_t i = 0;
  while (i < piece.size()) {
    if (piece[i] != '&') {
      out += piece[i++];
      continue;
    }
    std::string_view rest = piece.substr(i + 1);
    if (rest.starts_with("#")) {
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      // Indexes count from the "#", so digits start at 1, or at 2 after an "x".
      size_t j = hex ? 2 : 1;
      const size_t first_digit = j;
      uint64_t value = 0;
      bool too_big = false;
      for (; j < rest.size(); ++j) {
        const char c = rest[j];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Pinning the value keeps long digit runs from wrapping around 64 bits: the next digit
        // makes it at most 0x110000F, which is pinned again.
        if (value > 0x10FFFF) {
          too_big = true;
          value = 0x110000;
        }
      }
      // Without digits just the "&" is copied; the "#" and what follows go through the loop as
      // plain characters.
      if (j == first_digit) {
        out += piece[i++];
        continue;
      }
      if (j < rest.size() && rest[j] == ';') ++j;
      if (too_big || value == 0 || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
      if (value >= 0x80 && value <= 0x9F) value = kWindows1252[value - 0x80];
      AppendCodePoint(static_cast<uint32_t>(value), &out);
      // The extra 1 is the "&". For "&#65x;" j ends at 3, so i moves by 4 and lands on the "x".
      i += 1 + j;
      continue;
    }
    const HtmlEntity* entity = nullptr;
    const size_t length = LongestEntityAt(rest, &entity);
    // The entity pointer is still null here, so this must come before it is read.
    if (length == 0) {
      out += piece[i++];
      continue;
    }
    AppendCodePoint(entity->first, &out);
    // Zero marks a name with a single code point; "fjlig;" has two, "f" and "j".
    if (entity->second != 0) AppendCodePoint(entity->second, &out);
    i += 1 + length;
  }
  return out;
}

std::string PlainDecodeReferences(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) break;
    out += text.substr(pos, amp - pos);
    // Moved before the checks below, so that leaving the loop copies the tail from the "&" without
    // repeating the text already written.
    pos = amp;
    const size_t semicolon = text.find(';', amp + 1);
    if (semicolon == std::string_view::npos) break;
    if (text.substr(amp, semicolon - amp).find(' ') != std::string_view::npos) break;
    // The piece includes its ";" and may hold further "&" characters, as in "&x&amp;", which
    // PlainDecodePiece finds itself.
    out += PlainDecodePiece(text.substr(amp, semicolon + 1 - amp));
    pos = semicolon + 1;
  }
  out += text.substr(pos);
  return out;
}

std::string PlainUnwrapCdata(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t open = text.find("<![CDATA[", pos);
    if (open == std::string_view::npos) break;
    const size_t close = text.find("]]>", open + 9);
    // An opening marker that is never closed is ordinary text, decoded with the tail.
    if (close == std::string_view::npos) break;
    // Decoded separately from the text after the section, so a "&" here cannot pair with a ";"
    // beyond it, and a stop at a space ends with this stretch.
    out += PlainDecodeReferences(text.substr(pos, open - pos));
    out += text.substr(open + 9, close - open - 9);
    pos = close + 3;
  }
  out += PlainDecodeReferences(text.substr(pos));
  return out;
}

// Texts put together from pieces of references, markers and plain text, from a fixed seed.
TEST(DecodeReferencesDifferential, MatchesThePlainDecoder) {
  // Neighbours can join into references: "&", "not", "in" and ";" make "&notin;". "#1114112" is
  // 0x110000, one past the last code point.
  static const std::vector<std::string> kPieces = {"&",        ";",
                                                   " ",        "#",
                                                   "x",        "X",
                                                   "a",        "b",
                                                   "0",        "3",
                                                   "9",        "F",
                                                   "lt",       "gt",
                                                   "amp",      "quot",
                                                   "apos",     "nbsp",
                                                   "#39",      "#x27",
                                                   "#34",      "#128",
                                                   "#0",       "#xD800",
                                                   "#1114112", "not",
                                                   "in",       "copy",
                                                   "nGt",      "fjlig",
                                                   "AElig",    "eacute",
                                                   "\xC3\xA9", "\xE4\xB8\xAD",
                                                   "\n",       "<",
                                                   "[",        "]",
                                                   ">",        "<![CDATA[",
                                                   "]]>",      "<![CDATA",
                                                   "]]",       "&lt;",
                                                   "&amp;",    "&#39;",
                                                   "&nbsp;"};
  // The generator's sequence is fixed by the C++ standard but the distributions' results are not,
  // so another standard library may build other texts from the same seed.
  std::mt19937 random(20240501);
  std::uniform_int_distribution<size_t> piece_index(0, kPieces.size() - 1);
  // Zero pieces give an empty text, which is tried as well.
  std::uniform_int_distribution<int> piece_count(0, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = piece_count(random); n > 0; --n) text += kPieces[piece_index(random)];
    // Stops at the first difference and prints the text that caused it.
    ASSERT_EQ(DecodeReferences(text), PlainDecodeReferences(text)) << text;
    ASSERT_EQ(UnwrapCdata(text), PlainUnwrapCdata(text)) << text;
  }
}

}  // namespace
}  // namespace repowatch
