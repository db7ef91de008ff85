#include "feed/fetch/response_body.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include <sys/mman.h>

namespace repowatch {

namespace {

// The first allocation for a body of unknown length: large enough that growing a body of a
// few megabytes takes only a few copies.
constexpr uint64_t kFirstStep = uint64_t{1} << 20;

// Asks the kernel to back a large body buffer with huge pages where it can: the first write
// to each page of a fresh buffer costs a page fault, and for a body of many megabytes those
// faults cost more than the copying. Only advice: nothing depends on whether it is taken.
void AdviseHugePages(std::string* bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (bytes->capacity() < 2 * kHugePage) return;
  uintptr_t begin = reinterpret_cast<uintptr_t>(bytes->data());
  uintptr_t end = begin + bytes->capacity();
  begin = (begin + kHugePage - 1) & ~(kHugePage - 1);
  end &= ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)bytes;
#endif
}

}  // namespace

std::string BodyTooLargeText(uint64_t max_bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  if (max_bytes % kMiB == 0) return "response body exceeds " + std::to_string(max_bytes / kMiB) + " MiB";
  return "response body exceeds " + std::to_string(max_bytes) + " bytes";
}

ResponseBody::ResponseBody(bool gzip, uint64_t max_bytes) : max_bytes_(max_bytes) {
  if (gzip) gzip_ = std::make_unique<GzipDecoder>();
}

void ResponseBody::ExpectLength(uint64_t length) {
  if (gzip_ != nullptr || length > max_bytes_ || length <= document_.bytes.capacity()) return;
  document_.bytes.reserve(static_cast<size_t>(length));
  AdviseHugePages(&document_.bytes);
}

void ResponseBody::MakeRoom(uint64_t more) {
  std::string& bytes = document_.bytes;
  uint64_t needed = uint64_t{bytes.size()} + more;
  if (needed <= bytes.capacity()) return;
  uint64_t limit = std::min<uint64_t>(max_bytes_, bytes.max_size() - 1) + 1;
  uint64_t target = std::max({needed, uint64_t{bytes.capacity()} * 2, kFirstStep});
  bytes.reserve(static_cast<size_t>(std::min(target, limit)));
  AdviseHugePages(&bytes);
}

bool ResponseBody::Append(std::string_view raw) {
  if (broken()) return false;
  if (gzip_ == nullptr) {
    // One byte past the cap is enough to know the body is too large.
    uint64_t room = max_bytes_ - document_.bytes.size();
    std::string_view kept = raw.substr(0, static_cast<size_t>(std::min<uint64_t>(raw.size(), room + 1)));
    MakeRoom(kept.size());
    document_.bytes.append(kept);
  } else {
    // The decoded size is not known ahead; the compressed size is a lower bound worth
    // making room for.
    MakeRoom(raw.size());
    if (Result<void> ok = gzip_->Decode(raw, &document_.bytes, max_bytes_); !ok) {
      BreakOff(ok.error().message);
      return false;
    }
  }
  CheckSize();
  return !broken();
}

void ResponseBody::CheckSize() {
  if (document_.bytes.size() <= max_bytes_) return;
  document_.bytes.resize(static_cast<size_t>(max_bytes_));
  BreakOff(BodyTooLargeText(max_bytes_));
}

void ResponseBody::Finish() {
  if (broken() || gzip_ == nullptr) return;
  if (Result<void> ok = gzip_->Finish(); !ok) BreakOff(ok.error().message);
}

void ResponseBody::BreakOff(std::string text) {
  if (!broken()) document_.stream_error = std::move(text);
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
        if (Result<void> finished = gzip_->Finish(); !finished) return Fail(finished.error().message);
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
