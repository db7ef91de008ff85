#include "feed/url/url.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(ParseUrlTest, SplitsParts) {
  auto url = ParseUrl("HTTPS://user:pw@example.com:8080/a/b?x=1#frag");
  ASSERT_TRUE(url.has_value()) << url.error().message;
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->user, "user");
  EXPECT_EQ(url->password, "pw");
  EXPECT_EQ(url->host, "example.com:8080");
  EXPECT_EQ(url->path, "/a/b");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "frag");
  EXPECT_EQ(url->String(), "https://user:pw@example.com:8080/a/b?x=1#frag");
}

}  // namespace
}  // namespace repowatch
