/*
 * Builds a document around a content element, steps to it and checks what DecodeTextConstruct
 * makes of its inner markup. One table covers the choice of decoding by type and mode without a
 * base, the other the links rewritten when xml:base is set. Separate tests cover a base inherited
 * from outer elements and an error in the XML itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "feed/text/step.h"
#include "feed/text/text_construct.h"

namespace repowatch {
namespace {

// Reads `document` up to its first "content" start tag and decodes that construct.
Result<std::string> DecodeContent(const std::string& document) {
  XmlPullReader reader(document);
  if (Result<void> root = reader.FindRoot(); !root) return std::unexpected(root.error());
  // The test comes before the step, so a root named content would be decoded too, and an end tag
  // of that name does not stop the loop. A document without such an element ends it through the
  // error StepToNextTag gives at the end.
  while (reader.event() != XmlEvent::kStartTag || reader.local() != "content") {
    if (Result<void> step = StepToNextTag(reader); !step) return std::unexpected(step.error());
  }
  return DecodeTextConstruct(reader);
}

struct ConstructCase {
  const char* attributes;  // of the content element
  const char* inner;       // its inner markup
  // Compared as a C string, so an expected result cannot contain a zero byte, even for decoded
  // binary data.
  const char* want;
};

class DecodeTextConstructTest : public testing::TestWithParam<ConstructCase> {};

TEST_P(DecodeTextConstructTest, DecodesByType) {
  const ConstructCase& c = GetParam();
  // The attributes are pasted in as written. The root declares the prefix "a" so that a case can
  // give a second type attribute in another namespace.
  std::string document = std::string("<feed xmlns:a=\"urn:a\"><content ") + c.attributes + ">" +
                         c.inner + "</content></feed>";
  Result<std::string> text = DecodeContent(document);
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_EQ(*text, c.want);
}

// The type is lower-cased and text is decided before Base64, so TEXT/Plain with mode base64 only
// has its reference decoded: "SGk=&amp;" gives "SGk=&". With no type, the mode rules out plain
// text and "SGk=" becomes "Hi". Data that is not Base64 is kept. References in html are decoded
// once, so "&amp;amp;" ends as "&amp;", whereas xhtml keeps them because its markup is already the
// HTML.
INSTANTIATE_TEST_SUITE_P(
    NoBase, DecodeTextConstructTest,
    testing::Values(
        ConstructCase{"type=\"text\"", "Tom &amp; Jerry", "Tom & Jerry"},
        ConstructCase{"", "Tom &amp; Jerry", "Tom & Jerry"},
        ConstructCase{"type=\"html\"", "&lt;p&gt;Hi&lt;/p&gt;", "<p>Hi</p>"},
        ConstructCase{"type=\"html\"", "<![CDATA[<p>Hi</p>]]>", "<p>Hi</p>"},
        ConstructCase{"type=\"xhtml\"",
                      "<div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Hi &amp; bye</p></div>",
                      "<p>Hi &amp; bye</p>"},
        ConstructCase{"type=\"xhtml\"", "Intro <div>x</div>", "x"},
        ConstructCase{"type=\"xhtml\"", "<p>a</p><p>b</p>", "<p>a</p><p>b</p>"},
        ConstructCase{"type=\"text/html\"", "&lt;b&gt;", "<b>"},
        ConstructCase{"type=\"image/png\"", "iVBORw0KGgo=", "\x89PNG\r\n\x1a\n"},
        ConstructCase{"type=\"image/png\"", "not Base64", "not Base64"},
        ConstructCase{"mode=\"base64\"", "SGk=", "Hi"},
        ConstructCase{"type=\"TEXT/Plain\" mode=\"base64\"", "SGk=&amp;", "SGk=&"},
        // The div is looked for before references are decoded; escaped markup stays.
        ConstructCase{"type=\"HTML\"", "&lt;div&gt;&lt;b&gt;x&lt;/b&gt;&lt;/div&gt;",
                      "<div><b>x</b></div>"},
        // Without a base, html is never re-serialised.
        ConstructCase{"type=\"html\"", "&lt;P CLASS=x&gt;a&lt;br&gt;", "<P CLASS=x>a<br>"},
        ConstructCase{"type=\"text\"", "\n  a &amp; b \xC2\xA0\n", "a & b"},
        // A div that is the only element is unwrapped, then its escaped text decoded.
        ConstructCase{"type=\"html\"", "<div>&lt;b&gt; &amp;amp;</div>", "<b> &amp;"},
        ConstructCase{"type=\"text\"", " a <![CDATA[<b>]]> &amp; ", "a <b> &"},
        // The last type attribute counts, whatever its namespace.
        ConstructCase{"type=\"html\" a:type=\"image/png\"", "SGk=", "Hi"}));

// Resolving links re-serialises the HTML, which shows even where a link cannot be resolved:
// href='%zz' keeps its value but comes back in double quotes. The text construct keeps its single
// quotes because it never goes through that step. For xhtml the div is removed first, then the
// image link is resolved and its space written as %20.
INSTANTIATE_TEST_SUITE_P(
    WithBase, DecodeTextConstructTest,
    testing::Values(ConstructCase{"xml:base=\"http://example.com/dir\" type=\"html\"",
                                  "&lt;a href=\"x\"&gt;l&lt;/a&gt;",
                                  "<a href=\"http://example.com/dir/x\">l</a>"},
                    ConstructCase{
                        "xml:base=\"http://example.com/\" type=\"xhtml\"",
                        "<div xmlns=\"http://www.w3.org/1999/xhtml\"><img src=\"a b.png\"/></div>",
                        "<img src=\"http://example.com/a%20b.png\"/>"},
                    ConstructCase{"xml:base=\"http://example.com/\" type=\"html\"",
                                  "<![CDATA[<a href='%zz'>x</a>]]>", "<a href=\"%zz\">x</a>"},
                    // CDATA in a construct that is not HTML is only unwrapped.
                    ConstructCase{"xml:base=\"http://example.com/\" type=\"text\"",
                                  "<![CDATA[<a href='y'>x</a>]]>", "<a href='y'>x</a>"}));

TEST(DecodeTextConstruct, BaseOfTheEnclosingElementApplies) {
  Result<std::string> text = DecodeContent(
      "<feed xml:base=\"http://example.com/a/\"><entry xml:base=\"b/\">"
      "<content type=\"html\">&lt;a href=\"c\"&gt;x&lt;/a&gt;</content></entry></feed>");
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_EQ(*text, "<a href=\"http://example.com/a/b/c\">x</a>");
}

// XML forbids a literal "]]>" in character data. The reader's message must come through unchanged,
// with no partial text returned.
TEST(DecodeTextConstruct, XmlErrorFailsTheRead) {
  Result<std::string> text = DecodeContent("<feed><content>a]]>b</content></feed>");
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().message, "XML syntax error on line 1: unescaped ]]> not in CDATA section");
}

}  // namespace
}  // namespace repowatch
