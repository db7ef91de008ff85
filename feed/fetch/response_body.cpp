#include "feed/fetch/response_body.h"

#include <algorithm>
#include <utility>

namespace repowatch {

namespace {

std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

ResponseBody::ResponseBody(bool gzip, uint64_t max_bytes) : max_bytes_(max_bytes) {
  if (gzip) gzip_ = std::make_unique<GzipDecoder>();
}

bool ResponseBody::Append(std::string_view raw) {
  if (broken()) return false;
  if (gzip_ == nullptr) {
    uint64_t room = max_bytes_ - document_.bytes.size();
    // One byte past the cap is enough to know the body is too large.
    document_.bytes.append(raw.substr(0, static_cast<size_t>(std::min<uint64_t>(raw.size(), room + 1))));
  } else if (Result<void> ok = gzip_->Decode(raw, &document_.bytes, max_bytes_); !ok) {
    BreakOff(ok.error().message);
    return false;
  }
  CheckSize();
  return !broken();
}

void ResponseBody::CheckSize() {
  if (document_.bytes.size() <= max_bytes_) return;
  document_.bytes.resize(static_cast<size_t>(max_bytes_));
  BreakOff("response body exceeds " + SizeText(max_bytes_));
}

void ResponseBody::Finish() {
  if (broken() || gzip_ == nullptr) return;
  if (Result<void> ok = gzip_->Finish(); !ok) BreakOff(ok.error().message);
}

void ResponseBody::BreakOff(std::string text) {
  if (!broken()) document_.stream_error = std::move(text);
}

}  // namespace repowatch
