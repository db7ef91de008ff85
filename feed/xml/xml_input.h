// The decoded input of XmlPullReader: the bytes of a document stream, passed through the
// decoders its declarations switched to, held in a buffer from the token being read on.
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
  std::string_view data() const { return buffer_; }
  // No more bytes will come: the document ended cleanly or broke off.
  bool ended() const { return ended_; }
  // The text of the failure the document broke off with, once it has.
  const std::optional<std::string>& stream_error() const { return stream_error_; }

  // Drops the first `drop` bytes held, then decodes more until at least `at_least` new
  // bytes are held or the document ends.
  void Refill(size_t drop, size_t at_least);
  // From byte `from` of data() on, everything (held or still to come) is decoded once more
  // by `encoding`, after the decoders already in place; the bytes before `from` are dropped.
  void AddDecoder(const Encoding* encoding, size_t from);

 private:
  // Passes `bytes` through the decoders in place and appends the result; `last`: no bytes
  // follow, every decoder gives what it holds.
  void Feed(std::string_view bytes, bool last);

  DocumentStream* stream_;
  std::string buffer_;
  bool ended_ = false;
  std::optional<std::string> stream_error_;  // set only once ended_
  // The decoders in the order the declarations added them: the first reads the stream,
  // each later one the output of the one before it.
  std::vector<std::unique_ptr<StreamDecoder>> decoders_;
  std::vector<std::string> stage_;  // stage_[i]: the latest output of decoders_[i]
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_XML_INPUT_H_
