#include "feed/url/url.h"

#include <idn2.h>

#include <cstdint>
#include <cstdlib>

#include "util/ascii.h"
#include "util/quote.h"
#include "util/strings.h"

namespace repowatch {

namespace {

// The URL parts that differ in which bytes they allow unescaped.
enum class Part { kPath, kFragment, kUserPassword, kHost, kZone };

// True when `c` has to be written as %XX in `part`.
bool ShouldEscape(unsigned char c, Part part) {
  if (IsUrlUnreserved(static_cast<char>(c))) return false;
  if (part == Part::kHost || part == Part::kZone) {
    if (IsUrlSubDelimiter(static_cast<char>(c))) return false;
    switch (c) {
      case ':':
      case '[':
      case ']':
      case '<':
      case '>':
      case '"': return false;
      default: break;
    }
  }
  switch (c) {
    case '$':
    case '&':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '=':
    case '?':
    case '@':
      switch (part) {
        case Part::kPath: return c == '?';
        case Part::kUserPassword: return c == '@' || c == '/' || c == '?' || c == ':';
        case Part::kFragment: return false;
        default: break;
      }
      return true;
    default: break;
  }
  if (part == Part::kFragment) {
    switch (c) {
      case '!':
      case '(':
      case ')':
      case '*': return false;
      default: break;
    }
  }
  return true;
}

std::string Escape(std::string_view text, Part part) {
  static const char kUpperHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ShouldEscape(c, part)) {
      out.push_back('%');
      out.push_back(kUpperHex[c >> 4]);
      out.push_back(kUpperHex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string EscapeReason(std::string_view text, size_t at) {
  return "invalid URL escape " + Quote(text.substr(at, 3));
}

// Decodes the %XX escapes of `text`. Fails with the reason text (no "parse" prefix) for a
// malformed escape, and in a host for an escape or a character a host may not hold.
Result<std::string> Unescape(std::string_view text, Part part) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (n - i < 3 || !IsAsciiHexDigit(text[i + 1]) || !IsAsciiHexDigit(text[i + 2])) {
        return Fail(EscapeReason(text, i));
      }
      const auto value =
          static_cast<unsigned char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      if (part == Part::kHost && value < 0x80) return Fail(EscapeReason(text, i));
      if (part == Part::kZone && value < 0x80 && value != '%' && value != ' ' &&
          ShouldEscape(value, Part::kHost)) {
        return Fail(EscapeReason(text, i));
      }
      out.push_back(static_cast<char>(value));
      i += 3;
      continue;
    }
    if ((part == Part::kHost || part == Part::kZone) && c < 0x80 && ShouldEscape(c, part)) {
      return Fail("invalid character " + Quote(text.substr(i, 1)) + " in host name");
    }
    out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

// True when `text` uses only characters that may stand unescaped in `part`, and every "%"
// starts a well-formed escape.
bool ValidEncoded(std::string_view text, Part part) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsUrlSubDelimiter(text[i])) continue;
    switch (c) {
      case ':':
      case '@':
      case '[':
      case ']': continue;
      case '%':
        if (n - i < 3 || !IsAsciiHexDigit(text[i + 1]) || !IsAsciiHexDigit(text[i + 2]))
          return false;
        i += 2;
        continue;
      default:
        if (ShouldEscape(c, part)) return false;
    }
  }
  return true;
}

// Sets a decoded field and its raw form from the escaped text as written. The raw form is
// kept only when it is valid and differs from the default escaping of the decoded text.
Result<void> SetEscaped(std::string_view written, Part part, std::string* decoded,
                        std::string* raw) {
  RW_ASSIGN_OR_RETURN(*decoded, Unescape(written, part));
  raw->clear();
  if (ValidEncoded(written, part) && Escape(*decoded, part) != written) raw->assign(written);
  return {};
}

// The written form of a decoded field: its raw form when that still encodes it.
std::string WrittenForm(const std::string& decoded, const std::string& raw, Part part) {
  if (!raw.empty() && ValidEncoded(raw, part)) {
    auto value = Unescape(raw, part);
    if (value && *value == decoded) return raw;
  }
  return Escape(decoded, part);
}

// True for "" and ":" followed by digits only.
bool ValidOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port[0] != ':') return false;
  for (size_t i = 1; i < port.size(); ++i) {
    if (port[i] < '0' || port[i] > '9') return false;
  }
  return true;
}

