#include "feed/xml/encoding/encoding.h"

#include "feed/xml/encoding/decoders.h"
#include "feed/xml/encoding/tables.h"
#include "util/quote.h"

namespace repowatch {

namespace {

bool IsAsciiWhiteSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

Result<const Encoding*> FindEncoding(std::string_view label) {
  std::string_view trimmed = label;
  while (!trimmed.empty() && IsAsciiWhiteSpace(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && IsAsciiWhiteSpace(trimmed.back())) trimmed.remove_suffix(1);
  if (!trimmed.empty() && trimmed.size() <= static_cast<size_t>(kMaxLabelLength)) {
    char lower[kMaxLabelLength];
    for (size_t i = 0; i < trimmed.size(); ++i) {
      char c = trimmed[i];
      lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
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

const char* EncodingName(const Encoding* encoding) { return encoding->name; }

std::string DecodeToUtf8(const Encoding* encoding, std::string_view bytes) {
  std::string out;
  // Most text grows by at most half when decoded (two-byte CJK to three-byte UTF-8).
  if (bytes.size() < out.max_size() / 2) out.reserve(bytes.size() + bytes.size() / 2);
  switch (encoding->kind) {
    case DecoderKind::kUtf8: DecodeUtf8Replacing(bytes, &out); break;
    case DecoderKind::kSingleByte: DecodeSingleByte(bytes, encoding->single_byte, &out); break;
    case DecoderKind::kGb18030: DecodeGb18030(bytes, &out); break;
    case DecoderKind::kBig5: DecodeBig5(bytes, &out); break;
    case DecoderKind::kEucJp: DecodeEucJp(bytes, &out); break;
    case DecoderKind::kIso2022Jp: DecodeIso2022Jp(bytes, &out); break;
    case DecoderKind::kShiftJis: DecodeShiftJis(bytes, &out); break;
    case DecoderKind::kEucKr: DecodeEucKr(bytes, &out); break;
    case DecoderKind::kReplacement:
      if (!bytes.empty()) AppendReplacement(&out);
      break;
    case DecoderKind::kUtf16Be: DecodeUtf16(bytes, true, &out); break;
    case DecoderKind::kUtf16Le: DecodeUtf16(bytes, false, &out); break;
    case DecoderKind::kUserDefined: DecodeUserDefined(bytes, &out); break;
  }
  return out;
}

}  // namespace repowatch
