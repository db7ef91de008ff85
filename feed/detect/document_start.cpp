#include "feed/detect/document_start.h"

#include <cassert>
#include <utility>

#include "feed/detection.h"

namespace repowatch {

DocumentStart::DocumentStart(DocumentStream& source, size_t max_kept)
    : source_(source), max_kept_(max_kept) {}

Result<std::optional<char>> DocumentStart::FirstSignificantByte() {
  assert(!replaying_ && !handed_out_kept_);
  // Invariant: kept_[0, start_) are all skipped bytes.
  for (;;) {
    while (start_ < kept_.size() &&
           IsSkippedLeadingByte(static_cast<unsigned char>(kept_[start_]))) {
      ++start_;
    }
    if (start_ < kept_.size()) return kept_[start_];
    if (kept_.size() >= max_kept_) {
      over_limit_ = true;
      return Fail(kDocumentStartTooLong);
    }
    Result<std::string_view> chunk = source_.Next();
    if (!chunk || chunk->empty()) return std::nullopt;
    kept_.append(*chunk);
  }
}

Result<std::string_view> DocumentStart::Next() {
  assert(start_ <= kept_.size() || released_kept_);
  if (replaying_) {
    if (!handed_out_kept_) {
      handed_out_kept_ = true;
      if (!kept_.empty()) return std::string_view(kept_);
    }
    if (!released_kept_) {
      // The reader is done with the kept bytes: the view handed out is valid only until now.
      std::string().swap(kept_);
      released_kept_ = true;
    }
    return source_.Next();
  }
  if (!handed_out_kept_) {
    handed_out_kept_ = true;
    if (start_ < kept_.size()) return std::string_view(kept_).substr(start_);
  }
  if (kept_.size() >= max_kept_) {
    over_limit_ = true;
    return Fail(kDocumentStartTooLong);
  }
  Result<std::string_view> chunk = source_.Next();
  if (!chunk) return std::string_view();  // the source repeats its failure for the reader
  kept_.append(*chunk);
  return *chunk;
}

void DocumentStart::Replay() {
  replaying_ = true;
  handed_out_kept_ = false;
}

}  // namespace repowatch