Result<std::string> ParseHost(std::string_view host) {
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.rfind(']');
    if (close == std::string_view::npos) return Fail("missing ']' in host");
    const std::string_view port = host.substr(close + 1);
    if (!ValidOptionalPort(port)) return Fail("invalid port " + Quote(port) + " after host");
    // An IPv6 literal may carry a zone, written "%25zone" before the "]".
    const size_t zone = host.substr(0, close).find("%25");
    if (zone != std::string_view::npos) {
      auto before = Unescape(host.substr(0, zone), Part::kHost);
      if (!before) return before;
      auto zone_text = Unescape(host.substr(zone, close - zone), Part::kZone);
      if (!zone_text) return zone_text;
      auto after = Unescape(host.substr(close), Part::kHost);
      if (!after) return after;
      return *before + *zone_text + *after;
    }
  } else {
    const size_t colon = host.rfind(':');
    if (colon != std::string_view::npos) {
      const std::string_view port = host.substr(colon);
      if (!ValidOptionalPort(port)) return Fail("invalid port " + Quote(port) + " after host");
    }
  }
  return Unescape(host, Part::kHost);
}

bool ValidUserinfo(std::string_view userinfo) {
  for (char ch : userinfo) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUrlUnreserved(ch) || IsUrlSubDelimiter(ch)) continue;
    switch (c) {
      case ':':
      case '%':
      case '@': continue;
      default: return false;
    }
  }
  return true;
}

Result<void> ParseAuthority(std::string_view authority, Url* url) {
  const size_t at = authority.rfind('@');
  RW_ASSIGN_OR_RETURN(
      url->host, ParseHost(at == std::string_view::npos ? authority : authority.substr(at + 1)));
  if (at == std::string_view::npos) return {};
  const std::string_view userinfo = authority.substr(0, at);
  if (!ValidUserinfo(userinfo)) return Fail("invalid userinfo");
  url->has_user = true;
  const size_t colon = userinfo.find(':');
  RW_ASSIGN_OR_RETURN(url->user, Unescape(userinfo.substr(0, colon), Part::kUserPassword));
  if (colon != std::string_view::npos) {
    RW_ASSIGN_OR_RETURN(url->password, Unescape(userinfo.substr(colon + 1), Part::kUserPassword));
    url->has_password = true;
  }
  return {};
}

// Parses the text without its fragment. Fails with the bare reason.
Result<Url> ParseWithoutFragment(std::string_view rest) {
  Url url;
  for (char ch : rest) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return Fail("invalid control character in URL");
  }

  // Scheme: a letter, then letters, digits, "+", "-" or ".", up to the first ":".
  for (size_t i = 0; i < rest.size(); ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (IsAsciiAlpha(rest[i])) continue;
    if (IsAsciiDigit(rest[i]) || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return Fail("missing protocol scheme");
      url.scheme = LowerAscii(rest.substr(0, i));
      rest.remove_prefix(i + 1);
    }
    break;
  }

  const size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    if (question + 1 == rest.size()) {
      url.force_query = true;
    } else {
      url.query.assign(rest.substr(question + 1));
    }
    rest = rest.substr(0, question);
  }

  if (rest.empty() || rest[0] != '/') {
    if (!url.scheme.empty()) {
      url.opaque.assign(rest);
      return url;
    }
    const size_t slash = rest.find('/');
    if (rest.substr(0, slash).find(':') != std::string_view::npos) {
      return Fail("first path segment in URL cannot contain colon");
    }
  }

  if (rest.substr(0, 2) == "//" && (!url.scheme.empty() || rest.substr(0, 3) != "///")) {
    const size_t end = rest.find('/', 2);
    const std::string_view authority =
        rest.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2);
    RW_RETURN_IF_ERROR(ParseAuthority(authority, &url));
    url.has_authority = true;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }

  RW_RETURN_IF_ERROR(SetEscaped(rest, Part::kPath, &url.path, &url.raw_path));
  return url;
}

// Sets the path of a resolved URL from its escaped form. The form comes from merging two
// paths that both unescaped, which keeps every escape whole, so it cannot fail to unescape;
// were it ever to, the URL keeps the path it had.
void SetPath(Url* url, std::string_view escaped) {
  std::string path;
  std::string raw;
  if (Result<void> set = SetEscaped(escaped, Part::kPath, &path, &raw); !set) return;
  url->path = std::move(path);
  url->raw_path = std::move(raw);
}

