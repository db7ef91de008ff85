#include "feed/fetch/request.h"

#include "util/base64.h"
#include "util/quote.h"

namespace repowatch {

namespace {

bool HoldsLineBreakOrNul(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

Result<void> CheckHeaderValue(std::string_view name, std::string_view value) {
  if (HoldsLineBreakOrNul(value)) {
    return Fail("invalid header field value for " + Quote(name));
  }
  return {};
}

}  // namespace

std::string RequestErrorPrefix(const Url& url) { return "Get " + Quote(url.Redacted()) + ": "; }

void RemoveEmptyPort(Url* url) {
  // A trailing ":" always stands after any "]" of an IPv6 literal, so it is the separator.
  if (!url->host.empty() && url->host.back() == ':') url->host.pop_back();
}

Result<void> CheckRequestUrl(const Url& url) {
  if (url.scheme != "http" && url.scheme != "https") {
    return Fail("unsupported protocol scheme " + Quote(url.scheme));
  }
  if (url.host.empty()) return Fail("http: no Host in request URL");
  return {};
}

Result<RequestHead> BuildRequestHead(const Url& url, std::string_view user_agent,
                                     const std::optional<std::string>& referer) {
  const std::string hostname = url.Hostname();  // without the brackets of an IPv6 literal
  bool ipv6 = hostname.find(':') != std::string::npos;
  std::string host_header;
  std::string connect_host;
  if (ipv6) {
    // A zone ("%eth0") names a local interface: it is needed to connect, not in Host.
    size_t zone = hostname.find('%');
    host_header = "[" + hostname.substr(0, zone) + "]";
    connect_host = "[" + hostname.substr(0, zone);
    if (zone != std::string::npos) connect_host += "%25" + hostname.substr(zone + 1);
    connect_host += "]";
  } else {
    Result<std::string> ascii = AsciiHostName(hostname);
    if (!ascii) return Fail(ascii.error().message);
    host_header = *ascii;
    connect_host = *ascii;
  }
  std::string port = url.Port();
  if (!port.empty()) {
    host_header += ":" + port;
    connect_host += ":" + port;
  }

  RequestHead head;
  head.connect_url = url.scheme + "://" + connect_host + "/";
  head.target = url.RequestTarget();
  if (Result<void> ok = CheckHeaderValue("Host", host_header); !ok) return Fail(ok.error().message);
  if (Result<void> ok = CheckHeaderValue("User-Agent", user_agent); !ok) {
    return Fail(ok.error().message);
  }
  head.headers.push_back("Host: " + host_header);
  head.headers.push_back("User-Agent: " + std::string(user_agent));
  // The optional headers go out in the sorted order of their names, so servers and logs
  // always see one order: Authorization, then Referer.
  if (url.has_user) {
    head.headers.push_back("Authorization: Basic " + EncodeBase64(url.user + ":" + url.password));
  }
  if (referer) {
    if (Result<void> ok = CheckHeaderValue("Referer", *referer); !ok) {
      return Fail(ok.error().message);
    }
    head.headers.push_back("Referer: " + *referer);
  }
  head.headers.push_back("Accept-Encoding: gzip");
  return head;
}

}  // namespace repowatch
