// The iso-2022-jp decoder: escape sequences switch between ASCII, JIS X 0201 Roman,
// half-width katakana and JIS X 0208 (read as lead and trail bytes).
#include "feed/xml/encoding/decoders.h"
#include "feed/xml/encoding/tables.h"

namespace repowatch {

namespace {

using State = Iso2022JpState::Mode;

constexpr int kEnd = -1;  // the byte read at the end of input

}  // namespace

size_t DecodeIso2022Jp(std::string_view bytes, bool last, Iso2022JpState* decoder,
                       std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  size_t i = 0;
  State state = decoder->state;
  State output_state = decoder->output_state;  // the state an escape sequence selected last
  unsigned lead = decoder->lead;
  // Set by an escape sequence and cleared by any output: two escape sequences in a row give
  // U+FFFD, so that nothing can be hidden between them.
  bool just_escaped = decoder->just_escaped;
  // The decoder as it stood at the start of the sequence being read (in a state that gives
  // characters): with more bytes to come, the decoding of that sequence waits for them.
  Iso2022JpState at_start = *decoder;
  size_t start = 0;
  size_t out_at_start = out->size();
  for (;;) {
    const bool gives_characters = state == State::kAscii || state == State::kRoman ||
                                  state == State::kKatakana || state == State::kLeadByte;
    if (gives_characters) {
      at_start = Iso2022JpState{state, output_state, lead, just_escaped};
      start = i;
      out_at_start = out->size();
    }
    if (i == n && !last && !gives_characters) {
      *decoder = at_start;
      out->resize(out_at_start);  // what the sequence gave so far comes again with it
      return start;
    }
    int byte = i < n ? p[i++] : kEnd;
    if (gives_characters) {
      // The states that give characters: an escape byte starts a sequence, the end of input
      // ends the text, and any other byte is read by the state's own rule below.
      if (byte == 0x1B) {
        state = State::kEscapeStart;
        continue;
      }
      if (byte == kEnd) {
        *decoder = Iso2022JpState{state, output_state, lead, just_escaped};
        return n;
      }
      just_escaped = false;
    }
    switch (state) {
      case State::kAscii:
      case State::kRoman:
        if (state == State::kRoman && byte == 0x5C) {
          AppendUtf8(out, 0xA5);
        } else if (state == State::kRoman && byte == 0x7E) {
          AppendUtf8(out, 0x203E);
        } else if (byte < 0x80 && byte != 0x0E && byte != 0x0F) {
          out->push_back(static_cast<char>(byte));
        } else {
          AppendReplacement(out);
        }
        break;
      case State::kKatakana:
        if (byte >= 0x21 && byte <= 0x5F) {
          AppendUtf8(out, static_cast<uint32_t>(0xFF61 - 0x21 + byte));
        } else {
          AppendReplacement(out);
        }
        break;
      case State::kLeadByte:
        if (byte >= 0x21 && byte <= 0x7E) {
          lead = static_cast<unsigned>(byte);
          state = State::kTrailByte;
        } else {
          AppendReplacement(out);
        }
        break;
      case State::kTrailByte: {
        if (byte == 0x1B) {
          state = State::kEscapeStart;
          AppendReplacement(out);
          break;
        }
        state = State::kLeadByte;  // at the end of input, ends there on the next round
        uint32_t code_point = 0;
        if (byte >= 0x21 && byte <= 0x7E) {
          code_point = IndexCodePoint(kJis0208, kJis0208First, kJis0208Count,
                                      (lead - 0x21) * 94 + static_cast<unsigned>(byte) - 0x21);
        }
        if (code_point != 0) {
          AppendUtf8(out, code_point);
        } else {
          AppendReplacement(out);
        }
        break;
      }
      case State::kEscapeStart:
        if (byte == 0x24 || byte == 0x28) {
          lead = static_cast<unsigned>(byte);
          state = State::kEscape;
          break;
        }
        if (byte != kEnd) --i;  // read again in the current mode
        just_escaped = false;
        state = output_state;
        AppendReplacement(out);
        break;
      case State::kEscape: {
        unsigned l = lead;
        lead = 0;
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
          state = output_state = next;
          if (just_escaped) AppendReplacement(out);
          just_escaped = true;
          break;
        }
        // Not an escape sequence: the bytes after the escape byte are read again in the
        // current mode.
        i -= byte == kEnd ? 1 : 2;
        just_escaped = false;
        state = output_state;
        AppendReplacement(out);
        break;
      }
    }
  }
}

}  // namespace repowatch
