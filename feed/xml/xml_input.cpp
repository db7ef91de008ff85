#include "feed/xml/xml_input.h"

#include <cassert>

namespace repowatch {

void XmlInput::Refill(size_t drop, size_t at_least) {
  assert(drop <= buffer_.size());
  buffer_.erase(0, drop);
  const size_t target = buffer_.size() + at_least;
  while (!ended_ && buffer_.size() < target) {
    Result<std::string_view> chunk = stream_->Next();
    if (!chunk || chunk->empty()) {
      if (!chunk) stream_error_ = std::move(chunk.error().message);
      ended_ = true;
      Feed(std::string_view(), true);
      break;
    }
    Feed(*chunk, false);
  }
}

void XmlInput::AddDecoder(const Encoding* encoding, size_t from) {
  assert(from <= buffer_.size());
  decoders_.push_back(std::make_unique<StreamDecoder>(encoding));
  stage_.emplace_back();
  std::string decoded;
  decoders_.back()->Decode(std::string_view(buffer_).substr(from), ended_, &decoded);
  buffer_ = std::move(decoded);
}

void XmlInput::Feed(std::string_view bytes, bool last) {
  if (decoders_.empty()) {
    buffer_.append(bytes);
    return;
  }
  std::string_view input = bytes;
  for (size_t i = 0; i + 1 < decoders_.size(); ++i) {
    stage_[i].clear();
    decoders_[i]->Decode(input, last, &stage_[i]);
    input = stage_[i];
  }
  decoders_.back()->Decode(input, last, &buffer_);
}

}  // namespace repowatch
