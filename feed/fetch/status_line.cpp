/*
 * Parses a raw status line by cutting it down to the text after the version, which StatusText
 * copies and StatusCode reads digits from, and sorts codes into redirects and successes.
 */
#include "feed/fetch/status_line.h"

#include "util/ascii.h"

namespace repowatch {

namespace {

// Returns a view into the caller's line, empty when there is no space or nothing but spaces after
// it.
std::string_view AfterVersion(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t space = line.find(' ');
  if (space == std::string_view::npos) return {};
  line.remove_prefix(space + 1);
  size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first);
}

}  // namespace

std::string StatusText(std::string_view status_line) {
  return std::string(AfterVersion(status_line));
}

int StatusCode(std::string_view status_line) {
  std::string_view text = AfterVersion(status_line);
  // The length test comes first so that the three index reads stay in range.
  if (text.size() < 3 || !IsAsciiDigit(text[0]) || !IsAsciiDigit(text[1]) || !IsAsciiDigit(text[2]))
    return -1;
  // A fourth character must be a space, so "2000 OK" gives -1 while a bare "404" passes.
  if (text.size() > 3 && text[3] != ' ') return -1;
  return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

bool IsRedirectStatus(int code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

bool IsSuccessStatus(int code) { return code >= 200 && code <= 299; }

}  // namespace repowatch
