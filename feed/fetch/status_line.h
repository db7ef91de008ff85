// Reading an HTTP/1.1 status line ("HTTP/1.1 404 Not Found").
#ifndef REPOWATCH_FEED_FETCH_STATUS_LINE_H_
#define REPOWATCH_FEED_FETCH_STATUS_LINE_H_

#include <string>
#include <string_view>

namespace repowatch {

// The failure of a final response whose status is outside 200 to 299.
struct HttpStatusError {
  std::string status_text;  // as StatusText gives it: "404 Not Found", or just "404"

  std::string Message() const { return "http error: " + status_text; }
};

// The status text of a raw status line: everything after the protocol version and its space,
// leading spaces removed, the line end (CR LF or LF) removed: "404 Not Found", or "404" when
// the server sent no reason phrase.
std::string StatusText(std::string_view status_line);

// The three-digit status code of a raw status line, or -1 when the text after the protocol
// version does not start with exactly three digits.
int StatusCode(std::string_view status_line);

// True for the statuses that are followed when they carry a Location: 301, 302, 303, 307, 308.
bool IsRedirectStatus(int code);

// True for an accepted final status, 200 to 299.
bool IsSuccessStatus(int code);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_STATUS_LINE_H_
