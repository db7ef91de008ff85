#include "feed/url/url.h"

#include <gtest/gtest.h>

#include <string>

namespace repowatch {
namespace {

TEST(ParseUrlTest, SplitsParts) {
  auto url = ParseUrl("HTTPS://user:pw@example.com:8080/a/b?x=1#frag");
  ASSERT_TRUE(url.has_value()) << url.error().message;
  EXPECT_EQ(url->scheme, "https");
  EXPECT_TRUE(url->has_user);
  EXPECT_EQ(url->user, "user");
  EXPECT_TRUE(url->has_password);
  EXPECT_EQ(url->password, "pw");
  EXPECT_TRUE(url->has_authority);
  EXPECT_EQ(url->host, "example.com:8080");
  EXPECT_EQ(url->path, "/a/b");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "frag");
  EXPECT_EQ(url->String(), "https://user:pw@example.com:8080/a/b?x=1#frag");
}

struct FailureCase {
  std::string input;
  std::string message;
};

TEST(ParseUrlTest, FailuresGiveFullMessage) {
  const FailureCase cases[] = {
      {":foo", R"(parse ":foo": missing protocol scheme)"},
      {"1a:b/c", R"(parse "1a:b/c": first path segment in URL cannot contain colon)"},
      {"a_b:c", R"(parse "a_b:c": first path segment in URL cannot contain colon)"},
      {"+a:b/c", R"(parse "+a:b/c": first path segment in URL cannot contain colon)"},
      {"http://a b.com/", R"(parse "http://a b.com/": invalid character " " in host name)"},
      {"http://a{b/", R"(parse "http://a{b/": invalid character "{" in host name)"},
      {"http://[::1/x", R"(parse "http://[::1/x": missing ']' in host)"},
      {"http://host:8x/", R"(parse "http://host:8x/": invalid port ":8x" after host)"},
      {"http://[::1]x/", R"(parse "http://[::1]x/": invalid port "x" after host)"},
      {"http://[::1]:a/", R"(parse "http://[::1]:a/": invalid port ":a" after host)"},
      {"http://a\x01z/", R"(parse "http://a\x01z/": invalid control character in URL)"},
      {"/a\x7f", R"(parse "/a\x7f": invalid control character in URL)"},
      {"/a\nb", R"(parse "/a\nb": invalid control character in URL)"},
      {"http://us er@host/", R"(parse "http://us er@host/": invalid userinfo)"},
      {"http://us\"er@host/", R"(parse "http://us\"er@host/": invalid userinfo)"},
      // Escapes in the path.
      {"%zz", R"(parse "%zz": invalid URL escape "%zz")"},
      {"/a%zzz", R"(parse "/a%zzz": invalid URL escape "%zz")"},
      {"/a%2", R"(parse "/a%2": invalid URL escape "%2")"},
      {"/a%", R"(parse "/a%": invalid URL escape "%")"},
      {"/a%g1", R"(parse "/a%g1": invalid URL escape "%g1")"},
      // Escapes in the host: only for bytes above ASCII.
      {"http://%41.com/", R"(parse "http://%41.com/": invalid URL escape "%41")"},
      {"http://a%zz.com/", R"(parse "http://a%zz.com/": invalid URL escape "%zz")"},
      {"http://a%25b/", R"(parse "http://a%25b/": invalid URL escape "%25")"},
      {"http://[fe80::1%25e%2Fn]/",
       R"(parse "http://[fe80::1%25e%2Fn]/": invalid URL escape "%2F")"},
      // Escapes in the user information.
      {"http://u%zz@host/", R"(parse "http://u%zz@host/": invalid URL escape "%zz")"},
      {"http://u:p%4@host/", R"(parse "http://u:p%4@host/": invalid URL escape "%4")"},
      // The fragment is not part of the quoted input, unless the fragment itself is bad.
      {"http://a b/#frag", R"(parse "http://a b/": invalid character " " in host name)"},
      {"/a#b%zz", R"(parse "/a#b%zz": invalid URL escape "%zz")"},
      {"/a#b%", R"(parse "/a#b%": invalid URL escape "%")"},
  };
  for (const auto& c : cases) {
    auto url = ParseUrl(c.input);
    ASSERT_FALSE(url.has_value()) << c.input;
    EXPECT_EQ(url.error().message, c.message) << c.input;
  }
}

struct ParseCase {
  std::string input;
  std::string path;     // decoded
  std::string written;  // String()
};

TEST(ParseUrlTest, PathEscapesKeptOrReencoded) {
  const ParseCase cases[] = {
      {"http://a/b%20c", "/b c", "http://a/b%20c"},
      {"http://a/a b", "/a b", "http://a/a%20b"},
      {"http://a/%7Efoo", "/~foo", "http://a/%7Efoo"},        // valid: kept as written
      {"http://a/%7efoo", "/~foo", "http://a/%7efoo"},        // lower-case hex kept too
      {"http://a/\xC3\xBC", "/\xC3\xBC", "http://a/%C3%BC"},  // non-ASCII byte by byte
      {"http://a/%C3%BC", "/\xC3\xBC", "http://a/%C3%BC"},
      {"http://a/x%2Fy", "/x/y", "http://a/x%2Fy"},
      {"http://a/[x]:@!$&'()*+,;=", "/[x]:@!$&'()*+,;=", "http://a/[x]:@!$&'()*+,;="},
      {"http://a/%5B{x}", "/[{x}", "http://a/%5B%7Bx%7D"},  // "{" invalid: all re-encoded
      {"http://a/b%3Fc", "/b?c", "http://a/b%3Fc"},
      {"/a b/c", "/a b/c", "/a%20b/c"},
      {"a/b:c", "a/b:c", "a/b:c"},
  };
  for (const auto& c : cases) {
    auto url = ParseUrl(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message;
    EXPECT_EQ(url->path, c.path) << c.input;
    EXPECT_EQ(url->String(), c.written) << c.input;
  }
}

struct FragmentCase {
  std::string input;
  std::string fragment;
  std::string written;
};

TEST(ParseUrlTest, FragmentEscapesKeptOrReencoded) {
  const FragmentCase cases[] = {
      {"http://a/p#", "", "http://a/p"},
      {"http://a/p#a%20b", "a b", "http://a/p#a%20b"},
      {"http://a/p#a b", "a b", "http://a/p#a%20b"},
      {"http://a/p#x?y!(*)/", "x?y!(*)/", "http://a/p#x?y!(*)/"},
      {"http://a/p#%7E", "~", "http://a/p#%7E"},
      {"http://a/p#\xC3\xA9", "\xC3\xA9", "http://a/p#%C3%A9"},
      {"http://a/p#b#c", "b#c", "http://a/p#b%23c"},
  };
  for (const auto& c : cases) {
    auto url = ParseUrl(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message;
    EXPECT_EQ(url->fragment, c.fragment) << c.input;
    EXPECT_EQ(url->String(), c.written) << c.input;
  }
}

TEST(ParseUrlTest, QueryKeptAsWritten) {
  struct QueryCase {
    std::string input;
    bool force_query;
    std::string query;
    std::string written;
  };
  const QueryCase cases[] = {
      {"http://a/p?", true, "", "http://a/p?"},
      {"http://a/p?x=1", false, "x=1", "http://a/p?x=1"},
      {"http://a/p?q?", false, "q?", "http://a/p?q?"},
      {"http://a/p?%zz b", false, "%zz b", "http://a/p?%zz b"},
      {"http://a/p?#f", true, "", "http://a/p?#f"},
      {"?x", false, "x", "?x"},
  };
  for (const auto& c : cases) {
    auto url = ParseUrl(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message;
    EXPECT_EQ(url->force_query, c.force_query) << c.input;
    EXPECT_EQ(url->query, c.query) << c.input;
    EXPECT_EQ(url->String(), c.written) << c.input;
  }
}

TEST(ParseUrlTest, HostsAndUserInformation) {
  struct HostCase {
    std::string input;
    std::string user;
    std::string password;
    std::string host;
    std::string written;
  };
  const HostCase cases[] = {
      {"http://b%C3%BCcher.de/", "", "",
       "b\xC3\xBC"
       "cher.de",
       "http://b%C3%BCcher.de/"},
      {"http://b\xC3\xBC"
       "cher.de/",
       "", "",
       "b\xC3\xBC"
       "cher.de",
       "http://b%C3%BCcher.de/"},
      {"http://[fe80::1%25en0]:8080/", "", "", "[fe80::1%en0]:8080",
       "http://[fe80::1%25en0]:8080/"},
      {"http://[::1]:/", "", "", "[::1]:", "http://[::1]:/"},
      {"http://u%40x:p%3Aw@h/", "u@x", "p:w", "h", "http://u%40x:p%3Aw@h/"},
      {"http://a@b@h/", "a@b", "", "h", "http://a%40b@h/"},
      {"http://u:p:q@h/", "u", "p:q", "h", "http://u:p%3Aq@h/"},
      {"http://u:@h/", "u", "", "h", "http://u:@h/"},
      {"http://!$&'()*+,;=@h/", "!$&'()*+,;=", "", "h", "http://%21$&%27%28%29%2A+,;=@h/"},
  };
  for (const auto& c : cases) {
    auto url = ParseUrl(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message;
    EXPECT_EQ(url->user, c.user) << c.input;
    EXPECT_EQ(url->password, c.password) << c.input;
    EXPECT_EQ(url->host, c.host) << c.input;
    EXPECT_EQ(url->String(), c.written) << c.input;
  }
}

TEST(ParseUrlTest, PasswordPresenceIsKept) {
  auto without = ParseUrl("http://u@h/");
  ASSERT_TRUE(without.has_value());
  EXPECT_TRUE(without->has_user);
  EXPECT_FALSE(without->has_password);
  EXPECT_EQ(without->String(), "http://u@h/");

  auto empty_user = ParseUrl("http://@h/");
  ASSERT_TRUE(empty_user.has_value());
  EXPECT_TRUE(empty_user->has_user);
  EXPECT_EQ(empty_user->String(), "http://@h/");
}

TEST(ParseUrlTest, SchemeOpaqueAndAuthorityForms) {
  struct FormCase {
    std::string input;
    std::string scheme;
    std::string opaque;
    std::string host;
    std::string path;
    std::string written;
  };
  const FormCase cases[] = {
      {"mailto:a@b.c", "mailto", "a@b.c", "", "", "mailto:a@b.c"},
      {"MAILTO:%zz", "mailto", "%zz", "", "", "mailto:%zz"},  // opaque: kept as written
      {"http:", "http", "", "", "", "http:"},
      {"file:///etc/x", "file", "", "", "/etc/x", "file:///etc/x"},
      {"foo:/bar", "foo", "", "", "/bar", "foo:/bar"},
      {"a+b-c.d:x", "a+b-c.d", "x", "", "", "a+b-c.d:x"},
      {"//host/p", "", "", "host", "/p", "//host/p"},
      {"///p", "", "", "", "///p", "///p"},
      {"", "", "", "", "", ""},
      {"http://h", "http", "", "h", "", "http://h"},
  };
  for (const auto& c : cases) {
    auto url = ParseUrl(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message;
    EXPECT_EQ(url->scheme, c.scheme) << c.input;
    EXPECT_EQ(url->opaque, c.opaque) << c.input;
    EXPECT_EQ(url->host, c.host) << c.input;
    EXPECT_EQ(url->path, c.path) << c.input;
    EXPECT_EQ(url->String(), c.written) << c.input;
  }
}

TEST(UrlTest, RelativePathWithColonIsWrittenWithDotSlash) {
  Url url;
  url.path = "a:b/c";
  EXPECT_EQ(url.String(), "./a:b/c");
  auto back = ParseUrl(url.String());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->path, "./a:b/c");
}

TEST(UrlTest, DoubleSlashPathWithoutAuthorityKeepsItsMeaning) {
  auto url = ParseUrl("/%2fevil.com/\xff");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->String(), "/%2Fevil.com/%FF");
  auto back = ParseUrl(url->String());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->host, "");
  EXPECT_EQ(back->path, "//evil.com/\xff");
}

TEST(UrlTest, PathWithoutSlashGetsOneAfterHost) {
  Url url;
  url.scheme = "http";
  url.host = "h";
  url.path = "x";
  EXPECT_EQ(url.String(), "http://h/x");
}

TEST(UrlTest, RedactedAndWithoutUserInfo) {
  struct RedactCase {
    std::string input;
    std::string redacted;
    std::string without_user_info;
  };
  const RedactCase cases[] = {
      {"https://u:secret@h/p?q#f", "https://u:***@h/p?q#f", "https://h/p?q#f"},
      {"https://u@h/p", "https://u@h/p", "https://h/p"},
      {"https://u:@h/", "https://u:***@h/", "https://h/"},
      {"https://h/p", "https://h/p", "https://h/p"},
  };
  for (const auto& c : cases) {
    auto url = ParseUrl(c.input);
    ASSERT_TRUE(url.has_value()) << c.input;
    EXPECT_EQ(url->Redacted(), c.redacted) << c.input;
    EXPECT_EQ(url->StringWithoutUserInfo(), c.without_user_info) << c.input;
  }
}

TEST(UrlTest, RequestTargetHostnameAndPort) {
  struct TargetCase {
    std::string input;
    std::string target;
    std::string hostname;
    std::string port;
  };
  const TargetCase cases[] = {
      {"http://h", "/", "h", ""},
      {"http://h:8080/a%20b/c?x=%zz#f", "/a%20b/c?x=%zz", "h", "8080"},
      {"http://h:/p?", "/p?", "h", ""},
      {"http://[::1]:443/x y", "/x%20y", "::1", "443"},
      {"http://[fe80::1%25en0]/", "/", "fe80::1%en0", ""},
      {"http://[::1]/", "/", "::1", ""},
      {"http://u:p@h:1/%7E", "/%7E", "h", "1"},
  };
  for (const auto& c : cases) {
    auto url = ParseUrl(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message;
    EXPECT_EQ(url->RequestTarget(), c.target) << c.input;
    EXPECT_EQ(url->Hostname(), c.hostname) << c.input;
    EXPECT_EQ(url->Port(), c.port) << c.input;
  }
}

Url MustParse(const std::string& text) {
  auto url = ParseUrl(text);
  EXPECT_TRUE(url.has_value()) << text << ": " << url.error().message;
  return url.value_or(Url());
}

TEST(ResolveReferenceTest, Rfc3986Examples) {
  const Url base = MustParse("http://a/b/c/d;p?q");
  const std::pair<std::string, std::string> cases[] = {
      // Normal examples.
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // Abnormal examples.
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const auto& [ref, expected] : cases) {
    EXPECT_EQ(ResolveReference(base, MustParse(ref)).String(), expected) << ref;
  }
}

TEST(ResolveReferenceTest, AbsoluteReferenceLosesDotSegments) {
  const Url base = MustParse("http://a/b");
  EXPECT_EQ(ResolveReference(base, MustParse("HTTPS://x/./y/../z/..")).String(), "https://x/");
  EXPECT_EQ(ResolveReference(base, MustParse("//x/a/../b")).String(), "http://x/b");
}

TEST(ResolveReferenceTest, KeepsEscapesAndBaseParts) {
  const Url base = MustParse("https://u:p@h:8/a%2Fb/c%20d?q#f");
  EXPECT_EQ(ResolveReference(base, MustParse("e%7E")).String(), "https://u:p@h:8/a%2Fb/e%7E");
  EXPECT_EQ(ResolveReference(base, MustParse("#g")).String(), "https://u:p@h:8/a%2Fb/c%20d?q#g");
  EXPECT_EQ(ResolveReference(base, MustParse("?")).String(), "https://u:p@h:8/a%2Fb/c%20d?");
  EXPECT_EQ(ResolveReference(MustParse("file:///x/y"), MustParse("z")).String(), "file:///x/z");
  EXPECT_EQ(ResolveReference(MustParse("foo:/x/y"), MustParse("z")).String(), "foo:/x/z");
  EXPECT_EQ(ResolveReference(MustParse("mailto:a@b"), MustParse("#f")).String(), "mailto:a@b#f");
}

TEST(ResolveAgainstBaseTest, BasePathIsADirectory) {
  const std::pair<std::string, std::string> cases[][2] = {
      {{"http://h/dir", "a.html"}, {"", "http://h/dir/a.html"}},
      {{"http://h/dir/", "a.html"}, {"", "http://h/dir/a.html"}},
      {{"http://h/dir/sub", "../x.html"}, {"", "http://h/dir/x.html"}},
      {{"http://h", "a.html"}, {"", "http://h/a.html"}},
      {{"http://h/dir?q#f", "?y"}, {"", "http://h/dir/?y"}},
      {{"http://h/dir?q#f", "#g"}, {"", "http://h/dir/?q#g"}},
      {{"http://h/dir", "/abs"}, {"", "http://h/abs"}},
      {{"http://h/dir", "HTTP://Other/X"}, {"", "http://Other/X"}},
      {{"http://h/dir", "a b.html"}, {"", "http://h/dir/a%20b.html"}},
      {{"http://h/d%20x", "a"}, {"", "http://h/d%20x/a"}},
  };
  for (const auto& c : cases) {
    const Url base = MustParse(c[0].first);
    auto resolved = ResolveAgainstBase(&base, c[0].second);
    ASSERT_TRUE(resolved.has_value()) << c[0].second << ": " << resolved.error().message;
    EXPECT_EQ(resolved->String(), c[1].second) << c[0].first << " + " << c[0].second;
  }
}

TEST(ResolveAgainstBaseTest, EmptyReference) {
  const Url base = MustParse("http://h/a/./b?q#f");
  auto with_base = ResolveAgainstBase(&base, "");
  ASSERT_TRUE(with_base.has_value());
  EXPECT_EQ(with_base->String(), "http://h/a/./b?q#f");  // the base itself, unchanged

  auto without_base = ResolveAgainstBase(nullptr, "");
  ASSERT_TRUE(without_base.has_value());
  EXPECT_EQ(without_base->String(), "");
}

TEST(ResolveAgainstBaseTest, WithoutBaseGivesParsedReference) {
  auto upper = ResolveAgainstBase(nullptr, "HTTPS://H/x");
  ASSERT_TRUE(upper.has_value());
  EXPECT_EQ(upper->String(), "https://H/x");

  auto spaced = ResolveAgainstBase(nullptr, "a b.html");
  ASSERT_TRUE(spaced.has_value());
  EXPECT_EQ(spaced->String(), "a%20b.html");
}

TEST(ResolveAgainstBaseTest, ParseErrorWithOrWithoutBase) {
  const Url base = MustParse("http://h/dir");
  for (const Url* b : {static_cast<const Url*>(nullptr), &base}) {
    auto resolved = ResolveAgainstBase(b, "%zz");
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().message, R"(parse "%zz": invalid URL escape "%zz")");
  }
}

TEST(UrlTest, WrittenFormParsesBackToItself) {
  const std::string inputs[] = {
      "http://a/b%20c",
      "http://a/a b",
      "http://a/\xC3\xBC?x y#\xC3\xA9",
      "http://u%40:p%3A@h:80/",
      "http://[fe80::1%25en0]:8080/x",
      "http://b\xC3\xBC"
      "cher.de/",
      "mailto:x@y",
      "file:///x",
      "foo:/bar",
      "//h/p",
      "///p",
      "a/b",
      "http://h/p?",
      "http://h/p#a b",
      "http://h/%7E%41",
      "http://h/a%2Fb",
      "",
      "http://@h/",
      "http://u:@h/",
      "http://h/!$&'()*+,;=:@[]",
      // A path that decodes to "//..." without an authority must not come back as a host.
      "/%2f:\x80",
      "/%2fevil.com/\xff",
      "foo:/%2Fx/\xff",
  };
  for (const auto& input : inputs) {
    auto first = ParseUrl(input);
    ASSERT_TRUE(first.has_value()) << input << ": " << first.error().message;
    const std::string written = first->String();
    auto second = ParseUrl(written);
    ASSERT_TRUE(second.has_value()) << written << ": " << second.error().message;
    EXPECT_EQ(second->String(), written) << input;
    EXPECT_EQ(second->path, first->path) << input;
    EXPECT_EQ(second->host, first->host) << input;
    EXPECT_EQ(second->user, first->user) << input;
    EXPECT_EQ(second->password, first->password) << input;
    EXPECT_EQ(second->fragment, first->fragment) << input;
  }
}

TEST(UrlTest, MegabyteInputs) {
  std::string dots = "http://h/";
  for (int i = 0; i < 200000; ++i) dots += "a/../";
  auto url = ParseUrl(dots);
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(ResolveReference(Url(), *url).String(), "http://h/");

  std::string long_path = "/" + std::string(1 << 20, 'x') + "%2";
  auto bad = ParseUrl(long_path);
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().message.ends_with(R"(x%2": invalid URL escape "%2")"));

  std::string escapes = "/";
  for (int i = 0; i < 300000; ++i) escapes += "%41 ";
  auto encoded = ParseUrl(escapes);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(encoded->path.size(), 1u + 2 * 300000);
}

TEST(AsciiHostNameTest, ConvertsInternationalNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"example.com", "example.com"},
      {"Example.COM:8080", "Example.COM:8080"},
      {"b\xC3\xBC"
       "cher.example",
       "xn--bcher-kva.example"},
      {"b\xC3\xBC"
       "cher.example:8080",
       "xn--bcher-kva.example:8080"},
      {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // non-transitional: sharp s kept
  };
  for (const auto& [host, expected] : cases) {
    auto ascii = AsciiHostName(host);
    ASSERT_TRUE(ascii.has_value()) << host << ": " << ascii.error().message;
    EXPECT_EQ(*ascii, expected) << host;
  }
}

TEST(AsciiHostNameTest, FailureNamesTheHost) {
  auto ascii = AsciiHostName("a\xFF.example");
  ASSERT_FALSE(ascii.has_value());
  EXPECT_NE(ascii.error().message.find(R"("a\xff.example")"), std::string::npos)
      << ascii.error().message;
}

}  // namespace
}  // namespace repowatch
