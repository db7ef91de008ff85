// A fetched document, held whole in memory.
#ifndef REPOWATCH_FEED_DOCUMENT_H_
#define REPOWATCH_FEED_DOCUMENT_H_

#include <optional>
#include <string>

namespace repowatch {

// The bytes of a response body as far as they arrived. When reading the body broke off
// part-way, `stream_error` holds the failure's text: a reader that needs bytes past the end
// of `bytes` fails with that text instead of meeting the end of input.
struct LoadedDocument {
  std::string bytes;
  std::optional<std::string> stream_error;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DOCUMENT_H_
