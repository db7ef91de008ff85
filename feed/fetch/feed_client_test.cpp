#include "feed/fetch/feed_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "testing/fetch_whole.h"

namespace repowatch {
namespace {

// These links fail before anything is sent, so no server is needed.
TEST(FeedClientTest, LinkFailuresBeforeSending) {
  const std::pair<std::string, std::string> cases[] = {
      {"host/owner/name/releases.atom",
       "Get \"host/owner/name/releases.atom\": unsupported protocol scheme \"\""},
      {"FTP://user:secret@example.com/x",
       "Get \"ftp://user:***@example.com/x\": unsupported protocol scheme \"ftp\""},
      {"http:///owner/name", "Get \"http:///owner/name\": http: no Host in request URL"},
      {"host/owner/name#top/releases.atom",
       "Get \"host/owner/name\": unsupported protocol scheme \"\""},
      {"http:///owner/name#top", "Get \"http:///owner/name\": http: no Host in request URL"},
      // The address is quoted: the query stands as written, quotes and backslashes escaped.
      {"http:///o?a=\"b\\c\"&\xC3\xA9",
       "Get \"http:///o?a=\\\"b\\\\c\\\"&\xC3\xA9\": http: no Host in request URL"},
      {"ftp://a\"b/x", "Get \"ftp://a\\\"b/x\": unsupported protocol scheme \"ftp\""},
      {":foo", "parse \":foo\": missing protocol scheme"},
      {"https://example.com:8x/feed#top",
       "parse \"https://example.com:8x/feed\": invalid port \":8x\" after host"},
  };
  FeedClient client{FeedClientLimits{}};
  for (const auto& [link, message] : cases) {
    Result<LoadedDocument> document = FetchWhole(client, link, "ua/1.0");
    ASSERT_FALSE(document.has_value()) << link;
    EXPECT_EQ(document.error().message, message) << link;
  }
}

TEST(FeedClientTest, StallLimitFromTheEnvironment) {
  const std::pair<const char*, long> cases[] = {
      {"3", 3}, {"0", 60}, {"-5", 60}, {"2s", 60}, {"", 60},
  };
  for (const auto& [text, seconds] : cases) {
    setenv("REPOWATCH_STALL_TIMEOUT", text, 1);
    EXPECT_EQ(LimitsFromEnvironment().stall_timeout_seconds, seconds) << text;
  }
  unsetenv("REPOWATCH_STALL_TIMEOUT");
  EXPECT_EQ(LimitsFromEnvironment().stall_timeout_seconds, 60);
  EXPECT_EQ(LimitsFromEnvironment().connect_timeout_seconds, 30);
}

// Both time limits read their variable by the same rule, each without touching the other.
TEST(FeedClientTest, TimeLimitsFromTheEnvironment) {
  const std::pair<const char*, bool> cases[] = {
      {"1", true},      {"86400", true}, {"600", true},
      {"86401", false}, {"0", false},    {" 5", true},
      {"5 ", false},    {"+5", true},    {"99999999999999999999", false},
      {"1.5", false},   {"", false},
  };
  for (const char* name : {"REPOWATCH_STALL_TIMEOUT", "REPOWATCH_TRANSFER_TIMEOUT"}) {
    const bool stall = std::string_view(name) == "REPOWATCH_STALL_TIMEOUT";
    for (const auto& [text, valid] : cases) {
      setenv(name, text, 1);
      FeedClientLimits limits = LimitsFromEnvironment();
      long expected = valid ? std::strtol(text, nullptr, 10) : (stall ? 60 : 600);
      EXPECT_EQ(stall ? limits.stall_timeout_seconds : limits.transfer_timeout_seconds, expected)
          << name << "=" << text;
      EXPECT_EQ(stall ? limits.transfer_timeout_seconds : limits.stall_timeout_seconds,
                stall ? 600 : 60)
          << name << "=" << text;
    }
    unsetenv(name);
  }
}

}  // namespace
}  // namespace repowatch
