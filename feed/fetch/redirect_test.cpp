#include "feed/fetch/redirect.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

Url Parsed(const std::string& text) {
  Result<Url> url = ParseUrl(text);
  EXPECT_TRUE(url.has_value()) << text;
  return url.value_or(Url{});
}

struct RedirectCase {
  std::string from;
  std::string location;
  std::string next;
  std::optional<std::string> referer;
};

TEST(FollowRedirectTest, ResolvesLocationAndSetsReferer) {
  const RedirectCase cases[] = {
      {"https://example.com/a/b", "/next?x=1", "https://example.com/next?x=1",
       "https://example.com/a/b"},
      {"https://example.com/a/b", "c", "https://example.com/a/c", "https://example.com/a/b"},
      {"http://example.com/a", "https://other.example/z", "https://other.example/z",
       "http://example.com/a"},
      // From https to http the Referer is left out.
      {"https://example.com/a", "http://example.com/b", "http://example.com/b", std::nullopt},
      // User information stays on the URL (for Authorization) but never in the Referer.
      {"https://user:pw@example.com/a", "/b", "https://user:pw@example.com/b",
       "https://example.com/a"},
  };
  for (const RedirectCase& c : cases) {
    Result<RedirectTarget> next = FollowRedirect(Parsed(c.from), c.location, 1);
    ASSERT_TRUE(next.has_value()) << c.location << ": " << next.error().message;
    EXPECT_EQ(next->url.String(), c.next) << c.location;
    EXPECT_EQ(next->referer, c.referer) << c.location;
  }
}

TEST(FollowRedirectTest, UnparsableLocationNamesTheRequestThatGotIt) {
  Result<RedirectTarget> next =
      FollowRedirect(Parsed("https://u:pw@example.com/a"), "http://[::1/x", 1);
  ASSERT_FALSE(next.has_value());
  EXPECT_EQ(next.error().message,
            "Get \"https://u:***@example.com/a\": failed to parse Location header "
            "\"http://[::1/x\": parse \"http://[::1/x\": missing ']' in host");
}

TEST(FollowRedirectTest, StopsOnceTenRequestsWereSent) {
  Url from = Parsed("http://example.com/r9");
  EXPECT_TRUE(FollowRedirect(from, "/r10", kMaxRequestsPerChain - 1).has_value());
  Result<RedirectTarget> next = FollowRedirect(from, "../r11", kMaxRequestsPerChain);
  ASSERT_FALSE(next.has_value());
  EXPECT_EQ(next.error().message, "Get \"../r11\": stopped after 10 redirects");
  // A Location that does not parse is reported first, even at the limit.
  next = FollowRedirect(from, ":bad", kMaxRequestsPerChain);
  ASSERT_FALSE(next.has_value());
  EXPECT_EQ(next.error().message,
            "Get \"http://example.com/r9\": failed to parse Location header \":bad\": "
            "parse \":bad\": missing protocol scheme");
}

}  // namespace
}  // namespace repowatch
