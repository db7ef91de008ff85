/*
 * Runs UnwrapSingleDiv over a table of small HTML texts and over one extremely nested text. The
 * table separates texts that yield the inner markup of their div from those that must come back
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "feed/text/single_div.h"
#include "testing/whole_forms.h"

namespace repowatch {
namespace {

struct DivCase {
  const char* input;
  // The empty string is an ordinary expectation, since "<div></div>" unwraps to "", so it cannot
  // mark an unchanged text.
  const char* want;  // nullptr: the input unchanged
};

class UnwrapSingleDivTest : public testing::TestWithParam<DivCase> {};

TEST_P(UnwrapSingleDivTest, Unwraps) {
  const DivCase& c = GetParam();
  EXPECT_EQ(UnwrapSingleDiv(c.input), c.want != nullptr ? c.want : c.input);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwrapSingleDivTest,
    testing::Values(DivCase{"<div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Hi &amp; bye</p></div>",
                            "<p>Hi &amp; bye</p>"},
                    DivCase{"<DIV class=x>a<br>b</DIV>", "a<br/>b"},
                    // Text and comments beside the div do not count and are dropped.
                    DivCase{"Intro <div>x</div>", "x"}, DivCase{"<!--c--> <div>x</div> tail", "x"},
                    DivCase{"<div></div>", ""}, DivCase{"<p>a</p><p>b</p>", nullptr},
                    DivCase{"<div>a</div><div>b</div>", nullptr},
                    DivCase{"<span><div>x</div></span>", nullptr},
                    DivCase{"<divx>y</divx>", nullptr}, DivCase{"<div>a</div><img src=x>", nullptr},
                    // Without a div the text is not re-serialised.
                    DivCase{"a &amp; <b>b", nullptr}, DivCase{"", nullptr}));

// The outer div is the only element, so its shape alone would allow unwrapping; the number of
// start tags is what keeps the text as it is.
TEST(UnwrapSingleDiv, LeavesHugeNestingUnchanged) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<div>";
  EXPECT_EQ(UnwrapSingleDiv(html), html);
}

}  // namespace
}  // namespace repowatch
