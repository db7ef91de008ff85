// The start of a document, read once from its stream for kind detection and handed again
// to the reader of the detected kind, so that the body is pulled from its source only once.
#ifndef REPOWATCH_FEED_DETECT_DOCUMENT_START_H_
#define REPOWATCH_FEED_DETECT_DOCUMENT_START_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "feed/document.h"
#include "util/error.h"

namespace repowatch {

// Detection keeps what it reads of a document until the reader has been handed it again;
// it gives up (kDocumentStartTooLong) rather than keep more than this.
inline constexpr size_t kMaxDocumentStartBytes = size_t{4} << 20;
inline constexpr char kDocumentStartTooLong[] = "Failed to detect feed type within the first 4 MiB";

// Reads a document's start in two phases. Detecting: FirstSignificantByte, then Next as
// detection reads on. Replaying (after Replay): Next hands out every byte kept so far, from
// the document's first byte, then the rest of the source as it comes, its failure included.
class DocumentStart final : public DocumentStream {
 public:
  // `source` must outlive this object and is not read by anybody else meanwhile.
  explicit DocumentStart(DocumentStream& source, size_t max_kept = kMaxDocumentStartBytes);

  // Skips the leading bytes that IsSkippedLeadingByte (feed/detection.h) names and returns the first other byte; nullopt when the
  // document ends first, cleanly or broken off. Fails with kDocumentStartTooLong when no
  // other byte shows within the bytes it may keep.
  Result<std::optional<char>> FirstSignificantByte();

  // Detecting: the document from its first significant byte onwards. A body that broke off
  // reads as one that ended there, since detection looks at the bytes that arrived; pulling
  // past the bytes it may keep fails with kDocumentStartTooLong (and sets over_limit).
  // Replaying: the whole document, as described above.
  Result<std::string_view> Next() override;

  // Ends detection; Next then starts again from the document's first byte.
  void Replay();

  // Detection asked for more than the bytes this object may keep.
  bool over_limit() const { return over_limit_; }

 private:
  DocumentStream& source_;
  size_t max_kept_;
  // Every byte pulled from the source so far, until the reader has been handed them. Grows
  // only while detecting, by whole chunks, and only while it holds fewer than max_kept_
  // bytes: so it never holds more than max_kept_ plus one chunk.
  std::string kept_;
  size_t start_ = 0;  // offset of the first significant byte in kept_
  bool replaying_ = false;
  bool handed_out_kept_ = false;  // this phase's view of kept_ has been handed out
  bool released_kept_ = false;    // replaying: kept_ has been freed, Next reads the source
  bool over_limit_ = false;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DETECT_DOCUMENT_START_H_
