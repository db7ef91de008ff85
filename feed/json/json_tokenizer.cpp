/*
 * Pulls JSON values out of a byte buffer on demand, building no tree: a caller opens an object or
 * array, loops over NextMember or NextElement, and reads or skips each value before asking for the
 * next. The methods share one cursor, position_, and each picks up where the last one stopped. A
 * method that returns false has filled JsonProblem with a message and the cursor, and nothing
 * rewinds to the start of the value, so reading cannot resume after a failure. The decoding
 * readers take null as an empty, zero or false value.
 */
#include "feed/json/json_tokenizer.h"

#include <array>
#include <charconv>
#include <cstring>

#include "util/quote.h"

namespace repowatch {

namespace {

// Byte classes inside strings: kEndsRun stops the decoding copy loop (quote, backslash);
// kEndsStrictRun stops the strict loop, which also refuses raw control bytes.
constexpr uint8_t kEndsRun = 1;
// A separate bit from kEndsRun, so one table serves both loops: a raw tab ends a strict run but is
// copied like any other byte when decoding.
constexpr uint8_t kEndsStrictRun = 2;

// Bytes from 0x80 up stay in neither class, so text that is not ASCII, or not even valid UTF-8,
// passes through both loops unexamined.
constexpr std::array<uint8_t, 256> MakeStringClasses() {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[c] = kEndsStrictRun;
  classes['"'] = kEndsRun | kEndsStrictRun;
  classes['\\'] = kEndsRun | kEndsStrictRun;
  return classes;
}

constexpr std::array<uint8_t, 256> kStringClasses = MakeStringClasses();

// Eight string bytes at a time: a word holding none of the bytes that end a run is passed
// over whole; a word holding one is looked at byte by byte.
uint64_t LoadWord(const char* bytes) {
  uint64_t word;
  // Copying with memcpy allows a load from any address, aligned or not. The byte order of the
  // result does not matter, since the tests on a word only ask whether some byte matches. The
  // caller must have 8 bytes left.
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Multiplying kOnes by a byte value repeats it in all eight bytes: kOnes * 0x22 is
// 0x2222222222222222.
constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Whether some byte of `word` is zero (exact as a yes/no answer).
bool HasZeroByte(uint64_t word) { return ((word - kOnes) & ~word & kHighBits) != 0; }

// XOR with a repeated character turns exactly the matching bytes into zero, which reduces the
// search to HasZeroByte.
bool HasQuoteOrBackslash(uint64_t word) {
  return HasZeroByte(word ^ (kOnes * '"')) || HasZeroByte(word ^ (kOnes * '\\'));
}

// Whether some byte of `word` is below 0x20.
bool HasByteBelow0x20(uint64_t word) { return ((word - kOnes * 0x20) & ~word & kHighBits) != 0; }

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Takes an int so that the -1 standing for end of input is simply not a digit; the digit loops
// below stop at the end without a check of their own.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 4 hex digits at `at` without consuming; -1 when they are not all there.
int PeekHex4(std::string_view bytes, size_t at) {
  // Needs `at` to be no greater than the size, or the unsigned subtraction would wrap and let the
  // loop read past the end.
  if (bytes.size() - at < 4) return -1;
  int unit = 0;
  for (size_t i = 0; i < 4; ++i) {
    int digit = HexValue(static_cast<unsigned char>(bytes[at + i]));
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

std::string DecimalText(uint64_t value) {
  // The largest uint64 has 20 digits, so the conversion always fits and its error code can be
  // ignored.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

constexpr uint64_t kInt64Limit = uint64_t{1} << 63;  // magnitude of the smallest int64

}  // namespace

// Builds the end of an error message: two excerpts around `position`, reaching up to 10 and up to
// 50 bytes to each side, cut short at the ends of the input.
std::string JsonFailureTail(std::string_view bytes, size_t position) {
  // Without this clamp the subtraction from bytes.size() in the excerpt could wrap.
  if (position > bytes.size()) position = bytes.size();
  auto excerpt = [&](size_t reach) {
    size_t begin = position > reach ? position - reach : 0;
    size_t end = bytes.size() - position > reach ? position + reach : bytes.size();
    return bytes.substr(begin, end - begin);
  };
  std::string_view near = excerpt(10);
  std::string tail = ", error found in #";
  // Gives the offset of the failure within the short excerpt, not within the input: position 13
  // yields 10, because the excerpt starts at byte 3, while position 1 yields 1.
  tail += DecimalText(position - (position > 10 ? position - 10 : 0));
  tail += " byte of ...|";
  tail += near;
  tail += "|..., bigger context ...|";
  tail += excerpt(50);
  tail += "|...";
  return tail;
}

void JsonTokenizer::SkipSpace() {
  while (position_ < bytes_.size() && IsSpace(static_cast<unsigned char>(bytes_[position_]))) {
    ++position_;
  }
}

// Returns false so that callers can fail and leave in one statement. The recorded position counts
// the bytes consumed so far, including an offending byte that was already taken.
bool JsonTokenizer::FailHere(std::string_view step, std::string_view text, JsonProblem* problem) const {
  problem->message.assign(step);
  problem->message += ": ";
  problem->message += text;
  problem->position = position_;
  return false;
}

// Appends the last consumed byte to the message, so the offending byte must have been taken first.
// Callers that only peeked call Advance before coming here.
bool JsonTokenizer::FailAtByte(std::string_view step, std::string_view text,
                               JsonProblem* problem) const {
  FailHere(step, text, problem);
  problem->message.push_back(bytes_[position_ - 1]);
  return false;
}

bool JsonTokenizer::FailAtEnd(std::string_view step, JsonProblem* problem) const {
  return FailHere(step, "unexpected end of input", problem);
}

// Going through unsigned char keeps byte 0xFF at 255, distinct from the -1 that means end of
// input.
int JsonTokenizer::NextByte() {
  if (AtEnd()) return -1;
  return static_cast<unsigned char>(bytes_[position_++]);
}

bool JsonTokenizer::ReadStringOrNull(std::string* out, JsonProblem* problem) {
  SkipSpace();
  out->clear();
  int c = NextByte();
  if (c == '"') return ReadStringBody(out, problem);
  if (c == 'n') {
    // Steps back onto the n, since SkipLiteral matches the whole word from its first letter.
    --position_;
    return SkipLiteral("null", "ReadString", problem);
  }
  if (c < 0) return FailAtEnd("ReadString", problem);
  return FailAtByte("ReadString", "expects \" or n, but found ", problem);
}

// Expects the opening quote to be consumed already, and appends to `*out` without clearing it,
// which is left to the callers. On failure `*out` keeps what was decoded up to then.
bool JsonTokenizer::ReadStringBody(std::string* out, JsonProblem* problem) {
  const char* data = bytes_.data();
  const size_t size = bytes_.size();
  for (;;) {
    // Copy the run up to the next quote or backslash in one piece.
    size_t run = position_;
    size_t at = position_;
    while (size - at >= 8 && !HasQuoteOrBackslash(LoadWord(data + at))) at += 8;
    while (at < size && !(kStringClasses[static_cast<unsigned char>(data[at])] & kEndsRun)) ++at;
    out->append(data + run, at - run);
    position_ = at;
    int c = NextByte();
    if (c == '"') return true;
    if (c < 0) return FailAtEnd("ReadString", problem);
    // A backslash: one escape.
    c = NextByte();
    switch (c) {
      case '"': case '\\': case '/': out->push_back(static_cast<char>(c)); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'u': {
        // Surrogates that do not pair become U+FFFD instead of failing the string, so only a bad
        // hex digit or the end of input is an error here.
        unsigned unit;
        if (!ReadHex4(&unit, problem)) return false;
        if (unit >= 0xD800 && unit < 0xDC00) {
          // A high surrogate pairs only with a low surrogate escape right after it.
          int low = -1;
          if (size - position_ >= 6 && data[position_] == '\\' && data[position_ + 1] == 'u') {
            low = PeekHex4(bytes_, position_ + 2);
          }
          if (low >= 0xDC00 && low < 0xE000) {
            position_ += 6;
            AppendUtf8(out, 0x10000 + ((static_cast<int>(unit) - 0xD800) << 10) + (low - 0xDC00));
          } else {
            AppendUtf8(out, 0xFFFD);
          }
        } else if (unit >= 0xDC00 && unit < 0xE000) {
          AppendUtf8(out, 0xFFFD);
        } else {
          AppendUtf8(out, static_cast<int>(unit));
        }
        break;
      }
      case -1: return FailAtEnd("ReadString", problem);
      default: return FailAtByte("ReadString", "invalid escape char after \\, found ", problem);
    }
  }
}

bool JsonTokenizer::ReadHex4(unsigned* unit, JsonProblem* problem) {
  *unit = 0;
  for (int i = 0; i < 4; ++i) {
    int c = NextByte();
    if (c < 0) return FailAtEnd("ReadString", problem);
    int digit = HexValue(c);
    if (digit < 0) return FailAtByte("ReadString", "expect a hex digit in \\u escape, but found ", problem);
    *unit = *unit * 16 + static_cast<unsigned>(digit);
  }
  return true;
}

bool JsonTokenizer::ReadBoolOrNull(bool* out, JsonProblem* problem) {
  SkipSpace();
  *out = false;
  // Only peeks, because SkipLiteral has to see the first letter itself.
  int c = PeekByte();
  if (c == 't') {
    if (!SkipLiteral("true", "ReadBool", problem)) return false;
    *out = true;
    return true;
  }
  if (c == 'f') return SkipLiteral("false", "ReadBool", problem);
  if (c == 'n') return SkipLiteral("null", "ReadBool", problem);
  if (c < 0) return FailAtEnd("ReadBool", problem);
  Advance();
  return FailAtByte("ReadBool", "expect t or f, but found ", problem);
}

// Gathers the digits as an unsigned magnitude and applies the sign last, so both ends of the int64
// range are checked exactly. `*out` stays 0 on null and on failure.
bool JsonTokenizer::ReadInt64OrNull(int64_t* out, JsonProblem* problem) {
  SkipSpace();
  *out = 0;
  if (PeekByte() == 'n') return SkipLiteral("null", "ReadInt64", problem);
  int c = NextByte();
  bool negative = c == '-';
  if (negative) c = NextByte();
  if (c < 0) return FailAtEnd("ReadInt64", problem);
  if (!IsDigit(c)) return FailAtByte("ReadInt64", "unexpected character: ", problem);
  uint64_t magnitude = static_cast<uint64_t>(c - '0');
  while (IsDigit(PeekByte())) {
    unsigned digit = static_cast<unsigned>(PeekByte() - '0');
    Advance();
    // Tests before multiplying, since the product would wrap silently. With 1844674407370955161
    // read so far, a 5 gives exactly UINT64_MAX and passes, while a 6 lowers the bound to
    // 1844674407370955160 and fails.
    if (magnitude > (UINT64_MAX - digit) / 10) return FailHere("ReadInt64", "overflow", problem);
    magnitude = magnitude * 10 + digit;
  }
  c = PeekByte();
  if (c == '.') {
    Advance();
    return FailHere("ReadInt64", "can not decode float as int", problem);
  }
  if (c == 'e' || c == 'E') {
    Advance();
    return FailAtByte("ReadInt64", "object ended prematurely, unexpected char ", problem);
  }
  // The negative side reaches one further: 9223372036854775808 is accepted only after a minus
  // sign.
  if (magnitude > (negative ? kInt64Limit : kInt64Limit - 1)) {
    return FailHere("ReadInt64", "overflow: " + DecimalText(magnitude), problem);
  }
  // The magnitude 2^63 has no positive int64 to negate, so the minimum is assigned directly.
  if (!negative) {
    *out = static_cast<int64_t>(magnitude);
  } else if (magnitude == kInt64Limit) {
    *out = INT64_MIN;
  } else {
    *out = -static_cast<int64_t>(magnitude);
  }
  return true;
}

// Returning true with `*is_open` false means null was read: there is then nothing to loop over and
// no closing bracket to expect.
bool JsonTokenizer::OpenOrNull(char opening, std::string_view step, std::string_view expected,
                               bool* is_open, JsonProblem* problem) {
  SkipSpace();
  *is_open = false;
  int c = PeekByte();
  if (c == 'n') return SkipLiteral("null", step, problem);
  if (c < 0) return FailAtEnd(step, problem);
  Advance();
  if (c != opening) return FailAtByte(step, expected, problem);
  *is_open = true;
  return true;
}

bool JsonTokenizer::OpenObjectOrNull(bool* is_object, JsonProblem* problem) {
  return OpenOrNull('{', "ReadObject", "expect { or n, but found ", is_object, problem);
}

bool JsonTokenizer::OpenArrayOrNull(bool* is_array, JsonProblem* problem) {
  return OpenOrNull('[', "ReadArray", "expect [ or n, but found ", is_array, problem);
}

// Reads up to and including the colon, leaving the cursor before the value, which the caller must
// consume before the next call. `first` is true only for the call right after the opening brace,
// where no comma is due. When `*done` is set, `*key` is untouched.
bool JsonTokenizer::NextMember(bool first, std::string* key, bool* done, JsonProblem* problem) {
  *done = false;
  SkipSpace();
  int c = NextByte();
  if (c == '}') {
    *done = true;
    return true;
  }
  if (c < 0) return FailAtEnd("ReadObject", problem);
  if (first) {
    if (c != '"') return FailAtByte("ReadObject", "expect \" or }, but found ", problem);
  } else {
    if (c != ',') return FailAtByte("ReadObject", "expect , or }, but found ", problem);
    SkipSpace();
    c = NextByte();
    if (c < 0) return FailAtEnd("ReadObject", problem);
    // The key must follow the comma, so {"a":1,} fails on the closing brace.
    if (c != '"') return FailAtByte("ReadObject", "expect \" after ,, but found ", problem);
  }
  key->clear();
  if (!ReadStringBody(key, problem)) return false;
  SkipSpace();
  c = NextByte();
  if (c < 0) return FailAtEnd("ReadObject", problem);
  if (c != ':') return FailAtByte("ReadObject", "expect : after object field, but found ", problem);
  return true;
}

bool JsonTokenizer::NextElement(bool first, bool* done, JsonProblem* problem) {
  *done = false;
  SkipSpace();
  int c = PeekByte();
  if (c == ']') {
    Advance();
    *done = true;
    return true;
  }
  // Nothing is consumed before a first element, not even at end of input; the reader of the
  // element meets that and reports it.
  if (first) return true;
  if (c < 0) return FailAtEnd("ReadArray", problem);
  Advance();
  if (c != ',') return FailAtByte("ReadArray", "expect , or ], but found ", problem);
  return true;
}

// Follows the same path as ReadStringBody without storing anything, but is stricter: raw bytes
// below 0x20 are refused. Surrogate escapes are checked for hex digits only, not for pairing.
bool JsonTokenizer::SkipStringBody(JsonProblem* problem) {
  const char* data = bytes_.data();
  const size_t size = bytes_.size();
  for (;;) {
    size_t at = position_;
    while (size - at >= 8) {
      uint64_t word = LoadWord(data + at);
      if (HasQuoteOrBackslash(word) || HasByteBelow0x20(word)) break;
      at += 8;
    }
    while (at < size && !(kStringClasses[static_cast<unsigned char>(data[at])] & kEndsStrictRun)) {
      ++at;
    }
    position_ = at;
    int c = NextByte();
    if (c == '"') return true;
    if (c < 0) return FailAtEnd("Skip", problem);
    // The run ends only at a quote, a backslash, a control byte or the end, so what remains here
    // is a control byte. It is written as two hex digits, 09 for a tab, because it would not be
    // legible in the message.
    if (c != '\\') {
      char hex[] = "0123456789abcdef";
      std::string text = "control character in string, found byte 0x";
      text.push_back(hex[c >> 4]);
      text.push_back(hex[c & 0xF]);
      return FailHere("Skip", text, problem);
    }
    c = NextByte();
    switch (c) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      case 'u':
        for (int i = 0; i < 4; ++i) {
          c = NextByte();
          if (c < 0) return FailAtEnd("Skip", problem);
          if (HexValue(c) < 0) {
            return FailAtByte("Skip", "expect a hex digit in \\u escape, but found ", problem);
          }
        }
        break;
      case -1: return FailAtEnd("Skip", problem);
      default: return FailAtByte("Skip", "invalid escape char after \\, found ", problem);
    }
  }
}

bool JsonTokenizer::SkipNumber(JsonProblem* problem) {
  if (PeekByte() == '-') Advance();
  int c = NextByte();
  if (c < 0) return FailAtEnd("Skip", problem);
  if (!IsDigit(c)) return FailAtByte("Skip", "expect a digit, but found ", problem);
  // A leading zero stands alone: for 012 the cursor stops before the 1, which is left for the
  // caller to judge.
  if (c != '0') {
    while (IsDigit(PeekByte())) Advance();
  }
  if (PeekByte() == '.') {
    Advance();
    c = NextByte();
    if (c < 0) return FailAtEnd("Skip", problem);
    if (!IsDigit(c)) return FailAtByte("Skip", "expect a digit after ., but found ", problem);
    while (IsDigit(PeekByte())) Advance();
  }
  if (PeekByte() == 'e' || PeekByte() == 'E') {
    Advance();
    if (PeekByte() == '+' || PeekByte() == '-') Advance();
    c = NextByte();
    if (c < 0) return FailAtEnd("Skip", problem);
    if (!IsDigit(c)) return FailAtByte("Skip", "expect a digit in the exponent, but found ", problem);
    while (IsDigit(PeekByte())) Advance();
  }
  return true;
}

// Matches letter by letter and does not look at what follows, so nullx succeeds with the cursor on
// the x. `step` names the calling operation in the message.
bool JsonTokenizer::SkipLiteral(std::string_view literal, std::string_view step,
                                JsonProblem* problem) {
  for (char expected : literal) {
    int c = NextByte();
    if (c < 0) return FailAtEnd(step, problem);
    if (c != static_cast<unsigned char>(expected)) {
      return FailAtByte(step, "expect " + std::string(literal) + ", but found ", problem);
    }
  }
  return true;
}

}  // namespace repowatch
