// UnwrapCdata: CDATA sections give their content; the text around them is reference-decoded.
#include "feed/text/cdata.h"

#include <cstring>
#include <string>
#include <string_view>

#include "feed/text/references.h"

namespace repowatch {
namespace {

constexpr std::string_view kOpen = "<![CDATA[";
constexpr std::string_view kClose = "]]>";

// Position of the first `needle` in `text` at or after `from`, or npos. Candidates are found
// with memchr on the needle's character at `key`, chosen as one that is rare in HTML, so the
// search mostly runs at memchr's speed.
size_t FindFrom(std::string_view text, size_t from, std::string_view needle, size_t key) {
  if (from > text.size() || text.size() - from < needle.size()) return std::string_view::npos;
  const char* const first = text.data() + from;
  // The last position the key character can have in a match.
  const char* const last = text.data() + text.size() - needle.size() + key;
  const char* p = first + key;
  while (p <= last) {
    const void* found = std::memchr(p, needle[key], static_cast<size_t>(last - p) + 1);
    if (found == nullptr) break;
    const char* start = static_cast<const char*>(found) - key;
    if (std::memcmp(start, needle.data(), needle.size()) == 0) {
      return static_cast<size_t>(start - text.data());
    }
    p = static_cast<const char*>(found) + 1;
  }
  return std::string_view::npos;
}

// "<![CDATA[" is looked for by its first "[", "]]>" by its first "]".
size_t FindOpen(std::string_view text, size_t from) { return FindFrom(text, from, kOpen, 2); }
size_t FindClose(std::string_view text, size_t from) { return FindFrom(text, from, kClose, 0); }

}  // namespace

bool HoldsCdataMarker(std::string_view text) { return FindOpen(text, 0) != std::string_view::npos; }

std::string UnwrapCdata(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = FindOpen(text, pos);
    if (open == std::string_view::npos) break;
    size_t close = FindClose(text, open + kOpen.size());
    // A marker with no end after it is not a section: the rest is ordinary text.
    if (close == std::string_view::npos) break;
    AppendDecodedReferences(text.substr(pos, open - pos), &out);
    out.append(text.substr(open + kOpen.size(), close - open - kOpen.size()));
    pos = close + kClose.size();
  }
  AppendDecodedReferences(text.substr(pos), &out);
  return out;
}

std::string UnwrapCdataOf(std::string&& markup, size_t begin, size_t length) {
  const std::string_view text = std::string_view(markup).substr(begin, length);
  // One section from the first character to the last: its content is the result.
  if (text.size() >= kOpen.size() + kClose.size() && text.starts_with(kOpen) &&
      FindClose(text, kOpen.size()) == text.size() - kClose.size()) {
    const size_t content_length = text.size() - kOpen.size() - kClose.size();
    markup.erase(0, begin + kOpen.size());
    markup.resize(content_length);
    return std::move(markup);
  }
  return UnwrapCdata(text);
}

}  // namespace repowatch
