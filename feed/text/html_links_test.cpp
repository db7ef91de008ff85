/*
 * Checks ResolveHtmlLinks by comparing whole output strings, so both the rewritten links and the
 * markup around them are pinned down. A table of base, input and expected output drives one
 * parameterised test, which parses the base and passes it on. Two further tests take the paths
 * where the input must come back byte for byte: no base, and too many start tags to parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "feed/text/html_links.h"

namespace repowatch {
namespace {

struct LinksCase {
  const char* base;
  const char* input;
  const char* want;
};

class ResolveHtmlLinksTest : public testing::TestWithParam<LinksCase> {};

TEST_P(ResolveHtmlLinksTest, Resolves) {
  const LinksCase& c = GetParam();
  Result<Url> base = ParseUrl(c.base);
  // Stops before the dereference below, which needs a base that parsed.
  ASSERT_TRUE(base.has_value()) << c.base;
  EXPECT_EQ(ResolveHtmlLinks(&*base, c.input), c.want);
}

// In the "../x.html" case the reference climbs from /dir/sub/ to /dir/. An empty input still
// parses to html, head and body, and stripping both wrappers leaves the empty string again.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveHtmlLinksTest,
    testing::Values(
        // The base path counts as a directory.
        LinksCase{"http://example.com/dir", "<a href=\"a.html\">x</a>",
                  "<a href=\"http://example.com/dir/a.html\">x</a>"},
        LinksCase{"http://example.com/dir/", "<a href=\"a.html\">x</a>",
                  "<a href=\"http://example.com/dir/a.html\">x</a>"},
        LinksCase{"http://example.com/dir/sub", "<a href=\"../x.html\">x</a>",
                  "<a href=\"http://example.com/dir/x.html\">x</a>"},
        // Only the first URL attribute of an element is looked at.
        LinksCase{"http://example.com/", "<object data=\"d\" codebase=\"c\"></object>",
                  "<object data=\"http://example.com/d\" codebase=\"c\"></object>"},
        LinksCase{"http://example.com/", "<a href=\"%zz\" src=\"s\">x</a>",
                  "<a href=\"%zz\" src=\"s\">x</a>"},
        LinksCase{"http://example.com/", "<img title=t src=\"a b.png\">",
                  "<img title=\"t\" src=\"http://example.com/a%20b.png\"/>"},
        LinksCase{"http://example.com/", "<a HREF=\"HTTPS://example.com/x\">x</a>",
                  "<a href=\"https://example.com/x\">x</a>"},
        LinksCase{"http://example.com/", "<blockquote cite=q><form action=f><video poster=p>",
                  "<blockquote cite=\"http://example.com/q\"><form action=\"http://example.com/f\">"
                  "<video poster=\"http://example.com/p\"></video></form></blockquote>"},
        LinksCase{"http://example.com/", "<svg><a xlink:href=\"y\"></a></svg>",
                  "<svg><a xlink:href=\"http://example.com/y\"></a></svg>"},
        // The body's wrapper is removed; a document with a head keeps its start.
        LinksCase{"http://example.com/", "<title>t</title>x &amp; y",
                  "<html><head><title>t</title></head><body>x &amp; y"},
        LinksCase{"http://example.com/", "", ""}));

TEST(ResolveHtmlLinks, WithoutBaseReturnsTheTextAsItStands) {
  // Serialising would lower-case the names, change the quotes and close the br, so equality shows
  // that the text was passed through.
  const char* html = "<A HREF='x'>a &amp; b<br></a>";
  EXPECT_EQ(ResolveHtmlLinks(nullptr, html), html);
}

TEST(ResolveHtmlLinks, LeavesHugeNestingUnchanged) {
  Result<Url> base = ParseUrl("http://example.com/");
  ASSERT_TRUE(base.has_value());
  std::string html;
  // Each round adds two start tags, 200000 in all against a bound of 5000, so Parse refuses the
  // text before gumbo sees it.
  for (int i = 0; i < 100000; ++i) html += "<div><a href=x>";
  EXPECT_EQ(ResolveHtmlLinks(&*base, html), html);
}

}  // namespace
}  // namespace repowatch
