/*
 * Checks the text of an element as it comes out of the real XML reader, after trimming and after
 * either CDATA unwrapping or reference decoding. Each document is a single root element whose text
 * is decoded and compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "feed/text/element_text.h"

namespace repowatch {
namespace {

// The decoder expects the reader to stand on a start tag, so the root has to be found first.
// Errors from either step come back the same way.
Result<std::string> DecodeRoot(const std::string& document) {
  XmlPullReader reader(document);
  if (Result<void> root = reader.FindRoot(); !root) return std::unexpected(root.error());
  return DecodeElementText(reader);
}

struct ElementCase {
  const char* document;
  const char* want;
};

class DecodeElementTextTest : public testing::TestWithParam<ElementCase> {};

TEST_P(DecodeElementTextTest, Decodes) {
  Result<std::string> text = DecodeRoot(GetParam().document);
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_EQ(*text, GetParam().want);
}

// References are decoded once only, so a doubly escaped ampersand keeps one level. Trimming comes
// before decoding, so a space made by a reference is not at risk.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeElementTextTest,
    testing::Values(ElementCase{"<t>\n  Tom &amp; Jerry \n</t>", "Tom & Jerry"},
                    // White space is trimmed as Unicode defines it; U+200B is not white space.
                    ElementCase{"<t>\u00A0\u3000x y\u2029\u0085 </t>", "x y"},
                    ElementCase{"<t>\u200Bx\u200B</t>", "\u200Bx\u200B"},
                    ElementCase{"<t> \u2003 </t>", ""},
                    ElementCase{"<t>AT&amp;amp;T</t>", "AT&amp;T"},
                    ElementCase{"<t>&lt;b&gt;&nbsp;x</t>", "<b>\u00A0x"},
                    ElementCase{"<t> <![CDATA[<b>x</b>]]> &amp;lt;</t>", "<b>x</b> &lt;"},
                    // Nested markup comes through as written.
                    ElementCase{"<t>a <b x='1'>b</b><!--c--></t>", "a <b x='1'>b</b><!--c-->"},
                    ElementCase{"<t/>", ""},
                    // One whole section, and sections with text or other sections beside them.
                    ElementCase{"<t>\n <![CDATA[&amp; <b>x</b>]]>\n</t>", "&amp; <b>x</b>"},
                    ElementCase{"<t><![CDATA[]]></t>", ""},
                    ElementCase{"<t><![CDATA[a]]><![CDATA[b]]></t>", "ab"},
                    ElementCase{"<t><![CDATA[a]]>&amp;</t>", "a&"},
                    ElementCase{"<t>&amp;<![CDATA[a]]></t>", "&a"}));

// The reader itself refuses a bare end marker, so the error passes through before any unwrapping,
// although the unwrapping alone would let that text through.
TEST(DecodeElementText, XmlErrorFailsTheRead) {
  Result<std::string> text = DecodeRoot("<t>a]]>b</t>");
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().message, "XML syntax error on line 1: unescaped ]]> not in CDATA section");
}

}  // namespace
}  // namespace repowatch
