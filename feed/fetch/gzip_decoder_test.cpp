#include "feed/fetch/gzip_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "testing/gzip.h"

namespace repowatch {
namespace {

constexpr uint64_t kNoLimit = UINT64_MAX;

// Decodes `input` in pieces of `piece` bytes, then finishes; returns the output or the error.
std::string DecodeAll(const std::string& input, size_t piece) {
  GzipDecoder decoder;
  std::string out;
  for (size_t at = 0; at < input.size(); at += piece) {
    Result<void> ok =
        DecodeGzip(decoder, std::string_view(input).substr(at, piece), &out, kNoLimit);
    if (!ok) return "error: " + ok.error().message;
  }
  Result<void> end = decoder.Finish();
  return end ? out : "error: " + end.error().message;
}

const std::string kFeed = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title></feed>";

TEST(GzipDecoderTest, DecodesWhateverTheInputPieces) {
  std::string member = GzipMember(kFeed);
  for (size_t piece : {size_t{1}, size_t{7}, member.size()}) {
    EXPECT_EQ(DecodeAll(member, piece), kFeed) << piece;
  }
}

TEST(GzipDecoderTest, DecodesMembersOneAfterAnother) {
  std::string two = GzipMember("first,") + GzipMember("") + GzipMember("second");
  EXPECT_EQ(DecodeAll(two, 1), "first,second");
  EXPECT_EQ(DecodeAll(two, two.size()), "first,second");
}

TEST(GzipDecoderTest, NamesTheFault) {
  std::string member = GzipMember(kFeed);
  std::string bad_magic = member;
  bad_magic[0] = 'x';
  std::string bad_crc = member;
  bad_crc[bad_crc.size() - 6] ^= 0x55;  // inside the CRC-32 of the trailer
  std::string bad_length = member;
  bad_length[bad_length.size() - 1] ^= 0x01;  // the trailer's length
  std::string bad_flags = member;
  bad_flags[3] = '\xe0';  // reserved header flag bits
  std::string bad_method = member;
  bad_method[2] = 7;
  // A member of many deflate blocks: the checksum is found past all of them.
  std::string long_text;
  for (int i = 0; long_text.size() < (1 << 20); ++i) long_text += std::to_string(i * 7919) + ",";
  std::string long_bad_crc = GzipMember(long_text);
  long_bad_crc[long_bad_crc.size() - 8] ^= 0x01;
  std::string bad_data = member;
  for (size_t i = 10; i < bad_data.size() - 8; ++i) bad_data[i] = '\xff';

  const std::pair<std::string, std::string> cases[] = {
      {bad_magic, "error: gzip: invalid header"},
      {"plain text, not gzip", "error: gzip: invalid header"},
      {bad_crc, "error: gzip: invalid checksum"},
      {bad_length, "error: gzip: invalid checksum"},
      {bad_flags, "error: gzip: invalid header"},
      {bad_method, "error: gzip: invalid header"},
      {long_bad_crc, "error: gzip: invalid checksum"},
      {member + bad_method, "error: gzip: invalid header"},
      {member + bad_crc, "error: gzip: invalid checksum"},
      {member.substr(0, member.size() - 3), "error: unexpected EOF"},
      {member.substr(0, 5), "error: unexpected EOF"},
      {member + "garbage", "error: gzip: invalid header"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(DecodeAll(input, 3), expected);
  }
  std::string corrupt = DecodeAll(bad_data, bad_data.size());
  EXPECT_EQ(corrupt.rfind("error: gzip: ", 0), 0u) << corrupt;
}

TEST(GzipDecoderTest, StopsSoonAfterTheLimit) {
  std::string bomb = GzipMember(std::string(8 << 20, '\0'));
  GzipDecoder decoder;
  std::string out;
  ASSERT_TRUE(DecodeGzip(decoder, bomb, &out, 1000).has_value());
  EXPECT_GT(out.size(), 1000u);
  EXPECT_LT(out.size(), 1000u + 64 * 1024);
}

TEST(GzipDecoderTest, StaysFailedAfterAFault) {
  GzipDecoder decoder;
  std::string out;
  EXPECT_FALSE(DecodeGzip(decoder, "not gzip", &out, kNoLimit).has_value());
  Result<void> again = DecodeGzip(decoder, GzipMember("x"), &out, kNoLimit);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "gzip: invalid header");
  EXPECT_FALSE(decoder.Finish().has_value());
}

}  // namespace
}  // namespace repowatch
