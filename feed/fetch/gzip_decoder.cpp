#include "feed/fetch/gzip_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace repowatch {

namespace {

// windowBits 15 with 16 added: the largest window, gzip wrapper only.
constexpr int kGzipWindowBits = 15 + 16;
constexpr size_t kChunk = 16384;

}  // namespace

GzipDecoder::GzipDecoder() {
  ready_ = inflateInit2(&stream_, kGzipWindowBits) == Z_OK;
  if (!ready_) error_ = "gzip: cannot set up the decoder";
}

bool GzipDecoder::StartMember() {
  header_ = gz_header{};
  in_trailer_ = false;
  return inflateGetHeader(&stream_, &header_) == Z_OK;
}

GzipDecoder::~GzipDecoder() {
  if (ready_) inflateEnd(&stream_);
}

Result<void> GzipDecoder::Failed() {
  if (header_.done != 1) {
    error_ = "gzip: invalid header";
  } else if (in_trailer_) {
    error_ = "gzip: invalid checksum";
  } else {
    error_ = std::string("gzip: ") + (stream_.msg != nullptr ? stream_.msg : "corrupt data");
  }
  return Fail(error_);
}

Result<size_t> GzipDecoder::DecodeSome(std::string_view input, std::string* out,
                                       size_t max_growth) {
  if (!error_.empty()) return Fail(error_);
  unsigned char buffer[kChunk];
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream_.avail_in = static_cast<uInt>(std::min<size_t>(input.size(), UINT32_MAX));
  const size_t start = out->size();
  // Invariant: the input before next_in is decoded and its output appended to *out, except
  // what zlib holds back when output_full_ is set.
  while ((stream_.avail_in > 0 || output_full_) && out->size() - start < max_growth) {
    if (!in_member_) {
      // The next bytes start a new member: after the first one, zlib needs a reset.
      if (member_ended_ && inflateReset(&stream_) != Z_OK) return std::unexpected(Failed().error());
      if (!StartMember()) return std::unexpected(Failed().error());
      in_member_ = true;
    }
    stream_.next_out = buffer;
    stream_.avail_out = kChunk;
    // Z_BLOCK returns at block ends too, so that the end of the last block, where the
    // trailer begins, is seen.
    int rc = inflate(&stream_, Z_BLOCK);
    if ((stream_.data_type & 64) != 0 && (stream_.data_type & 128) != 0) in_trailer_ = true;
    size_t produced = kChunk - stream_.avail_out;
    out->append(reinterpret_cast<const char*>(buffer), produced);
    output_full_ = stream_.avail_out == 0;
    if (rc == Z_STREAM_END) {
      in_member_ = false;
      member_ended_ = true;
      output_full_ = false;
    } else if (rc == Z_BUF_ERROR) {
      if (stream_.avail_in == 0 && !output_full_) break;  // needs more input
      return std::unexpected(Failed().error());
    } else if (rc != Z_OK) {
      return std::unexpected(Failed().error());
    }
  }
  return input.size() - stream_.avail_in;
}

Result<void> GzipDecoder::Finish() {
  if (!error_.empty()) return Fail(error_);
  if (in_member_) {
    error_ = "unexpected EOF";
    return Fail(error_);
  }
  return {};
}

}  // namespace repowatch
