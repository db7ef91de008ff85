// URL parsing on arbitrary text. What parses is written out; that text must parse again into
// the same parts and write out unchanged. Resolution against a base and the other written
// forms must not crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "feed/url/url.h"
#include "testing/whole_forms.h"
#include "util/quote.h"

namespace {

[[noreturn]] void Stop(const char* what, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, repowatch::Quote(a).c_str(),
               repowatch::Quote(b).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto url = repowatch::ParseUrl(text);
  if (!url) {
    if (url.error().message.empty()) std::abort();
    return 0;
  }
  std::string written = url->String();
  auto again = repowatch::ParseUrl(written);
  if (!again) Stop("written form does not parse", written, again.error().message);
  // An empty authority ("//" alone) is written as nothing and so not compared. A relative
  // path whose first segment holds a colon is written with "./" in front, which reads back
  // as the same reference.
  const bool authority_shown = !url->host.empty() || url->has_user;
  const bool dot_added = !repowatch::IsAbsoluteUrl(*url) && !url->has_authority &&
                         written.starts_with("./") && !url->path.starts_with("./");
  const std::string expected_path = dot_added ? "./" + url->path : url->path;
  if (again->scheme != url->scheme ||
      (authority_shown && again->has_authority != url->has_authority) || again->host != url->host ||
      again->user != url->user || again->path != expected_path || again->query != url->query ||
      again->fragment != url->fragment || again->opaque != url->opaque) {
    Stop("written form reads back as other parts", std::string(text), written);
  }
  std::string rewritten = again->String();
  if (rewritten != written) Stop("written form is not stable", written, rewritten);

  url->Redacted();
  url->StringWithoutUserInfo();
  url->RequestTarget();
  url->Hostname();
  url->Port();

  static const repowatch::Url base =
      *repowatch::ParseUrl("https://github.com/o/r/releases/tag/v1?x#f");
  repowatch::ResolveReference(base, *url).String();
  repowatch::ResolveAgainstBase(&base, text);
  repowatch::ResolveAgainstBase(&*url, "../a/./b?q#frag");
  repowatch::AsciiHostName(url->host);
  return 0;
}
