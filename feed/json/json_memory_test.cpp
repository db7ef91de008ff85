// What the streaming JSON Feed reader holds on the heap while it reads documents far larger
// than what it keeps, counted by the testing allocator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "feed/document.h"
#include "feed/json/json_feed.h"
#include "testing/counting_allocator.h"

namespace repowatch {
namespace {

// A document made on the fly: `head`, then `unit` `count` times, then `tail`, in chunks of
// 64 KiB; it is never held whole.
class RepeatedDocumentStream final : public DocumentStream {
 public:
  RepeatedDocumentStream(std::string head, std::string unit, uint64_t count, std::string tail)
      : head_(std::move(head)), unit_(std::move(unit)), count_(count), tail_(std::move(tail)) {
    // Room for a nearly full chunk plus whichever piece is appended last, so the buffer does not
    // grow later. The test builds the stream before it takes its baseline, which keeps this buffer
    // out of the measured growth.
    chunk_.reserve(kChunkSize + unit_.size() + head_.size() + tail_.size());
  }

  // The returned view points into chunk_ and holds until the next call, which overwrites the
  // buffer. Once head, units and tail are delivered, the view is empty.
  Result<std::string_view> Next() override {
    chunk_.clear();
    if (!head_done_) {
      chunk_ += head_;
      head_done_ = true;
    }
    // Units are not split, so a chunk may slightly exceed the size: with the 3-byte ",{}" and no
    // head, 21846 units make 65538 bytes.
    while (chunk_.size() < kChunkSize && count_ > 0) {
      chunk_ += unit_;
      --count_;
    }
    // A chunk that is already full leaves the tail for the next call.
    if (count_ == 0 && !tail_done_ && chunk_.size() < kChunkSize) {
      chunk_ += tail_;
      tail_done_ = true;
    }
    return std::string_view(chunk_);
  }

 private:
  static constexpr size_t kChunkSize = size_t{64} << 10;
  std::string head_;
  std::string unit_;
  uint64_t count_;
  std::string tail_;
  bool head_done_ = false;
  bool tail_done_ = false;
  std::string chunk_;
};

struct MemoryCase {
  const char* what;
  std::string head;
  std::string unit;
  uint64_t count;
  std::string tail;
  size_t dated_limit;
  std::string outcome;  // the failure's message up to its excerpts, or "N entries"
};

std::string Outcome(const Result<std::vector<FeedEntry>>& result) {
  if (result) return std::to_string(result->size()) + " entries";
  const std::string& message = result.error().message;
  return message.substr(0, message.find(", error found in #"));
}

TEST(JsonFeedMemoryTest, HoldsLittleOfWhatItPasses) {
  const std::string dated = R"({"date_published":"2024-05-01T12:30:00Z","title":"first"})";
  // The repeated part is at least 20 MB in each row, and 60 MB for ",{}". The type error row must
  // still read to the end, since that failure is reported only once the document proves
  // well-formed.
  const MemoryCase cases[] = {
      {"20 million empty items", R"({"items":[)" + dated, ",{}", 20'000'000, "]}", 1, "1 entries"},
      {"20 million undated items before the first dated one", R"({"items":[{})", ",{}", 20'000'000,
       "," + dated + "]}", 1, "1 entries"},
      {"20 million empty items, none kept", R"({"items":[{})", ",{}", 20'000'000, "]}", 0,
       "0 entries"},
      {"20 million null items", R"({"items":[null)", ",null", 20'000'000, "]}", kAllEntries,
       "0 entries"},
      {"a 60 MB text past the limit", R"({"items":[)" + dated + R"(,{"content_html":")",
       "0123456789", 6'000'000, R"("}]})", 1, "1 entries"},
      {"a 60 MB text of a key that is not read", R"({"summary":")", "0123456789", 6'000'000,
       R"(","items":[]})", kAllEntries, "0 entries"},
      {"a 60 MB key", R"({")", "0123456789", 6'000'000, R"(":1})", kAllEntries, "0 entries"},
      {"a type error, then 20 million items", R"({"expired":1,"items":[{})", ",{}", 20'000'000,
       "]}", kAllEntries, "feed.Expired: ReadBool: expect t or f, but found 1"},
      {"20 million levels of arrays", R"({"x":)", "[", 20'000'000, "", kAllEntries,
       "Skip: more than 10000 levels of nesting"},
  };
  for (const MemoryCase& c : cases) {
    RepeatedDocumentStream stream(c.head, c.unit, c.count, c.tail);
    // Taken after the stream and its strings exist, so only what the reading adds counts.
    const int64_t before = ResetHeapPeak();
    const std::string outcome = Outcome(ReadJsonFeed(stream, c.dated_limit));
    // Read before the expectations, whose own allocations could otherwise raise the peak.
    const int64_t peak = HeapPeak() - before;
    EXPECT_EQ(outcome, c.outcome) << c.what;
    // The bound is 524288 bytes, whatever the document's size.
    EXPECT_LT(peak, 512 << 10) << c.what;
  }
}

}  // namespace
}  // namespace repowatch
