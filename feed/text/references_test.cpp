#include <gtest/gtest.h>

#include <string>

#include "feed/text/html_entities.h"
#include "feed/text/text.h"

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

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeReferencesTest,
    testing::Values(
        ReferenceCase{"Tom &amp; Jerry", "Tom & Jerry"},
        ReferenceCase{"plain text", "plain text"},
        // A space between "&" and the next ";" leaves the rest as written.
        ReferenceCase{"AT&T &amp; co", "AT&T &amp; co"},
        ReferenceCase{"&lt;b&gt; a & b; &lt;", "<b> a & b; &lt;"},
        // No ";" after the "&": the rest as written.
        ReferenceCase{"a &amp b", "a &amp b"},
        ReferenceCase{"a&", "a&"},
        ReferenceCase{"&#8364;", "\u20AC"},
        ReferenceCase{"&#x20ac;&#X20AC;", "\u20AC\u20AC"},
        ReferenceCase{"&#128;", "\u20AC"},
        ReferenceCase{"&#x9F;&#x81;", "\u0178\u0081"},
        ReferenceCase{"&#0;", "\uFFFD"},
        ReferenceCase{"&#xD800;", "\uFFFD"},
        ReferenceCase{"&#x110000;", "\uFFFD"},
        ReferenceCase{"&#99999999999999999999999;", "\uFFFD"},
        ReferenceCase{"&#;&#x;", "&#;&#x;"},
        ReferenceCase{"&#65x;", "Ax;"},
        // Legacy names match as the longest prefix when no name with ";" matches.
        ReferenceCase{"&ampx;", "&x;"},
        ReferenceCase{"&notit;", "\u00ACit;"},
        ReferenceCase{"&notin;", "\u2209"},
        ReferenceCase{"&copy2024;", "\u00A92024;"},
        ReferenceCase{"&bogus; &Amp;", "&bogus; &Amp;"},
        ReferenceCase{"&;", "&;"},
        // Names that stand for two code points.
        ReferenceCase{"&NotEqualTilde;&fjlig;", "\u2242\u0338fj"},
        ReferenceCase{"&nbsp;&AElig;&zwnj;", "\u00A0\u00C6\u200C"},
        // References inside one piece without their own ";" are decoded too.
        ReferenceCase{"&x&amp;", "&x&"},
        ReferenceCase{"&&lt;", "&<"}));

TEST(HtmlEntityTable, IsSortedAndFindsEveryName) {
  for (int i = 0; i < kHtmlEntityCount; ++i) {
    const HtmlEntity& entity = kHtmlEntities[i];
    std::string_view name(kHtmlEntityNames + entity.name_offset, entity.name_length);
    if (i > 0) {
      const HtmlEntity& previous = kHtmlEntities[i - 1];
      EXPECT_LT(std::string_view(kHtmlEntityNames + previous.name_offset,
                                 previous.name_length),
                name);
    }
    EXPECT_EQ(FindHtmlEntity(name), &entity) << name;
  }
  EXPECT_EQ(FindHtmlEntity("ampx"), nullptr);
  EXPECT_EQ(FindHtmlEntity(""), nullptr);
}

}  // namespace
}  // namespace repowatch
