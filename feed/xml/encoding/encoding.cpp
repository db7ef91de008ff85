/*
 * Looks up a charset label in a table and decodes byte pieces with the encoding found. Decode
 * passes the bytes to DecodeSome, which switches to the encoding's decoder and reports how many
 * bytes it took; Decode keeps the rest in held_ and puts it before the next piece. The modes that
 * must outlast a call, iso_2022_jp_ and replaced_, live in the object, so one StreamDecoder serves
 * one input from start to end.
 */
#include "feed/xml/encoding/encoding.h"

#include "feed/xml/encoding/decoders.h"
#include "feed/xml/encoding/tables.h"
#include "util/ascii.h"
#include "util/quote.h"

namespace repowatch {

Result<const Encoding*> FindEncoding(std::string_view label) {
  std::string_view trimmed = label;
  while (!trimmed.empty() && IsAsciiWhitespace(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && IsAsciiWhitespace(trimmed.back())) trimmed.remove_suffix(1);
  // An empty or overlong label goes straight to the failure; an overlong one would overrun
  // `lower`.
  if (!trimmed.empty() && trimmed.size() <= static_cast<size_t>(kMaxLabelLength)) {
    char lower[kMaxLabelLength];
    for (size_t i = 0; i < trimmed.size(); ++i) lower[i] = ToLowerAscii(trimmed[i]);
    // Finds entries only while the table is sorted in the byte order of compare() and holds
    // lower-case labels.
    int low = 0, high = kEncodingLabelCount;  // binary search over [low, high)
    while (low < high) {
      int middle = low + (high - low) / 2;
      int order = std::string_view(kEncodingLabels[middle].label)
                      .compare(std::string_view(lower, trimmed.size()));
      if (order == 0) return kEncodingLabels[middle].encoding;
      if (order < 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
  }
  return Fail("unsupported charset: " + Quote(label));
}

size_t StreamDecoder::DecodeSome(std::string_view bytes, bool last, std::string* out) {
  switch (encoding_->kind) {
    case DecoderKind::kUtf8: return DecodeUtf8Replacing(bytes, last, out);
    case DecoderKind::kSingleByte: return DecodeSingleByte(bytes, encoding_->single_byte, out);
    case DecoderKind::kGb18030: return DecodeGb18030(bytes, last, out);
    case DecoderKind::kBig5: return DecodeBig5(bytes, last, out);
    case DecoderKind::kEucJp: return DecodeEucJp(bytes, last, out);
    case DecoderKind::kIso2022Jp: return DecodeIso2022Jp(bytes, last, &iso_2022_jp_, out);
    case DecoderKind::kShiftJis: return DecodeShiftJis(bytes, last, out);
    case DecoderKind::kEucKr: return DecodeEucKr(bytes, last, out);
    case DecoderKind::kReplacement:
      if (!bytes.empty() && !replaced_) {
        AppendReplacement(out);
        replaced_ = true;
      }
      // Later input counts as decoded too, though it adds no output, so nothing is held.
      return bytes.size();
    case DecoderKind::kUtf16Be: return DecodeUtf16(bytes, true, last, out);
    case DecoderKind::kUtf16Le: return DecodeUtf16(bytes, false, last, out);
    case DecoderKind::kUserDefined: return DecodeUserDefined(bytes, out);
  }
  return bytes.size();
}

void StreamDecoder::Decode(std::string_view bytes, bool last, std::string* out) {
  if (held_.empty()) {
    const size_t decoded = DecodeSome(bytes, last, out);
    held_.assign(bytes.substr(decoded));
    return;
  }
  // A held sequence is at most a few bytes; it is decoded with what follows it.
  held_.append(bytes);
  const size_t decoded = DecodeSome(held_, last, out);
  // What stays is the start of a sequence still incomplete; with `last` nothing stays, as the
  // decoders then take every byte.
  held_.erase(0, decoded);
}

}  // namespace repowatch
