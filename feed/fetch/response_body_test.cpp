/*
 * Runs the same raw bytes through two readings and demands equal results: ResponseBody, which is
 * pushed chunks with Append, and ResponseBodyStream, which is pulled with Next. Both results are
 * put in a LoadedDocument, so agreement means equal bytes and an equal optional failure text. A
 * MemoryDocumentStream plays the wire, cutting the input into chunks of a chosen size and ending
 * cleanly or with a given error. A separate test drives the stream alone with gzip data that
 * decodes to one byte more than the default cap.
 */
#include "feed/fetch/response_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "testing/gzip.h"
#include "testing/response_body.h"

namespace repowatch {
namespace {

// The body as the whole-body reading keeps it: every raw chunk appended, then the end.
LoadedDocument KeptWhole(std::string_view raw, const std::optional<std::string>& error, bool gzip,
                         uint64_t max_bytes, size_t chunk) {
  ResponseBody body(gzip, max_bytes);
  for (size_t at = 0; at < raw.size(); at += chunk) {
    // A false return ends the feeding early, but the body is still told below how the input ended,
    // so one of BreakOff and Finish runs before TakeDocument.
    if (!body.Append(raw.substr(at, chunk))) break;
  }
  if (error) {
    body.BreakOff(*error);
  } else {
    body.Finish();
  }
  return body.TakeDocument();
}

// The body as the stream hands it out, with the largest chunk seen.
LoadedDocument Streamed(std::string_view raw, const std::optional<std::string>& error, bool gzip,
                        uint64_t max_bytes, size_t chunk, size_t* largest) {
  // The stream keeps a reference to `wire`, so `wire` is declared first and destroyed last.
  MemoryDocumentStream wire(raw, error, chunk);
  ResponseBodyStream body(wire, gzip, max_bytes);
  LoadedDocument document;
  for (;;) {
    Result<std::string_view> piece = body.Next();
    if (!piece) {
      document.stream_error = piece.error().message;
      // A failure repeats.
      Result<std::string_view> again = body.Next();
      EXPECT_FALSE(again.has_value());
      if (!again) {
        EXPECT_EQ(again.error().message, *document.stream_error);
      }
      return document;
    }
    if (piece->empty()) {
      EXPECT_TRUE(body.Next().has_value() && body.Next()->empty());  // so does the end
      return document;
    }
    *largest = std::max(*largest, piece->size());
    // The view may point into a buffer that the next call reuses, so its bytes are copied before
    // the loop goes on. They stay in the document if a later call fails.
    document.bytes.append(*piece);
  }
}

// The stream hands out exactly the bytes and the failure that the whole body keeps, for
// plain and gzip bodies, whole, cut, corrupt, broken off and past the cap, in any chunking;
// and a gzip body comes out in bounded chunks however well it compresses.
TEST(ResponseBodyStreamTest, HandsOutWhatTheWholeBodyKeeps) {
  // The text is 6 + 300000 + 5 + 7 = 300018 bytes, which takes several decoded chunks of about
  // 65536 bytes.
  const std::string text = "<feed>" + std::string(300000, 'a') + "caf\xc3\xa9</feed>";
  const std::string member = GzipMember(text);
  const std::string two_members = GzipMember("<feed>") + GzipMember("</feed>");
  std::string corrupt_late = member;
  // Flipping bits in the middle leaves the gzip header intact, so decoding gets under way before
  // the damage is met.
  corrupt_late[member.size() / 2] ^= 0x55;
  struct Case {
    std::string label;
    std::string raw;
    bool gzip;
    uint64_t max_bytes;
  } cases[] = {
      {"plain", text, false, kMaxBodyBytes},
      {"plain at the cap", "0123456789", false, 10},
      {"plain past the cap", "0123456789X", false, 10},
      {"empty", "", false, kMaxBodyBytes},
      {"gzip", member, true, kMaxBodyBytes},
      {"gzip empty", "", true, kMaxBodyBytes},
      {"gzip two members", two_members, true, kMaxBodyBytes},
      {"gzip cut in the data", member.substr(0, member.size() / 3), true, kMaxBodyBytes},
      {"gzip cut in the trailer", member.substr(0, member.size() - 3), true, kMaxBodyBytes},
      {"gzip corrupt late", corrupt_late, true, kMaxBodyBytes},
      {"gzip not gzip", "<feed/>", true, kMaxBodyBytes},
      {"gzip trailing garbage", member + "xx", true, kMaxBodyBytes},
      {"gzip at the cap", member, true, text.size()},
      {"gzip past the cap", member, true, text.size() - 1},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
      // One call per byte would be slow for large inputs such as the 300018-byte plain text.
      if (chunk == 1 && c.raw.size() > 100000) continue;
      for (const std::optional<std::string>& error :
           {std::optional<std::string>(), std::optional<std::string>("closed")}) {
        SCOPED_TRACE(c.label + ", chunks of " + std::to_string(chunk) +
                     (error ? ", broken off" : ""));
        size_t largest = 0;
        LoadedDocument streamed = Streamed(c.raw, error, c.gzip, c.max_bytes, chunk, &largest);
        LoadedDocument whole = KeptWhole(c.raw, error, c.gzip, c.max_bytes, chunk);
        EXPECT_EQ(streamed.bytes.size(), whole.bytes.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print both bodies; the size
        // check above gives the numbers.
        EXPECT_TRUE(streamed.bytes == whole.bytes);
        EXPECT_EQ(streamed.stream_error, whole.stream_error);
        if (c.gzip) {
          // The bound is 65536 + 16384 = 81920 bytes, as a decoded chunk may run somewhat over its
          // nominal size. Plain bodies are exempt because their chunks are the raw ones, here up
          // to 1 MiB.
          EXPECT_LE(largest, ResponseBodyStream::kDecodedChunkBytes + (size_t{16} << 10));
        }
      }
    }
  }
}

TEST(ResponseBodyStreamTest, GzipBombComesOutInBoundedChunksUpToTheCap) {
  const std::string bomb = GzipMember(std::string(kMaxBodyBytes + 1, 'z'));
  MemoryDocumentStream wire(bomb);
  ResponseBodyStream body(wire, true);
  uint64_t total = 0;
  for (;;) {
    Result<std::string_view> piece = body.Next();
    if (!piece) {
      EXPECT_EQ(piece.error().message, "response body exceeds 64 MiB");
      break;
    }
    // An empty piece would mean a clean end, which must not come before the cap's failure.
    ASSERT_FALSE(piece->empty());
    ASSERT_LE(piece->size(), ResponseBodyStream::kDecodedChunkBytes + (size_t{16} << 10));
    total += piece->size();
  }
  // The cap cuts nothing short: all 67108864 permitted bytes come out before the failure.
  EXPECT_EQ(total, kMaxBodyBytes);
}

}  // namespace
}  // namespace repowatch
