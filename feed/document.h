// A fetched document: held whole in memory, or read front to back as it arrives.
#ifndef REPOWATCH_FEED_DOCUMENT_H_
#define REPOWATCH_FEED_DOCUMENT_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "util/error.h"

namespace repowatch {

// The bytes of a response body as far as they arrived. When reading the body broke off
// part-way, `stream_error` holds the failure's text: a reader that needs bytes past the end
// of `bytes` fails with that text instead of meeting the end of input.
struct LoadedDocument {
  std::string bytes;
  std::optional<std::string> stream_error;
};

// A document read once, front to back, a chunk at a time. Readers pull from it and keep
// only what they still need; nothing asks for bytes twice.
class DocumentStream {
 public:
  virtual ~DocumentStream() = default;

  // The next bytes of the document: a non-empty chunk that stays valid until the next call.
  // Once the document has ended cleanly, an empty chunk (on this and every later call).
  // When the body broke off part-way, the call that would have met the end fails instead
  // with the failure's text, and so does every later call.
  virtual Result<std::string_view> Next() = 0;
};

// A document held in memory, handed out in chunks of at most `chunk_size` bytes. Tests use
// small chunks to cut every token at every place. `bytes` must outlive the stream.
class MemoryDocumentStream final : public DocumentStream {
 public:
  static constexpr size_t kDefaultChunkSize = size_t{64} << 10;

  explicit MemoryDocumentStream(std::string_view bytes,
                                std::optional<std::string> stream_error = std::nullopt,
                                size_t chunk_size = kDefaultChunkSize)
      : rest_(bytes), stream_error_(std::move(stream_error)), chunk_size_(chunk_size) {
    assert(chunk_size_ > 0);
  }
  explicit MemoryDocumentStream(const LoadedDocument& document,
                                size_t chunk_size = kDefaultChunkSize)
      : MemoryDocumentStream(document.bytes, document.stream_error, chunk_size) {}

  Result<std::string_view> Next() override {
    if (rest_.empty()) {
      if (stream_error_) return Fail(*stream_error_);
      return std::string_view();
    }
    std::string_view chunk = rest_.substr(0, std::min(chunk_size_, rest_.size()));
    rest_.remove_prefix(chunk.size());
    return chunk;
  }

 private:
  std::string_view rest_;  // what has not been handed out yet
  std::optional<std::string> stream_error_;
  size_t chunk_size_;  // > 0
};

// Reads `stream` to its end into memory: the bytes that arrived, with the failure's text when
// the stream broke off.
inline LoadedDocument ReadToEnd(DocumentStream& stream) {
  LoadedDocument document;
  for (;;) {
    Result<std::string_view> chunk = stream.Next();
    if (!chunk) {
      document.stream_error = std::move(chunk.error().message);
      return document;
    }
    if (chunk->empty()) return document;
    document.bytes.append(*chunk);
  }
}

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DOCUMENT_H_
