// Reading the head of a response as libcurl hands it over, a line at a time.
#ifndef REPOWATCH_FEED_FETCH_RESPONSE_HEAD_H_
#define REPOWATCH_FEED_FETCH_RESPONSE_HEAD_H_

#include <cstddef>

namespace repowatch {

// CURLOPT_HEADERFUNCTION, with the Exchange (feed/fetch/exchange.h) as its data. Called by
// libcurl for the status line, each header line and the empty line ending the head, of
// interim (1xx) responses too, and later for trailers. Keeps the status line and the first
// Location and Content-Encoding of the final response; at the head's end decides the
// exchange's disposition, and ends the transfer there unless the body is to be read.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_RESPONSE_HEAD_H_
