// The iso-2022-jp decoder: escape sequences switch between ASCII, JIS X 0201 Roman,
// half-width katakana and JIS X 0208 (read as lead and trail bytes).
#include "feed/xml/encoding/decoders.h"
#include "feed/xml/encoding/tables.h"

namespace repowatch {

namespace {

using State = Iso2022JpState::Mode;

constexpr int kEnd = -1;  // the byte read at the end of input

// Whether `state` is one that gives characters (as against the middle of a lead/trail pair
// or of an escape sequence).
bool GivesCharacters(State state) {
  return state == State::kAscii || state == State::kRoman || state == State::kKatakana ||
         state == State::kLeadByte;
}

// Reads `byte` (not an escape byte, not kEnd) in a state that gives characters.
void ReadInMode(Iso2022JpState& d, int byte, std::string* out) {
  switch (d.state) {
    case State::kAscii:
    case State::kRoman:
      if (d.state == State::kRoman && byte == 0x5C) {
        AppendUtf8(out, 0xA5);
      } else if (d.state == State::kRoman && byte == 0x7E) {
        AppendUtf8(out, 0x203E);
      } else if (byte < 0x80 && byte != 0x0E && byte != 0x0F) {
        out->push_back(static_cast<char>(byte));
      } else {
        AppendReplacement(out);
      }
      return;
    case State::kKatakana:
      if (byte >= 0x21 && byte <= 0x5F) {
        AppendUtf8(out, static_cast<uint32_t>(0xFF61 - 0x21 + byte));
      } else {
        AppendReplacement(out);
      }
      return;
    case State::kLeadByte:
      if (byte >= 0x21 && byte <= 0x7E) {
        d.lead = static_cast<unsigned>(byte);
        d.state = State::kTrailByte;
      } else {
        AppendReplacement(out);
      }
      return;
    default: return;  // not a state that gives characters
  }
}

// Reads `byte` (kEnd at the end of input) as the trail of the JIS X 0208 pair whose lead is
// d.lead.
void ReadTrailByte(Iso2022JpState& d, int byte, std::string* out) {
  if (byte == 0x1B) {
    d.state = State::kEscapeStart;
    AppendReplacement(out);
    return;
  }
  d.state = State::kLeadByte;  // at the end of input, ends there on the next round
  uint32_t code_point = 0;
  if (byte >= 0x21 && byte <= 0x7E) {
    code_point = IndexCodePoint(kJis0208, kJis0208First, kJis0208Count,
                                (d.lead - 0x21) * 94 + static_cast<unsigned>(byte) - 0x21);
  }
  if (code_point != 0) {
    AppendUtf8(out, code_point);
  } else {
    AppendReplacement(out);
  }
}

// Reads `byte` (kEnd at the end of input) inside an escape sequence (d.state kEscapeStart
// or kEscape). Returns how many of the bytes read so far are to be read again in the
// current mode: 0, 1 or 2.
size_t ReadEscapeByte(Iso2022JpState& d, int byte, std::string* out) {
  if (d.state == State::kEscapeStart) {
    if (byte == 0x24 || byte == 0x28) {
      d.lead = static_cast<unsigned>(byte);
      d.state = State::kEscape;
      return 0;
    }
    d.just_escaped = false;
    d.state = d.output_state;
    AppendReplacement(out);
    return byte == kEnd ? 0 : 1;
  }
  const unsigned l = d.lead;
  d.lead = 0;
  bool selected = true;
  State next = State::kAscii;
  if (l == 0x28 && byte == 0x42) {
    next = State::kAscii;
  } else if (l == 0x28 && byte == 0x4A) {
    next = State::kRoman;
  } else if (l == 0x28 && byte == 0x49) {
    next = State::kKatakana;
  } else if (l == 0x24 && (byte == 0x40 || byte == 0x42)) {
    next = State::kLeadByte;
  } else {
    selected = false;
  }
  if (selected) {
    d.state = d.output_state = next;
    if (d.just_escaped) AppendReplacement(out);
    d.just_escaped = true;
    return 0;
  }
  // Not an escape sequence: the bytes after the escape byte are read again in the current
  // mode.
  d.just_escaped = false;
  d.state = d.output_state;
  AppendReplacement(out);
  return byte == kEnd ? 1 : 2;
}

}  // namespace

// Loop invariant: bytes[0, i) are decoded into `out` with `d` the decoder after them; when
// d.state gives characters, `at_start`, `start` and `out_at_start` describe that point, and
// otherwise the point where the sequence being read (a pair or an escape sequence) began.
size_t DecodeIso2022Jp(std::string_view bytes, bool last, Iso2022JpState* decoder,
                       std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  Iso2022JpState d = *decoder;
  // The decoder as it stood at the start of the sequence being read (in a state that gives
  // characters): with more bytes to come, the decoding of that sequence waits for them.
  Iso2022JpState at_start = d;
  size_t start = 0;
  size_t out_at_start = out->size();
  for (;;) {
    const bool gives_characters = GivesCharacters(d.state);
    if (gives_characters) {
      at_start = d;
      start = i;
      out_at_start = out->size();
    }
    if (i == n && !last && !gives_characters) {
      *decoder = at_start;
      out->resize(out_at_start);  // what the sequence gave so far comes again with it
      return start;
    }
    const int byte = i < n ? p[i++] : kEnd;
    if (gives_characters) {
      // An escape byte starts a sequence, the end of input ends the text, and any other
      // byte is read by the state's own rule. Any output clears `just_escaped`: two escape
      // sequences in a row give U+FFFD, so that nothing can be hidden between them.
      if (byte == 0x1B) {
        d.state = State::kEscapeStart;
        continue;
      }
      if (byte == kEnd) {
        *decoder = d;
        return n;
      }
      d.just_escaped = false;
      ReadInMode(d, byte, out);
    } else if (d.state == State::kTrailByte) {
      ReadTrailByte(d, byte, out);
    } else {
      i -= ReadEscapeByte(d, byte, out);
    }
  }
}

}  // namespace repowatch
