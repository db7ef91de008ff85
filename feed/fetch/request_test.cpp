#include "feed/fetch/request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace repowatch {
namespace {

Url Parsed(const std::string& text) {
  Result<Url> url = ParseUrl(text);
  EXPECT_TRUE(url.has_value()) << text << ": " << url.error().message;
  return url.value_or(Url{});
}

struct HeadCase {
  std::string link;
  std::optional<std::string> referer;
  std::string connect_url;
  std::string target;
  std::vector<std::string> headers;
};

TEST(BuildRequestHeadTest, WritesTargetAndHeadersInWireOrder) {
  const HeadCase cases[] = {
      {"https://example.com/o/r/releases.atom",
       std::nullopt,
       "https://example.com/",
       "/o/r/releases.atom",
       {"Host: example.com", "User-Agent: ua/1.0", "Accept-Encoding: gzip"}},
      // The port named in the link goes into Host; the fragment is never sent.
      {"http://example.com:8080/a%20b/c?x=1&y#frag",
       std::nullopt,
       "http://example.com:8080/",
       "/a%20b/c?x=1&y",
       {"Host: example.com:8080", "User-Agent: ua/1.0", "Accept-Encoding: gzip"}},
      {"http://example.com",
       std::nullopt,
       "http://example.com/",
       "/",
       {"Host: example.com", "User-Agent: ua/1.0", "Accept-Encoding: gzip"}},
      {"http://example.com/p?",
       std::nullopt,
       "http://example.com/",
       "/p?",
       {"Host: example.com", "User-Agent: ua/1.0", "Accept-Encoding: gzip"}},
      // Authorization sorts before Referer; user information never reaches the connect URL.
      {"http://user:p%40ss@example.com/f",
       "http://example.com/start",
       "http://example.com/",
       "/f",
       {"Host: example.com", "User-Agent: ua/1.0", "Authorization: Basic dXNlcjpwQHNz",
        "Referer: http://example.com/start", "Accept-Encoding: gzip"}},
      {"http://user@example.com/",
       std::nullopt,
       "http://example.com/",
       "/",
       {"Host: example.com", "User-Agent: ua/1.0",
        "Authorization: Basic dXNlcjo=", "Accept-Encoding: gzip"}},
      {"https://b\xC3\xBC"
       "cher.example/feed",
       std::nullopt,
       "https://xn--bcher-kva.example/",
       "/feed",
       {"Host: xn--bcher-kva.example", "User-Agent: ua/1.0", "Accept-Encoding: gzip"}},
      {"http://[::1]:8080/x",
       "http://[::1]:8080/",
       "http://[::1]:8080/",
       "/x",
       {"Host: [::1]:8080", "User-Agent: ua/1.0", "Referer: http://[::1]:8080/",
        "Accept-Encoding: gzip"}},
  };
  for (const HeadCase& c : cases) {
    Result<RequestHead> head = BuildRequestHead(Parsed(c.link), "ua/1.0", c.referer);
    ASSERT_TRUE(head.has_value()) << c.link << ": " << head.error().message;
    EXPECT_EQ(head->connect_url, c.connect_url) << c.link;
    EXPECT_EQ(head->target, c.target) << c.link;
    EXPECT_EQ(head->headers, c.headers) << c.link;
  }
}

TEST(BuildRequestHeadTest, RefusesALineBreakInTheUserAgent) {
  Result<RequestHead> head = BuildRequestHead(Parsed("http://example.com/"), "ua\r\nX: 1", {});
  ASSERT_FALSE(head.has_value());
  EXPECT_EQ(head.error().message, "invalid header field value for \"User-Agent\"");
}

TEST(CheckRequestUrlTest, SchemeThenHost) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://example.com/", ""},
      {"HTTPS://example.com/", ""},
      {"ftp://example.com/", "unsupported protocol scheme \"ftp\""},
      {"host/owner/name/releases.atom", "unsupported protocol scheme \"\""},
      {"ftp:///x", "unsupported protocol scheme \"ftp\""},
      {"http:///path", "http: no Host in request URL"},
      {"https:opaque", "http: no Host in request URL"},
  };
  for (const auto& [link, message] : cases) {
    Result<void> ok = CheckRequestUrl(Parsed(link));
    EXPECT_EQ(ok ? "" : ok.error().message, message) << link;
  }
}

TEST(RequestErrorPrefixTest, MasksThePassword) {
  EXPECT_EQ(RequestErrorPrefix(Parsed("https://user:secret@example.com/x")),
            "Get \"https://user:***@example.com/x\": ");
  EXPECT_EQ(RequestErrorPrefix(Parsed("https://user@example.com/x")),
            "Get \"https://user@example.com/x\": ");
}

TEST(RemoveEmptyPortTest, DropsOnlyAnEmptyPort) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://example.com:/x", "example.com"},
      {"http://[::1]:/x", "[::1]"},
      {"http://example.com:80/x", "example.com:80"},
      {"http://[::1]/x", "[::1]"},
  };
  for (const auto& [link, host] : cases) {
    Url url = Parsed(link);
    RemoveEmptyPort(&url);
    EXPECT_EQ(url.host, host) << link;
  }
}

}  // namespace
}  // namespace repowatch
