#include "feed/fetch/response_body.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

namespace repowatch {

std::string BodyTooLargeText(uint64_t max_bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  if (max_bytes % kMiB == 0)
    return "response body exceeds " + std::to_string(max_bytes / kMiB) + " MiB";
  return "response body exceeds " + std::to_string(max_bytes) + " bytes";
}

ResponseBodyStream::ResponseBodyStream(DocumentStream& raw, bool gzip, uint64_t max_bytes)
    : raw_(raw), max_bytes_(max_bytes) {
  if (gzip) gzip_ = std::make_unique<GzipDecoder>();
}

Result<std::string_view> ResponseBodyStream::Broken(std::string text) {
  failure_ = std::move(text);
  return Fail(*failure_);
}

Result<std::string_view> ResponseBodyStream::Next() {
  assert(handed_out_ <= max_bytes_);
  if (failure_) return Fail(*failure_);
  if (ended_) return std::string_view();
  Result<std::string_view> chunk = gzip_ != nullptr ? NextDecoded() : raw_.Next();
  if (!chunk) return Broken(std::move(chunk.error().message));
  if (chunk->empty()) {
    ended_ = true;
    return chunk;
  }
  // Invariant: handed_out_ <= max_bytes_. A chunk that crosses the cap is handed out up to
  // it; the call after that fails.
  const uint64_t room = max_bytes_ - handed_out_;
  if (room == 0) return Broken(BodyTooLargeText(max_bytes_));
  if (chunk->size() > room) {
    failure_ = BodyTooLargeText(max_bytes_);
    chunk->remove_suffix(chunk->size() - static_cast<size_t>(room));
  }
  handed_out_ += chunk->size();
  return chunk;
}

Result<std::string_view> ResponseBodyStream::NextDecoded() {
  decoded_.clear();
  if (corrupt_) return Fail(*corrupt_);
  // Invariant: the raw bytes before raw_rest_ are decoded into what was handed out and
  // decoded_.
  while (decoded_.empty()) {
    if (raw_rest_.empty() && !gzip_->has_pending_output()) {
      Result<std::string_view> raw = raw_.Next();
      if (!raw) return raw;
      if (raw->empty()) {
        if (Result<void> finished = gzip_->Finish(); !finished)
          return Fail(finished.error().message);
        return raw;
      }
      raw_rest_ = *raw;
    }
    Result<size_t> consumed = gzip_->DecodeSome(raw_rest_, &decoded_, kDecodedChunkBytes);
    if (!consumed) {
      // What was decoded before the corrupt data still counts; the failure comes next.
      if (!decoded_.empty()) {
        corrupt_ = std::move(consumed.error().message);
        break;
      }
      return Fail(consumed.error().message);
    }
    raw_rest_.remove_prefix(*consumed);
  }
  return std::string_view(decoded_);
}

}  // namespace repowatch
