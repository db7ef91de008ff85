/*
 * Runs a table of raw texts through the CDATA unwrapping, one test per row. The rows cover
 * sections beside references, sections that never end, and text that only resembles a marker.
 */
#include <gtest/gtest.h>

#include "feed/text/cdata.h"

namespace repowatch {
namespace {

struct CdataCase {
  const char* input;
  const char* want;
};

class UnwrapCdataTest : public testing::TestWithParam<CdataCase> {};

TEST_P(UnwrapCdataTest, Unwraps) { EXPECT_EQ(UnwrapCdata(GetParam().input), GetParam().want); }

// A section ends at the first full end marker. In the row with three closing brackets, content
// starts at index 9 and the marker is found at 11, so the bracket at 10 stays in the result. For
// the same reason a section can't nest.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwrapCdataTest,
    testing::Values(CdataCase{"Hello <![CDATA[World]]>", "Hello World"},
                    CdataCase{"<![CDATA[a]]>&amp;<![CDATA[b]]>", "a&b"},
                    // Section content is kept exactly, references included.
                    CdataCase{"<![CDATA[<p>&amp;</p>]]>", "<p>&amp;</p>"},
                    CdataCase{"<![CDATA[]]>x", "x"},
                    // An unterminated section is ordinary text, marker included.
                    CdataCase{"&lt;<![CDATA[x &amp;", "<<![CDATA[x &"},
                    CdataCase{"&lt;<![CDATA[x & y;", "<<![CDATA[x & y;"},
                    CdataCase{"<![CDATA[a]]>&gt;<![CDATA[b", "a><![CDATA[b"},
                    CdataCase{"a]]>&amp;", "a]]>&"},
                    // Markers next to characters they share a start with.
                    CdataCase{"[<![CDATA[x]]>", "[x"}, CdataCase{"<!<![CDATA[x]]>", "<!x"},
                    CdataCase{"<![CDATA[a]]]>", "a]"}, CdataCase{"<![CDATA[a]]]]>b", "a]]b"},
                    CdataCase{"<![CDATA[<![CDATA[x]]>]]>", "<![CDATA[x]]>"},
                    CdataCase{"<![CDATA&lt;", "<![CDATA<"}, CdataCase{"<![CDATA[a]", "<![CDATA[a]"},
                    CdataCase{"<![CDATA[]]", "<![CDATA[]]"}));

}  // namespace
}  // namespace repowatch
