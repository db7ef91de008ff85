/*
 * Puts small XML documents through the reader, steps to a tag with StepToNextTag and reads a link
 * from it with LinkAttributeValue. The tables fix how links resolve and which errors stop a step,
 * while a randomised test compares the shortcut for links kept as written with the full parse.
 * FindRoot has to come first in each test, because a step starts from the element the reader
 * stands on.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "feed/text/attribute.h"
#include "feed/text/step.h"

namespace repowatch {
namespace {

struct StepCase {
  const char* document;   // the first element after the root is inspected
  const char* attribute;  // its attribute to check
  // An empty string covers a tag without the attribute, as in the last case, where
  // LinkAttributeValue succeeds with "" instead of failing.
  const char* want;       // the value read as a link after stepping onto it
};

class StepToNextTagTest : public testing::TestWithParam<StepCase> {};

// The attribute name is passed in the case the document uses: the step recognises link names in
// any case, but the lookup compares local names exactly, so "href" would not find HREF.
TEST_P(StepToNextTagTest, ResolvesUrlAttributes) {
  const StepCase& c = GetParam();
  XmlPullReader reader(c.document);
  ASSERT_TRUE(reader.FindRoot().has_value());
  Result<void> step = StepToNextTag(reader);
  ASSERT_TRUE(step.has_value()) << step.error().message;
  ASSERT_EQ(reader.event(), XmlEvent::kStartTag);
  Result<std::string> got = LinkAttributeValue(reader, c.attribute);
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(*got, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepToNextTagTest,
    testing::Values(
        StepCase{"<feed xml:base=\"http://example.com/dir\"><link href=\"a.html\"/></feed>", "href",
                 "http://example.com/dir/a.html"},
        StepCase{"<feed xml:base=\"http://example.com/dir/sub\"><link HREF=\"../x.html\"/></feed>",
                 "HREF", "http://example.com/dir/x.html"},
        StepCase{"<feed xml:base=\"http://example.com/\"><i src=\"s\" uri=\"u\"/></feed>", "uri",
                 "http://example.com/u"},
        StepCase{"<feed xml:base=\"http://example.com/\"><i Scheme=\"s\"/></feed>", "Scheme",
                 "http://example.com/s"},
        // An element's own xml:base applies to its attributes.
        StepCase{"<feed xml:base=\"http://a.example/\"><i xml:base=\"http://b.example/\" "
                 "href=\"x\"/></feed>",
                 "href", "http://b.example/x"},
        // Text, comments and processing instructions are passed over.
        StepCase{"<feed>text<!--c--><?pi x?><link href=\"HTTPS://example.com/x\"/></feed>", "href",
                 "https://example.com/x"},
        StepCase{"<feed><link href=\"http://example.com/a b\"/></feed>", "href",
                 "http://example.com/a%20b"},
        // Without a base, links already in normal form come back as written, others in it.
        StepCase{"<feed><link href=\"https://Example.com:8080/a%2fb;c?q=%zz&amp;r#f?x/\"/></feed>",
                 "href", "https://Example.com:8080/a%2fb;c?q=%zz&r#f?x/"},
        StepCase{"<feed><link href=\"https://h/p#\"/></feed>", "href", "https://h/p"},
        StepCase{"<feed><link href=\"https://h/\xC3\xA9\"/></feed>", "href", "https://h/%C3%A9"},
        StepCase{"<feed><link href=\"https://h/a/../b\"/></feed>", "href", "https://h/a/../b"},
        StepCase{"<feed xml:base=\"http://example.com/d/\"><link href=\"\"/></feed>", "href",
                 "http://example.com/d/"},
        StepCase{"<feed><link rel=\"x\"/></feed>", "href", ""}));

// The title would fail as a URL, but only href, src, scheme and uri are parsed. The space in href
// is accepted by the parse and becomes %20 only when the link is written back, so the raw
// attribute still holds "a b".
TEST(StepToNextTag, LeavesValuesAsWrittenAndOtherAttributesUnchecked) {
  XmlPullReader reader(
      "<feed xml:base=\"http://example.com/\"><link title=\"%zz\" href=\"a b\"/></feed>");
  ASSERT_TRUE(reader.FindRoot().has_value());
  Result<void> step = StepToNextTag(reader);
  ASSERT_TRUE(step.has_value()) << step.error().message;
  EXPECT_EQ(*FirstAttributeValue(reader, "title"), "%zz");
  EXPECT_EQ(*FirstAttributeValue(reader, "href"), "a b");
  EXPECT_EQ(*LinkAttributeValue(reader, "href"), "http://example.com/a%20b");
}

// Every link attribute of a tag is checked, whether or not anything reads it, also where
// a base is in force: the first invalid one fails the step with its parse error.
TEST(StepToNextTag, ChecksEveryLinkAttribute) {
  const struct {
    const char* document;
    const char* want;
  } cases[] = {
      {"<feed><i href=\"http://h/\" SRC=\"%zz\" uri=\"%yy\"/></feed>",
       "parse \"%zz\": invalid URL escape \"%zz\""},
      {"<feed xml:base=\"http://example.com/\"><i scheme=\"%zz\"/></feed>",
       "parse \"%zz\": invalid URL escape \"%zz\""},
  };
  for (const auto& c : cases) {
    XmlPullReader reader(c.document);
    ASSERT_TRUE(reader.FindRoot().has_value());
    Result<void> step = StepToNextTag(reader);
    ASSERT_FALSE(step.has_value()) << c.document;
    EXPECT_EQ(step.error().message, c.want) << c.document;
  }
}

// The message quotes first the reference and then the three bytes from the bad "%"; here the two
// are the same text.
TEST(StepToNextTag, InvalidLinkFailsTheStep) {
  XmlPullReader reader("<feed><link href=\"%zz\"/></feed>");
  ASSERT_TRUE(reader.FindRoot().has_value());
  Result<void> step = StepToNextTag(reader);
  ASSERT_FALSE(step.has_value());
  EXPECT_EQ(step.error().message, "parse \"%zz\": invalid URL escape \"%zz\"");
}

// Writes `text` as an attribute value that reads back as exactly `text`.
std::string AttributeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      // XML turns a literal tab in an attribute value into a space, while a character reference
      // keeps it; without this the value read back would differ from the one generated.
      case '\t': out += "&#9;"; break;
      default: out += c;
    }
  }
  return out;
}

// Links of every shape, stepped onto with no base and read, give what the full parse and
// write-back give (or its error): values kept as written must be exactly those it leaves
// unchanged.
TEST(StepToNextTag, LinksWithoutBaseMatchTheFullParse) {
  const std::vector<std::string> schemes = {
      "http://", "https://", "HTTP://", "hTtp://", "a+b.c-d://", "h://",    "",
      "//",      "x:",       "1a://",   "http:/",  "http:",      "http:///"};
  const std::vector<std::string> hosts = {
      "example.com", "EXAMPLE.com", "",    "h:80", "h:",        "h:8x", "u@h",
      "u:p@h",       "[::1]",       "a_b", "h%41", "h\xC3\xA9", "h:1:2"};
  // "/" is listed three times to make paths with several segments more frequent.
  const std::vector<std::string> pieces = {
      "/", "/", "/", "?",  "#", "%", "%2f", "%2F", "%zz",  "%4",       "a",  "Z",
      "0", "-", ".", "..", "_", "~", "!",   "$",   "&",    "'",        "(",  ")",
      "*", "+", ",", ";",  "=", ":", "@",   "[",   "]",    " ",        "\"", "<",
      ">", "^", "`", "{",  "|", "}", "\\",  "\t",  "\x7F", "\xC3\xA9", "//"};
  // The fixed seed lets a failing value come up again when the same build is rerun.
  std::mt19937 random(20240115);
  for (int round = 0; round < 20000; ++round) {
    std::string value = schemes[random() % schemes.size()] + hosts[random() % hosts.size()];
    // Zero to nine pieces, so a bare scheme and host is tried too.
    const int length = static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) value += pieces[random() % pieces.size()];
    // The same value goes into title, which is not checked as a link, and into href, which is.
    const std::string document =
        "<r><i title=\"" + AttributeText(value) + "\" href=\"" + AttributeText(value) + "\"/></r>";
    XmlPullReader reader(document);
    Result<void> root = reader.FindRoot();
    ASSERT_TRUE(root.has_value()) << value << ": " << root.error().message;
    Result<void> step = StepToNextTag(reader);
    // With a null base this is the plain full parse, so it serves as the reference for both the
    // step and the value read.
    Result<Url> want = ResolveAgainstBase(nullptr, value);
    if (!want.has_value()) {
      // A value the shortcut wrongly took as certain to parse would let the step succeed here. The
      // failed step leaves no link to read, hence the continue.
      ASSERT_FALSE(step.has_value()) << value;
      EXPECT_EQ(step.error().message, want.error().message) << value;
      continue;
    }
    ASSERT_TRUE(step.has_value()) << value << ": " << step.error().message;
    ASSERT_EQ(reader.attributes().size(), 2u) << value;
    // Shows that the escaping and the reader returned the generated text exactly; otherwise the
    // comparison below would be about another value.
    ASSERT_EQ(reader.attributes()[0].value, value);
    ASSERT_EQ(reader.attributes()[1].value, value);
    Result<std::string> link = LinkAttributeValue(reader, "href");
    ASSERT_TRUE(link.has_value()) << value << ": " << link.error().message;
    // Values outside the written form take the full parse on both sides, so this comparison mainly
    // tests those returned as they stand.
    EXPECT_EQ(*link, want->String()) << value;
  }
}

// An end tag is a successful step, so a caller has to look at the event to tell it from a start
// tag. Only the step after the root's end tag meets the end of the document and fails.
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
