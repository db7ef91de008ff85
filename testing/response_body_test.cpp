#include "testing/response_body.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "testing/gzip.h"

namespace repowatch {
namespace {

TEST(ResponseBodyTest, KeepsPlainBytesAsTheyCome) {
  ResponseBody body(false, kMaxBodyBytes);
  EXPECT_TRUE(body.Append("<rss>"));
  EXPECT_TRUE(body.Append("</rss>"));
  body.Finish();
  LoadedDocument document = body.TakeDocument();
  EXPECT_EQ(document.bytes, "<rss></rss>");
  EXPECT_FALSE(document.stream_error.has_value());
}

TEST(ResponseBodyTest, DecodesGzipAcrossPieces) {
  std::string member = GzipMember("<feed>decoded</feed>");
  ResponseBody body(true, kMaxBodyBytes);
  for (char c : member) ASSERT_TRUE(body.Append(std::string_view(&c, 1)));
  body.Finish();
  LoadedDocument document = body.TakeDocument();
  EXPECT_EQ(document.bytes, "<feed>decoded</feed>");
  EXPECT_FALSE(document.stream_error.has_value());
}

TEST(ResponseBodyTest, TruncatedGzipKeepsWhatArrivedAndTheReason) {
  std::string text(5000, 'a');
  std::string member = GzipMember(text + "tail");
  ResponseBody body(true, kMaxBodyBytes);
  EXPECT_TRUE(body.Append(std::string_view(member).substr(0, member.size() - 8)));
  body.Finish();
  LoadedDocument document = body.TakeDocument();
  EXPECT_EQ(document.stream_error, "unexpected EOF");
  EXPECT_EQ(document.bytes, text + "tail");  // all data arrived, only the trailer is missing
}

TEST(ResponseBodyTest, CorruptGzipBreaksTheBody) {
  ResponseBody body(true, kMaxBodyBytes);
  EXPECT_FALSE(body.Append("<feed>not compressed</feed>"));
  EXPECT_FALSE(body.Append("more"));
  body.Finish();
  EXPECT_EQ(body.TakeDocument().stream_error, "gzip: invalid header");
}

TEST(ResponseBodyTest, CapOnPlainBytesKeepsTheFirstBytes) {
  ResponseBody body(false, 10);
  EXPECT_TRUE(body.Append("0123456"));
  EXPECT_TRUE(body.Append("789"));  // exactly at the cap is fine
  EXPECT_FALSE(body.Append("X"));
  body.BreakOff("transfer closed");  // a later transport failure does not replace the reason
  LoadedDocument document = body.TakeDocument();
  EXPECT_EQ(document.bytes, "0123456789");
  EXPECT_EQ(document.stream_error, "response body exceeds 10 bytes");
}

TEST(ResponseBodyTest, CapAppliesToTheDecodedSize) {
  std::string bomb = GzipMember(std::string(kMaxBodyBytes + 1, 'z'));
  ASSERT_LT(bomb.size(), size_t{1} << 20);
  ResponseBody body(true, kMaxBodyBytes);
  EXPECT_FALSE(body.Append(bomb));
  LoadedDocument document = body.TakeDocument();
  EXPECT_EQ(document.bytes.size(), kMaxBodyBytes);
  EXPECT_EQ(document.stream_error, "response body exceeds 64 MiB");
}

TEST(ResponseBodyTest, TransportFailureIsKept) {
  ResponseBody body(false, kMaxBodyBytes);
  EXPECT_TRUE(body.Append("<feed>"));
  body.BreakOff("transfer closed with 10 bytes remaining to read");
  LoadedDocument document = body.TakeDocument();
  EXPECT_EQ(document.bytes, "<feed>");
  EXPECT_EQ(document.stream_error, "transfer closed with 10 bytes remaining to read");
}

TEST(ResponseBodyTest, AnnouncedLengthMakesRoomButDoesNotLimitTheBytes) {
  struct Case {
    bool gzip;
    uint64_t announced;
    bool room_made;
  };
  const Case cases[] = {
      {false, 1000, true},   // fits under the cap: room made at once
      {false, 2000, true},   // exactly the cap
      {false, 2001, false},  // past the cap: no room made for a body that cannot be kept
      {true, 1000, false},   // a gzip body's length is that of the compressed bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced);
    ResponseBody probe(c.gzip, 2000);
    probe.ExpectLength(c.announced);
    EXPECT_EQ(probe.TakeDocument().bytes.capacity() >= c.announced, c.room_made);
  }
  // A length announced too small or too large changes nothing about what is kept.
  ResponseBody small(false, 2000);
  small.ExpectLength(3);
  EXPECT_TRUE(small.Append("<feed>"));
  EXPECT_TRUE(small.Append("</feed>"));
  small.Finish();
  EXPECT_EQ(small.TakeDocument().bytes, "<feed></feed>");
  ResponseBody large(false, 10);
  large.ExpectLength(10);
  EXPECT_TRUE(large.Append("0123456789"));
  EXPECT_FALSE(large.Append("X"));
  LoadedDocument capped = large.TakeDocument();
  EXPECT_EQ(capped.bytes, "0123456789");
  EXPECT_EQ(capped.stream_error, "response body exceeds 10 bytes");
}

TEST(ResponseBodyTest, ManyPiecesArriveInOrder) {
  // Enough pieces to grow the buffer several times past its first step.
  std::string expected;
  ResponseBody body(false, kMaxBodyBytes);
  for (int i = 0; expected.size() < (size_t{3} << 20); ++i) {
    std::string piece = std::to_string(i) + std::string(static_cast<size_t>(i % 97) * 100, 'x');
    expected += piece;
    ASSERT_TRUE(body.Append(piece));
  }
  body.Finish();
  EXPECT_EQ(body.TakeDocument().bytes, expected);
}

}  // namespace
}  // namespace repowatch
