// Character decoders of the WHATWG Encoding Standard, selected by label.
#ifndef REPOWATCH_FEED_XML_ENCODING_ENCODING_H_
#define REPOWATCH_FEED_XML_ENCODING_ENCODING_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "util/error.h"

namespace repowatch {

struct Encoding;  // one of the standard's 40 encodings

// The encoding a label selects: the label is trimmed of white space, lower-cased and looked
// up exactly in the standard's label table. Fails with "unsupported charset: " + Quote(label)
// (the label as given).
Result<const Encoding*> FindEncoding(std::string_view label);

// What the iso-2022-jp decoder carries from one piece of input to the next.
struct Iso2022JpState {
  enum class Mode : uint8_t {
    kAscii,
    kRoman,
    kKatakana,
    kLeadByte,
    kTrailByte,
    kEscapeStart,
    kEscape
  };
  Mode state = Mode::kAscii;
  Mode output_state = Mode::kAscii;  // the mode an escape sequence selected last
  unsigned lead = 0;
  bool just_escaped = false;  // the last thing read was an escape sequence
};

// Decodes bytes that arrive in pieces to UTF-8 with the encoding's decoder: no byte order
// mark sniffing, every malformed sequence replaced by U+FFFD ("replacement" gives one U+FFFD
// for non-empty input). The output of all calls together is the same wherever the pieces
// were cut.
class StreamDecoder {
 public:
  explicit StreamDecoder(const Encoding* encoding) : encoding_(encoding) {}

  // Appends the UTF-8 form of `bytes` to *out. A sequence cut off at the end is held until
  // the next call; `last` says no bytes follow, and the held bytes are decoded as at the
  // end of input.
  void Decode(std::string_view bytes, bool last, std::string* out);

 private:
  // Decodes `bytes` with the encoding's decoder; returns the bytes decoded.
  size_t DecodeSome(std::string_view bytes, bool last, std::string* out);

  const Encoding* encoding_;
  std::string held_;            // the undecoded end of the previous call's bytes
  Iso2022JpState iso_2022_jp_;  // the mode of an iso-2022-jp decoder
  bool replaced_ = false;       // "replacement": its one U+FFFD has been given
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_ENCODING_ENCODING_H_
