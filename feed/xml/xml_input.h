// The decoded input of XmlPullReader: the bytes of a document stream, passed through the
// decoders its declarations switched to, held from the token being read on.
#ifndef REPOWATCH_FEED_XML_XML_INPUT_H_
#define REPOWATCH_FEED_XML_XML_INPUT_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/document.h"
#include "feed/xml/encoding/encoding.h"

namespace repowatch {

class XmlInput {
 public:
  // Reads from `stream`, which must outlive the input.
  explicit XmlInput(DocumentStream* stream) : stream_(stream) {}

  // The decoded bytes held: from the first byte not yet dropped to the last one decoded.
  // Valid until the next Refill or AddDecoder.
  std::string_view data() const { return view_; }
  // No more bytes will come: the document ended cleanly or broke off.
  bool ended() const { return ended_ && chunk_used_ == chunk_.size(); }
  // The text of the failure the document broke off with, once it has.
  const std::optional<std::string>& stream_error() const { return stream_error_; }

  // Drops the first `drop` bytes held, then holds more until at least `at_least` new bytes
  // are held or the document ends.
  void Refill(size_t drop, size_t at_least);
  // From byte `from` of data() on, everything (held or still to come) is decoded once more
  // by `encoding`, after the decoders already in place; the bytes before `from` are dropped.
  void AddDecoder(const Encoding* encoding, size_t from);

 private:
  // Makes the held bytes from `drop` on the start of buffer_, and view_ view it.
  void KeepInBuffer(size_t drop);
  // Passes `bytes` through the decoders in place and appends the result to buffer_; `last`:
  // no bytes follow, every decoder gives what it holds.
  void Feed(std::string_view bytes, bool last);
  // Reads the next chunk of the stream into chunk_, or ends the input.
  void NextChunk();

  DocumentStream* stream_;
  // Without decoders, the bytes held are read where the stream hands them out whenever no
  // token runs from one chunk into the next: view_ is then a part of chunk_. A token that
  // does run on is put together in buffer_ from its start and the front of the next chunk;
  // once the reader is past that, it goes back to reading the chunk where it stands.
  // With decoders, every chunk is decoded whole into buffer_.
  std::string_view view_;  // the bytes held: a part of buffer_ or of chunk_
  std::string buffer_;
  std::string_view chunk_;  // the stream's latest chunk
  size_t chunk_used_ = 0;   // chunk_[0, chunk_used_) is held or was passed
  size_t copied_ = 0;       // the last copied_ bytes of buffer_ are copies from chunk_
  bool ended_ = false;      // the stream has ended (chunk_ may still hold unused bytes)
  std::optional<std::string> stream_error_;  // set only once ended_
  // The decoders in the order the declarations added them: the first reads the stream,
  // each later one the output of the one before it.
  std::vector<std::unique_ptr<StreamDecoder>> decoders_;
  std::vector<std::string> stage_;  // stage_[i]: the latest output of decoders_[i]
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_XML_INPUT_H_
