#include "feed/xml/encoding/encoding.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(FindEncodingTest, Placeholder) { EXPECT_TRUE(FindEncoding("utf8").has_value()); }

}  // namespace
}  // namespace repowatch
