// ReadFeed over a stream in small chunks with a dated limit against the full reading of the
// whole document (kind detected over all of it, every entry read, then cut to the first
// dated ones): the same entries
// or the same failure text, or the target aborts. The first input byte chooses the chunk
// size, the limit and whether the download broke off at the end; the rest is the document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "feed/detect/read_feed.h"
#include "testing/detect_whole.h"

namespace {

using repowatch::FeedEntry;
using Entries = repowatch::Result<std::vector<FeedEntry>>;

bool Same(const Entries& a, const Entries& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return a.error().message == b.error().message;
  return *a == *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const size_t kChunkSizes[] = {1, 2, 3, 7, 64, 65536};
  static const size_t kLimits[] = {0, 1, 2, repowatch::kAllEntries};
  const uint8_t choice = data[0];
  const size_t chunk = kChunkSizes[choice % 6];
  const size_t limit = kLimits[(choice / 6) % 4];
  std::optional<std::string> error;
  if (choice & 0x80) error = "transfer closed with 5 bytes remaining to read";
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  Entries full = [&]() -> Entries {
    repowatch::FeedKind kind = repowatch::DetectFeedKind(bytes);
    if (kind == repowatch::FeedKind::kUnknown) return repowatch::Fail("Failed to detect feed type");
    repowatch::MemoryDocumentStream whole(bytes, error, bytes.size() + 1);
    return repowatch::ReadFeedOfKind(kind, whole, repowatch::kAllEntries);
  }();
  if (full) repowatch::KeepFirstDated(&*full, limit);

  repowatch::MemoryDocumentStream stream(bytes, error, chunk);
  Entries streamed = repowatch::ReadFeed(stream, limit);
  if (!Same(streamed, full)) std::abort();
  if (!streamed && streamed.error().message.empty()) std::abort();
  return 0;
}