// Merges an escaped reference path with an escaped base path and removes dot segments.
// A result that is not empty starts with "/"; a trailing "." or ".." leaves a trailing "/";
// ".." above the root is dropped.
std::string ResolvePath(std::string_view base, std::string_view ref) {
  std::string full;
  if (ref.empty()) {
    full.assign(base);
  } else if (ref[0] != '/') {
    const size_t slash = base.rfind('/');
    if (slash != std::string_view::npos) full.assign(base.substr(0, slash + 1));
    full.append(ref);
  } else {
    full.assign(ref);
  }
  if (full.empty()) return full;

  // `out` starts with a "/" of its own; a path starting with "/" adds a second one, which
  // is dropped at the end. `first` is set while no segment follows that "/".
  std::string out = "/";
  out.reserve(full.size() + 2);
  bool first = true;
  std::string_view segment;
  std::string_view remaining = full;
  bool more = true;
  while (more) {
    const size_t slash = remaining.find('/');
    more = slash != std::string_view::npos;
    segment = remaining.substr(0, slash);
    remaining = more ? remaining.substr(slash + 1) : std::string_view();
    if (segment == ".") {
      first = false;
      continue;
    }
    if (segment == "..") {
      const size_t last = out.rfind('/');
      if (last == 0) {
        out.resize(1);
        first = true;
      } else {
        out.resize(last);
      }
      continue;
    }
    if (!first) out.push_back('/');
    out.append(segment);
    first = false;
  }
  if (segment == "." || segment == "..") out.push_back('/');
  if (out.size() > 1 && out[1] == '/') out.erase(0, 1);
  return out;
}

enum class UserInfoForm { kFull, kRedacted, kNone };

std::string Write(const Url& url, UserInfoForm form) {
  std::string out;
  if (!url.scheme.empty()) {
    out += url.scheme;
    out += ':';
  }
  if (!url.opaque.empty()) {
    out += url.opaque;
  } else {
    const bool user = url.has_user && form != UserInfoForm::kNone;
    bool wrote_authority = false;
    if (!url.scheme.empty() || !url.host.empty() || user) {
      // "scheme:/path" was written without "//" and stays so.
      const bool omit_authority = !url.has_authority && url.host.empty() && !user;
      if (!omit_authority) {
        if (!url.host.empty() || !url.path.empty() || user) {
          out += "//";
          wrote_authority = true;
        }
        if (user) {
          out += Escape(url.user, Part::kUserPassword);
          if (url.has_password) {
            out += ':';
            out += form == UserInfoForm::kRedacted ? std::string("***")
                                                   : Escape(url.password, Part::kUserPassword);
          }
          out += '@';
        }
        out += Escape(url.host, Part::kHost);
      }
    }
    std::string path = url.EscapedPath();
    if (!wrote_authority && path.starts_with("//") &&
        (!url.scheme.empty() || !path.starts_with("///"))) {
      // Without an authority such a path would read back as a host: escape its second "/".
      path.replace(1, 1, "%2F");
    }
    if (!path.empty() && path[0] != '/' && !url.host.empty()) out += '/';
    if (out.empty()) {
      // A relative path whose first segment holds ":" would read as a scheme.
      if (path.substr(0, path.find('/')).find(':') != std::string::npos) out += "./";
    }
    out += path;
  }
  if (url.force_query || !url.query.empty()) {
    out += '?';
    out += url.query;
  }
  if (!url.fragment.empty()) {
    out += '#';
    out += url.EscapedFragment();
  }
  return out;
}

