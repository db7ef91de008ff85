#include "testing/response_body.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <sys/mman.h>

#include "testing/gzip.h"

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
    std::string_view kept =
        raw.substr(0, static_cast<size_t>(std::min<uint64_t>(raw.size(), room + 1)));
    MakeRoom(kept.size());
    document_.bytes.append(kept);
  } else {
    // The decoded size is not known ahead; the compressed size is a lower bound worth
    // making room for.
    MakeRoom(raw.size());
    if (Result<void> ok = DecodeGzip(*gzip_, raw, &document_.bytes, max_bytes_); !ok) {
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

}  // namespace repowatch
