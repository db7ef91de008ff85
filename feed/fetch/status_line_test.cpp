/*
 * Checks the text and the code taken from the same raw status lines, then the two status classes
 * at and around their edges.
 */
#include "feed/fetch/status_line.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

// `line` is the raw input with its line end, `text` the expected StatusText and `code` the
// expected StatusCode.
struct StatusLineCase {
  std::string line;
  std::string text;
  int code;
};

TEST(StatusLineTest, TextAndCodeAsTheServerSentThem) {
  const StatusLineCase cases[] = {
      {"HTTP/1.1 404 Not Found\r\n", "404 Not Found", 404},
      {"HTTP/1.1 404\r\n", "404", 404},
      {"HTTP/1.1 304 Not Modified\n", "304 Not Modified", 304},
      // Only leading spaces and the line end go; inner and trailing spaces stay.
      {"HTTP/1.1   500  Internal  Error \r\n", "500  Internal  Error ", 500},
      {"HTTP/1.0 203 Non-Authoritative Information\r\n", "203 Non-Authoritative Information", 203},
      {"HTTP/1.1 599 whatever\r\n", "599 whatever", 599},
      {"HTTP/1.1 2000 OK\r\n", "2000 OK", -1},
      {"HTTP/1.1 20 OK\r\n", "20 OK", -1},
      {"HTTP/1.1 abc\r\n", "abc", -1},
      {"HTTP/1.1\r\n", "", -1},
  };
  // Text and code are checked apart because a line can have one without the other: "2000 OK" keeps
  // its text although its code is -1.
  for (const StatusLineCase& c : cases) {
    EXPECT_EQ(StatusText(c.line), c.text) << c.line;
    EXPECT_EQ(StatusCode(c.line), c.code) << c.line;
  }
}

TEST(StatusLineTest, RedirectAndSuccessClasses) {
  for (int code : {301, 302, 303, 307, 308}) EXPECT_TRUE(IsRedirectStatus(code)) << code;
  // 304 is a 3xx status but is not followed, and 309 lies just past the last accepted code.
  for (int code : {300, 304, 305, 306, 200, 309}) EXPECT_FALSE(IsRedirectStatus(code)) << code;
  for (int code : {200, 201, 203, 204, 299}) EXPECT_TRUE(IsSuccessStatus(code)) << code;
  // 199 and 300 are the neighbours of the success range, and -1 is what StatusCode gives for a
  // malformed line.
  for (int code : {199, 300, 304, 404, 500, -1}) EXPECT_FALSE(IsSuccessStatus(code)) << code;
}

}  // namespace
}  // namespace repowatch
