#include <gtest/gtest.h>

#include <string>

#include "feed/text/text.h"

namespace repowatch {
namespace {

struct StepCase {
  const char* document;      // the first element after the root is inspected
  const char* attribute;     // its attribute to check
  const char* want;          // the value after stepping onto it
};

class StepToNextTagTest : public testing::TestWithParam<StepCase> {};

TEST_P(StepToNextTagTest, ResolvesUrlAttributes) {
  const StepCase& c = GetParam();
  XmlPullReader reader(c.document);
  ASSERT_TRUE(reader.FindRoot().has_value());
  Result<void> step = StepToNextTag(reader);
  ASSERT_TRUE(step.has_value()) << step.error().message;
  ASSERT_EQ(reader.event(), XmlEvent::kStartTag);
  std::string got = "(absent)";
  for (const XmlAttribute& attribute : reader.attributes()) {
    if (attribute.local == c.attribute) got = attribute.value;
  }
  EXPECT_EQ(got, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepToNextTagTest,
    testing::Values(
        StepCase{"<feed xml:base=\"http://example.com/dir\"><link href=\"a.html\"/></feed>",
                 "href", "http://example.com/dir/a.html"},
        StepCase{"<feed xml:base=\"http://example.com/dir/sub\"><link HREF=\"../x.html\"/></feed>",
                 "HREF", "http://example.com/dir/x.html"},
        StepCase{"<feed xml:base=\"http://example.com/\"><i src=\"s\" uri=\"u\"/></feed>",
                 "uri", "http://example.com/u"},
        StepCase{"<feed xml:base=\"http://example.com/\"><i Scheme=\"s\"/></feed>",
                 "Scheme", "http://example.com/s"},
        // An element's own xml:base applies to its attributes.
        StepCase{"<feed xml:base=\"http://a.example/\"><i xml:base=\"http://b.example/\" "
                 "href=\"x\"/></feed>",
                 "href", "http://b.example/x"},
        // Text, comments and processing instructions are passed over.
        StepCase{"<feed>text<!--c--><?pi x?><link href=\"HTTPS://example.com/x\"/></feed>",
                 "href", "https://example.com/x"},
        StepCase{"<feed><link href=\"http://example.com/a b\"/></feed>", "href",
                 "http://example.com/a%20b"},
        // Other attributes are not touched, even when they would not parse.
        StepCase{"<feed><link title=\"%zz\"/></feed>", "title", "%zz"}));

TEST(StepToNextTag, InvalidLinkFailsTheStep) {
  XmlPullReader reader("<feed><link href=\"%zz\"/></feed>");
  ASSERT_TRUE(reader.FindRoot().has_value());
  Result<void> step = StepToNextTag(reader);
  ASSERT_FALSE(step.has_value());
  EXPECT_EQ(step.error().message, "parse \"%zz\": invalid URL escape \"%zz\"");
}

TEST(StepToNextTag, GivesEndTagsAndFailsAtTheEndOfTheDocument) {
  XmlPullReader reader("<feed></feed>");
  ASSERT_TRUE(reader.FindRoot().has_value());
  ASSERT_TRUE(StepToNextTag(reader).has_value());
  EXPECT_EQ(reader.event(), XmlEvent::kEndTag);
  EXPECT_EQ(reader.local(), "feed");
  Result<void> step = StepToNextTag(reader);
  ASSERT_FALSE(step.has_value());
  EXPECT_EQ(step.error().message,
            "Failed to find NextTag before reaching the end of the document.");
}

}  // namespace
}  // namespace repowatch
