#include "feed/xml/xml_input.h"

#include <algorithm>

#include "feed/xml/xml_check.h"

namespace repowatch {

void XmlInput::NextChunk() {
  XML_CHECK(chunk_used_ == chunk_.size() && !ended_);
  Result<std::string_view> chunk = stream_->Next();
  chunk_ = std::string_view();
  chunk_used_ = 0;
  copied_ = 0;
  if (!chunk || chunk->empty()) {
    if (!chunk) stream_error_ = std::move(chunk.error().message);
    ended_ = true;
    if (!decoders_.empty()) Feed(std::string_view(), true);
    return;
  }
  if (decoders_.empty()) {
    chunk_ = *chunk;
  } else {
    Feed(*chunk, false);
  }
}

void XmlInput::KeepInBuffer(size_t drop) {
  const std::string_view held = view_.substr(drop);
  const bool in_buffer = !buffer_.empty() && held.data() >= buffer_.data() &&
                         held.data() <= buffer_.data() + buffer_.size();
  if (in_buffer) {
    buffer_.erase(0, static_cast<size_t>(held.data() - buffer_.data()));
  } else {
    buffer_.assign(held);
    copied_ = held.size();  // all of it lies in chunk_
  }
  copied_ = std::min(copied_, buffer_.size());
  view_ = buffer_;
}

void XmlInput::Refill(size_t drop, size_t at_least) {
  XML_CHECK(drop <= view_.size());
  if (!decoders_.empty()) {
    KeepInBuffer(drop);
    const size_t target = buffer_.size() + at_least;
    while (!ended_ && buffer_.size() < target) NextChunk();
    view_ = buffer_;
    return;
  }
  const std::string_view held = view_.substr(drop);
  // Reading in place takes the whole rest of a chunk, so the chunk has bytes left only
  // after a token was put together in buffer_ from its front. Once all that is held comes
  // from that front, the chunk is read in place again.
  if (chunk_used_ < chunk_.size() && held.size() <= copied_) {
    XML_CHECK(copied_ <= chunk_used_);
    view_ = std::string_view(chunk_.data() + chunk_used_ - held.size(),
                             chunk_.size() - chunk_used_ + held.size());
    chunk_used_ = chunk_.size();
    return;
  }
  if (held.empty() && chunk_used_ == chunk_.size()) {
    // Nothing held: the next chunk is read in place.
    if (!ended_) NextChunk();
    view_ = chunk_;
    chunk_used_ = chunk_.size();
    return;
  }
  // A token runs on past what is held: it is put together in buffer_.
  KeepInBuffer(drop);
  size_t wanted = at_least;
  while (wanted > 0) {
    if (chunk_used_ == chunk_.size()) {
      if (ended_) break;
      NextChunk();
      continue;
    }
    const size_t take = std::min(wanted, chunk_.size() - chunk_used_);
    buffer_.append(chunk_.substr(chunk_used_, take));
    chunk_used_ += take;
    // The copies come from this chunk alone; those of an earlier one are not counted.
    copied_ = take == buffer_.size() ? take : std::min(buffer_.size(), copied_ + take);
    wanted -= take;
  }
  view_ = buffer_;
}

void XmlInput::AddDecoder(const Encoding* encoding, size_t from) {
  XML_CHECK(from <= view_.size());
  // What is held from `from` on, and what of the chunk is not held yet, is decoded again.
  std::string rest(view_.substr(from));
  if (decoders_.empty()) {
    rest.append(chunk_.substr(chunk_used_));
    chunk_ = std::string_view();
    chunk_used_ = 0;
    copied_ = 0;
  }
  decoders_.push_back(std::make_unique<StreamDecoder>(encoding));
  stage_.emplace_back();
  std::string decoded;
  decoders_.back()->Decode(rest, ended_, &decoded);
  buffer_ = std::move(decoded);
  view_ = buffer_;
}

void XmlInput::Feed(std::string_view bytes, bool last) {
  std::string_view input = bytes;
  for (size_t i = 0; i + 1 < decoders_.size(); ++i) {
    stage_[i].clear();
    decoders_[i]->Decode(input, last, &stage_[i]);
    input = stage_[i];
  }
  decoders_.back()->Decode(input, last, &buffer_);
}

}  // namespace repowatch
