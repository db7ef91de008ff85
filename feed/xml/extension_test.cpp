/*
 * Checks the prefix lookup and the extension test against a real pull reader fed with small
 * documents. The parameterised cases each stop at one element and compare its prefix and its
 * extension answer with the expected ones. The last test walks a whole document and compares the
 * reader's kept answer with a fresh one at each element named "e", while declarations come and go.
 */
#include "feed/xml/extension.h"

#include <gtest/gtest.h>

#include <ostream>

#include "testing/whole_forms.h"

namespace repowatch {
namespace {

// Names a parameterised case by its `name` field.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param_info) {
  return param_info.param.name;
}

// The prefix is the one found for the untrimmed namespace, whereas the extension flag comes from
// the trimmed one, so the two can seem to disagree in the padded case.
struct PrefixCase {
  const char* name;
  std::string document;  // the element tested is the last start tag
  std::string prefix;
  bool extension;
};
// GoogleTest calls this to show a parameter, so a failure prints the case name and not the raw
// bytes of the struct.
void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class PrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(PrefixTest, PrefixAndExtension) {
  // The case documents leave their elements open; the loop below stops at the wanted start tag,
  // before the missing end tags can matter.
  XmlPullReader reader(GetParam().document);
  for (;;) {
    auto event = reader.NextToken();
    ASSERT_TRUE(event) << event.error().message;
    // The root's start tag is at depth 1, so depth 2 is its first child.
    if (*event == XmlEvent::kStartTag && reader.depth() == 2) break;
    // A document without a child element fails here instead of being read past its end.
    ASSERT_NE(*event, XmlEvent::kEndDocument);
  }
  EXPECT_EQ(PrefixForNamespace(reader, reader.space()), GetParam().prefix);
  EXPECT_EQ(PrefixViewForNamespace(reader, reader.space()), GetParam().prefix);
  EXPECT_EQ(IsExtensionElement(reader), GetParam().extension);
}

// In the padded case the lookup returns the padded name itself, not "c", yet the extension test
// trims it, finds the content module's row and answers false.
INSTANTIATE_TEST_SUITE_P(
    Extension, PrefixTest,
    testing::Values(
        PrefixCase{"no_namespace", "<rss><title>", "", false},
        PrefixCase{"canonical_before_declared",
                   "<rss xmlns:x='http://purl.org/dc/elements/1.1/'><x:creator>", "dc", true},
        PrefixCase{"undeclared_prefix_stands_for_itself", "<rss><foo:bar>", "foo", true},
        PrefixCase{"undeclared_rss_prefix", "<r><rss:title>", "rss", false},
        PrefixCase{"undeclared_content_prefix", "<r><content:encoded>", "content", false},
        PrefixCase{"content_module_under_any_prefix",
                   "<rss xmlns:zz='http://purl.org/rss/1.0/modules/content/'><zz:encoded>",
                   "content", false},
        PrefixCase{"rdf_namespace",
                   "<r xmlns:r='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><r:li>", "rdf", false},
        PrefixCase{"atom_bound_to_a_prefix",
                   "<a:feed xmlns:a='http://www.w3.org/2005/Atom'><a:entry>", "a", true},
        PrefixCase{"atom_link_inside_rss",
                   "<rss xmlns:atom='http://www.w3.org/2005/Atom'><atom:link>", "atom", true},
        PrefixCase{"default_namespace_binds_empty_prefix",
                   "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                   "xmlns='http://purl.org/rss/1.0/'><item>",
                   "", false},
        PrefixCase{"declared_prefix_lower_cased", "<r xmlns:MyExt='urn:x'><MyExt:a>", "myext",
                   true},
        PrefixCase{"padded_namespace_trimmed_for_the_test",
                   "<r xmlns:c=' http://purl.org/rss/1.0/modules/content/ '><c:encoded>",
                   " http://purl.org/rss/1.0/modules/content/ ", false},
        PrefixCase{"media_without_slash", "<r xmlns:m='http://search.yahoo.com/mrss'><m:x>",
                   "media", true},
        PrefixCase{"media_with_slash", "<r xmlns:m='http://search.yahoo.com/mrss/'><m:x>", "media",
                   true},
        PrefixCase{"itunes", "<r xmlns:i='http://www.itunes.com/dtds/podcast-1.0.dtd'><i:x>",
                   "itunes", true},
        PrefixCase{"xml_prefix", "<r><xml:x>", "xml", true}),
    CaseName<PrefixCase>);

// The answer kept for a namespace follows the scope table: a declaration that maps the same
// namespace to another prefix changes it, and so does the end of that declaration's scope.
TEST(Extension, KeptAnswerFollowsTheScopeTable) {
  // Inside b, "urn:x" maps to "rss", so both rss:e and a:e stop being extensions there: the
  // namespace's latest prefix counts, not the one written in the tag. After b closes, "a" applies
  // again.
  XmlPullReader reader(
      "<r xmlns:a='urn:x' xmlns:c='urn:y'><a:e/><a:e/><c:e/>"
      "<b xmlns:rss='urn:x'><rss:e/><a:e/></b><a:e/><c:e/></r>");
  std::string answers;
  for (;;) {
    auto event = reader.NextToken();
    ASSERT_TRUE(event) << event.error().message;
    if (*event == XmlEvent::kEndDocument) break;
    if (*event != XmlEvent::kStartTag || reader.local() != "e") continue;
    const bool found_afresh = IsExtensionNamespace(reader, reader.space());
    // The number of answers so far is the index of the "e" element that failed.
    EXPECT_EQ(IsExtensionElement(reader), found_afresh) << answers.size();
    answers += found_afresh ? 'x' : '-';
  }
  // The fixed string catches the case where the kept and the fresh answer agree but are both
  // wrong.
  EXPECT_EQ(answers, "xxx--xx");
}

}  // namespace
}  // namespace repowatch