// Leaves only scheme, opaque part, query and fragment: the result of a reference that is
// resolved to an opaque URL.
void ClearAuthorityAndPath(Url* url) {
  url->has_user = url->has_password = url->has_authority = false;
  url->user.clear();
  url->password.clear();
  url->host.clear();
  url->path.clear();
  url->raw_path.clear();
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string Url::String() const { return Write(*this, UserInfoForm::kFull); }

std::string Url::Redacted() const { return Write(*this, UserInfoForm::kRedacted); }

std::string Url::StringWithoutUserInfo() const { return Write(*this, UserInfoForm::kNone); }

std::string Url::EscapedPath() const { return WrittenForm(path, raw_path, Part::kPath); }

std::string Url::EscapedFragment() const {
  return WrittenForm(fragment, raw_fragment, Part::kFragment);
}

std::string Url::RequestTarget() const {
  std::string target;
  if (!opaque.empty()) {
    if (opaque.substr(0, 2) == "//") target = scheme + ":";
    target += opaque;
  } else {
    target = EscapedPath();
    if (target.empty()) target = "/";
  }
  if (force_query || !query.empty()) {
    target += '?';
    target += query;
  }
  return target;
}

std::string Url::Hostname() const {
  std::string_view name = host;
  const size_t colon = name.rfind(':');
  if (colon != std::string_view::npos && ValidOptionalPort(name.substr(colon))) {
    name = name.substr(0, colon);
  }
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
  }
  return std::string(name);
}

std::string Url::Port() const {
  const size_t colon = host.rfind(':');
  if (colon != std::string::npos && ValidOptionalPort(std::string_view(host).substr(colon))) {
    return host.substr(colon + 1);
  }
  return "";
}

Result<Url> ParseUrl(std::string_view text) {
  const size_t hash = text.find('#');
  const std::string_view rest = text.substr(0, hash);
  auto url = ParseWithoutFragment(rest);
  if (!url) return Fail("parse " + Quote(rest) + ": " + url.error().message);
  if (hash != std::string_view::npos) {
    auto done =
        SetEscaped(text.substr(hash + 1), Part::kFragment, &url->fragment, &url->raw_fragment);
    if (!done) return Fail("parse " + Quote(text) + ": " + done.error().message);
  }
  return url;
}

Url ResolveReference(const Url& base, const Url& ref) {
  Url url = ref;
  if (ref.scheme.empty()) url.scheme = base.scheme;
  if (!ref.scheme.empty() || !ref.host.empty() || ref.has_user) {
    SetPath(&url, ResolvePath(ref.EscapedPath(), ""));
    return url;
  }
  if (!ref.opaque.empty()) {
    ClearAuthorityAndPath(&url);
    return url;
  }
  if (ref.path.empty() && !ref.force_query && ref.query.empty()) {
    url.query = base.query;
    url.force_query = base.force_query;
    if (ref.fragment.empty()) {
      url.fragment = base.fragment;
      url.raw_fragment = base.raw_fragment;
    }
  }
  if (ref.path.empty() && !base.opaque.empty()) {
    url.opaque = base.opaque;
    ClearAuthorityAndPath(&url);
    return url;
  }
  url.has_authority = base.has_authority;
  url.host = base.host;
  url.has_user = base.has_user;
  url.user = base.user;
  url.has_password = base.has_password;
  url.password = base.password;
  SetPath(&url, ResolvePath(base.EscapedPath(), ref.EscapedPath()));
  return url;
}

Result<Url> ResolveAgainstBase(const Url* base, std::string_view ref) {
  auto parsed = ParseUrl(ref);
  if (!parsed) return parsed;
  if (base == nullptr) return parsed;
  if (ref.empty()) return *base;
  const std::string base_path = base->EscapedPath();
  if (base_path.empty() || base_path.back() == '/') return ResolveReference(*base, *parsed);
  Url directory = *base;
  SetPath(&directory, base_path + "/");
  return ResolveReference(directory, *parsed);
}

Result<std::string> AsciiHostName(std::string_view host) {
  if (IsAscii(host)) return std::string(host);
  std::string_view name = host;
  std::string_view port;
  const size_t colon = name.rfind(':');
  if (colon != std::string_view::npos && ValidOptionalPort(name.substr(colon))) {
    port = name.substr(colon);
    name = name.substr(0, colon);
  }
  const std::string input(name);
  if (input.find('\0') != std::string::npos) {
    return Fail("invalid host name " + Quote(input) + ": contains a NUL byte");
  }
  int code = IDN2_OK;
  for (int flags : {IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL, IDN2_NFC_INPUT | IDN2_TRANSITIONAL}) {
    uint8_t* output = nullptr;
    code = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(input.c_str()), &output, flags);
    if (code == IDN2_OK && output != nullptr) {
      std::string ascii(reinterpret_cast<const char*>(output));
      idn2_free(output);
      ascii.append(port);
      return ascii;
    }
    idn2_free(output);
  }
  return Fail("invalid host name " + Quote(input) + ": " + idn2_strerror(code));
}

}  // namespace repowatch
