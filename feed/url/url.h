// URLs and URI references (RFC 3986): parsing with the tool's error texts, resolution, and
// the written-out forms used in requests, messages and feed links.
#ifndef REPOWATCH_FEED_URL_URL_H_
#define REPOWATCH_FEED_URL_URL_H_

#include <string>
#include <string_view>

#include "util/error.h"

namespace repowatch {

// A parsed URL or relative reference. Text fields hold decoded text unless named raw_.
struct Url {
  std::string scheme;     // lower case; empty for a relative reference
  std::string opaque;     // the rest after "scheme:" when it does not start with "/" (mailto:x)
  bool has_user = false;  // user information present ("user@" or "user:pass@")
  std::string user;
  bool has_password = false;
  std::string password;
  bool has_authority = false;  // "//" present; without it "scheme:/path" is written back so
  std::string host;            // host name or [IPv6 literal], with ":port" when a port is given
  std::string path;            // decoded path
  std::string raw_path;        // the escaped path as written, when it is a valid encoding of `path`
  bool force_query = false;    // "?" present with nothing after it
  std::string query;           // exactly as written, without "?"
  std::string fragment;        // decoded fragment
  std::string raw_fragment;    // the escaped fragment as written, when valid

  // Written-out normal form: scheme in lower case, user information and host escaped where
  // needed, the path and fragment as written when validly escaped (else escaped), the query
  // as written, "?" kept when force_query, "#" with nothing after it dropped.
  std::string String() const;
  // String() with a password written as "***" (user:***@host), for messages.
  std::string Redacted() const;
  // String() without user information, for the Referer header.
  std::string StringWithoutUserInfo() const;
  // The escaped path ("/" when empty) followed by "?" and the query when there is one
  // (or when force_query is set).
  std::string RequestTarget() const;
  // The path as written out: raw_path when it is a valid encoding of `path`, else `path`
  // with every byte that may not stand in a path percent-encoded.
  std::string EscapedPath() const;
  // The fragment as written out, by the same rule with raw_fragment.
  std::string EscapedFragment() const;
  // The host without its port (brackets of an IPv6 literal removed), and the port digits
  // ("" when none; a ":" with no digits after it is no port).
  std::string Hostname() const;
  std::string Port() const;
};

// Parses `text` as a URL or URI reference. A fragment is split off at the first "#".
// On failure the message is "parse " + Quote(input) + ": " + reason, where the input is the
// text without its fragment (or the whole text when the fragment itself is malformed).
Result<Url> ParseUrl(std::string_view text);

// RFC 3986 section 5.2 resolution of `ref` against `base`, with dot segments removed from
// the result's path also when `ref` is absolute.
Url ResolveReference(const Url& base, const Url& ref);

// Parses `ref` and resolves it against `base` (nullptr: no base, the parsed reference is the
// result). A base path that is not empty and does not end in "/" is treated as a directory
// ("/" appended) unless `ref` is empty; an empty `ref` gives the base itself. Fails with the
// ParseUrl error.
Result<Url> ResolveAgainstBase(const Url* base, std::string_view ref);

// The ASCII (punycode) form of an internationalised host name; ASCII names come back as they
// are. A ":port" suffix is kept as it is. Fails with a message naming the host for a name
// that cannot be converted.
Result<std::string> AsciiHostName(std::string_view host);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_URL_URL_H_
