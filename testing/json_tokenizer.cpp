/*
 * Reads JSON from one in-memory view, with position_ as the cursor that all reads share. A read
 * picks its branch from one byte; on a mismatch it consumes that byte first and then calls a Fail
 * helper, which records position_ as the place of the problem. Strings without escapes come back
 * as views of the document, the others as views of decoded_, which the next escaped string
 * overwrites, so a key must be used or copied before its value is read. No nesting is remembered:
 * the caller passes `first` and calls NextMember or NextElement until `done`.
 */
#include "testing/json_tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "feed/json/json_bytes.h"
#include "feed/json/json_string_blocks.h"
#include "util/utf8.h"

namespace repowatch {

namespace {

using namespace json_blocks;

// The test for c >= 0 keeps the -1 that NextByte returns at the end from being used as a table
// index.
bool IsHexDigit(int c) { return c >= 0 && kHexValues[static_cast<size_t>(c)] >= 0; }

// The largest uint64_t has 20 digits, so 24 bytes always suffice and to_chars cannot fail. It
// writes no terminating zero, hence the string is built from the range up to `end`.
std::string DecimalText(uint64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

constexpr uint64_t kInt64Limit = uint64_t{1} << 63;  // magnitude of the smallest int64

}  // namespace

void JsonTokenizer::SkipSpace() {
  while (position_ < bytes_.size() && IsJsonSpace(static_cast<unsigned char>(bytes_[position_]))) {
    ++position_;
  }
}

bool JsonTokenizer::FailHere(std::string_view step, std::string_view text,
                             JsonProblem* problem) const {
  problem->message.assign(step);
  problem->message += ": ";
  problem->message += text;
  problem->position = position_;
  return false;
}

// Something must have been consumed before this call, since it reads the byte just before
// position_. FailHere replaces the whole message, so the byte is appended after it.
bool JsonTokenizer::FailAtByte(std::string_view step, std::string_view text,
                               JsonProblem* problem) const {
  FailHere(step, text, problem);
  problem->message.push_back(bytes_[position_ - 1]);
  return false;
}

bool JsonTokenizer::FailAtEnd(std::string_view step, JsonProblem* problem) const {
  return FailHere(step, "unexpected end of input", problem);
}

// At the end the position does not move, so a following FailAtEnd reports the document's length.
// The cast keeps a raw 0xFF byte at 255, distinct from the -1 for the end.
int JsonTokenizer::NextByte() {
  if (AtEnd()) return -1;
  return static_cast<unsigned char>(bytes_[position_++]);
}

bool JsonTokenizer::ReadStringOrNull(std::string* out, JsonProblem* problem) {
  std::string_view text;
  if (!ReadStringViewOrNull(&text, problem)) return false;
  out->assign(text);
  return true;
}

bool JsonTokenizer::ReadStringViewOrNull(std::string_view* out, JsonProblem* problem) {
  SkipSpace();
  *out = {};
  int c = NextByte();
  if (c == '"') return ReadStringBody(out, problem);
  if (c == 'n') {
    // SkipLiteral compares the whole word, so the n is given back first.
    --position_;
    return SkipLiteral("null", "ReadString", problem);
  }
  if (c < 0) return FailAtEnd("ReadString", problem);
  return FailAtByte("ReadString", "expects \" or n, but found ", problem);
}

// Tries the cheap case first: if the first stop after the opening quote is the closing quote,
// nothing is copied. Otherwise the bytes before the first backslash go to the front of decoded_
// and DecodeEscapedRest continues from there. Raw control bytes do not stop this run, unlike the
// one in SkipStringBody.
bool JsonTokenizer::ReadStringBody(std::string_view* out, JsonProblem* problem) {
  const size_t start = position_;
  const size_t end = FindRunEnd(bytes_.data(), bytes_.size(), start, kEndsRun);
  if (end < bytes_.size() && bytes_[end] == '"') {
    // No escape: the text is the document's own bytes.
    *out = bytes_.substr(start, end - start);
    position_ = end + 1;
    return true;
  }
  position_ = end;
  if (end == bytes_.size()) return FailAtEnd("ReadString", problem);
  const size_t kept = end - start;
  ReserveDecoded(0, kept);
  // A string that starts with an escape keeps 0 bytes, and decoded_ may then still be null, which
  // memcpy does not allow even for a length of 0.
  if (kept > 0) std::memcpy(decoded_.get(), bytes_.data() + start, kept);
  return DecodeEscapedRest(kept, out, problem);
}

// `used` must not exceed decoded_capacity_, or the unsigned subtraction wraps. With a capacity of
// 256, 250 bytes used and 40 more wanted, only 6 are free, so the new capacity is max(290, 512,
// 256) = 512. Growing moves the buffer: pointers and views into the old one are dead afterwards.
void JsonTokenizer::ReserveDecoded(size_t used, size_t more) {
  if (decoded_capacity_ - used >= more) return;
  // At least doubling, so a long text costs few copies.
  size_t capacity = std::max({used + more, decoded_capacity_ * 2, size_t{256}});
  std::unique_ptr<char[]> larger(new char[capacity]);
  if (used > 0) std::memcpy(larger.get(), decoded_.get(), used);
  decoded_ = std::move(larger);
  decoded_capacity_ = capacity;
}

bool JsonTokenizer::DecodeEscapedRest(size_t kept, std::string_view* out, JsonProblem* problem) {
  // Room for a whole block, or for the at most 4 bytes that one escape writes, is made
  // before each step, so the steps themselves write without checks.
  constexpr size_t kStepRoom = kBlockBytes;
  const char* data = bytes_.data();
  const size_t size = bytes_.size();
  size_t at = position_;  // at a backslash
  size_t used = kept;
  for (;;) {
    if (decoded_capacity_ - used < kStepRoom) ReserveDecoded(used, kStepRoom);
    // Fetched anew for each escape, because the run copied after the previous one may have moved
    // the buffer.
    char* decoded = decoded_.get();
    // One escape; `at` is at its backslash.
    ++at;
    if (at == size) {
      position_ = at;
      return FailAtEnd("ReadString", problem);
    }
    const unsigned char letter = static_cast<unsigned char>(data[at++]);
    if (char simple = kSimpleEscapes[letter]; simple != 0) {
      decoded[used++] = simple;
    } else if (letter == 'u') {
      // The length test comes first so that Hex4 never reads past the document; too few bytes and
      // a bad digit both end up as -1.
      int unit = size - at >= 4 ? Hex4(data + at) : -1;
      if (unit < 0) {
        // Find the failing digit the slow way, for its message and position.
        position_ = at;
        unsigned ignored;
        ReadHex4(&ignored, problem);
        return false;
      }
      at += 4;
      int code = unit;
      if (unit >= 0xD800 && unit < 0xDC00) {
        // A high surrogate pairs only with a low surrogate escape right after it.
        int low = -1;
        if (size - at >= 6 && data[at] == '\\' && data[at + 1] == 'u') low = Hex4(data + at + 2);
        if (low >= 0xDC00 && low < 0xE000) {
          at += 6;
          code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else {
          code = 0xFFFD;
        }
      } else if (unit >= 0xDC00 && unit < 0xE000) {
        code = 0xFFFD;
      }
      used += PutUtf8(decoded + used, static_cast<uint32_t>(code));
    } else {
      position_ = at;
      return FailAtByte("ReadString", "invalid escape char after \\, found ", problem);
    }

    // The run up to the next quote or backslash, a block at a time: each block is copied
    // whole and the end of the run found in it afterwards.
    for (;;) {
      // With less than a block left, a whole-block read would run past the document, so the tail
      // goes through FindRunEnd, which is given the size. This branch always ends the run.
      if (size - at < kBlockBytes) {
        size_t end = FindRunEnd(data, size, at, kEndsRun);
        ReserveDecoded(used, end - at);
        std::memcpy(decoded_.get() + used, data + at, end - at);
        used += end - at;
        at = end;
        break;
      }
      if (decoded_capacity_ - used < kStepRoom) ReserveDecoded(used, kStepRoom);
      // Bytes copied from beyond the stop do no harm: `used` grows only by `length`, so the next
      // write covers them. If the stop is at offset 5, just 5 bytes count.
      std::memcpy(decoded_.get() + used, data + at, kBlockBytes);
      size_t length = FirstRunEndInBlock(data + at, kEndsRun);
      used += length;
      at += length;
      if (length < kBlockBytes) break;
    }
    // Must come before data[at] is read. Past this test the stop is a quote, which ends the
    // string, or a backslash, which starts the next round.
    if (at == size) {
      position_ = at;
      return FailAtEnd("ReadString", problem);
    }
    if (data[at] == '"') {
      position_ = at + 1;
      *out = std::string_view(decoded_.get(), used);
      return true;
    }
  }
}

bool JsonTokenizer::ReadHex4(unsigned* unit, JsonProblem* problem) {
  *unit = 0;
  for (int i = 0; i < 4; ++i) {
    int c = NextByte();
    if (c < 0) return FailAtEnd("ReadString", problem);
    if (!IsHexDigit(c)) {
      return FailAtByte("ReadString", "expect a hex digit in \\u escape, but found ", problem);
    }
    *unit = *unit * 16 + static_cast<unsigned>(kHexValues[static_cast<size_t>(c)]);
  }
  return true;
}

bool JsonTokenizer::ReadBoolOrNull(bool* out, JsonProblem* problem) {
  SkipSpace();
  *out = false;
  int c = PeekByte();
  if (c == 't') {
    if (!SkipLiteral("true", "ReadBool", problem)) return false;
    *out = true;
    return true;
  }
  if (c == 'f') return SkipLiteral("false", "ReadBool", problem);
  if (c == 'n') return SkipLiteral("null", "ReadBool", problem);
  if (c < 0) return FailAtEnd("ReadBool", problem);
  // Consumed only now, so that FailAtByte can name it; the branches above leave the first letter
  // for SkipLiteral.
  Advance();
  return FailAtByte("ReadBool", "expect t or f, but found ", problem);
}

// The digits are gathered without their sign in a uint64_t, which has room for the magnitude of
// INT64_MIN, and the signed range is checked once at the end. A null is recognized only before any
// minus sign.
bool JsonTokenizer::ReadInt64OrNull(int64_t* out, JsonProblem* problem) {
  SkipSpace();
  *out = 0;
  if (PeekByte() == 'n') return SkipLiteral("null", "ReadInt64", problem);
  int c = NextByte();
  bool negative = c == '-';
  if (negative) c = NextByte();
  if (c < 0) return FailAtEnd("ReadInt64", problem);
  if (!IsJsonDigit(c)) return FailAtByte("ReadInt64", "unexpected character: ", problem);
  uint64_t magnitude = static_cast<uint64_t>(c - '0');
  while (IsJsonDigit(PeekByte())) {
    unsigned digit = static_cast<unsigned>(PeekByte() - '0');
    Advance();
    // Tests before multiplying, since the product could wrap. With magnitude 1844674407370955161 a
    // digit 5 still fits and gives UINT64_MAX, while for a digit 6 the bound drops to
    // 1844674407370955160 and the read fails. The value cannot be held then, so the message leaves
    // it out.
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
  if (magnitude > (negative ? kInt64Limit : kInt64Limit - 1)) {
    return FailHere("ReadInt64", "overflow: " + DecimalText(magnitude), problem);
  }
  // A magnitude of 2^63 has no positive int64_t to negate, so INT64_MIN is assigned directly.
  if (!negative) {
    *out = static_cast<int64_t>(magnitude);
  } else if (magnitude == kInt64Limit) {
    *out = INT64_MIN;
  } else {
    *out = -static_cast<int64_t>(magnitude);
  }
  return true;
}

// A null is a success with *is_open false, so the caller must look at *is_open before asking for
// members or elements.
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

// The closing brace is accepted only in place of a comma or of the first key. After a comma a
// quote is required, which refuses {"a":1,}. On success the position is just past the colon, ready
// for the value's read.
bool JsonTokenizer::NextMember(bool first, std::string_view* key, bool* done,
                               JsonProblem* problem) {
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
    if (c != '"') return FailAtByte("ReadObject", "expect \" after ,, but found ", problem);
  }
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
  // The first element's byte stays unread for whichever read comes next, and so does an early end
  // of the input, which that read then reports.
  if (first) return true;
  if (c < 0) return FailAtEnd("ReadArray", problem);
  Advance();
  if (c != ',') return FailAtByte("ReadArray", "expect , or ], but found ", problem);
  return true;
}

bool JsonTokenizer::SkipStringBody(JsonProblem* problem) {
  const char* data = bytes_.data();
  const size_t size = bytes_.size();
  size_t at = position_;
  for (;;) {
    at = FindRunEnd(data, size, at, kEndsStrictRun);
    if (at == size) {
      position_ = at;
      return FailAtEnd("Skip", problem);
    }
    const unsigned char c = static_cast<unsigned char>(data[at++]);
    if (c == '"') {
      position_ = at;
      return true;
    }
    // The run also stops at control bytes, and with quote and backslash ruled out this is one. It
    // is named by two hex digits, 0x1f as "1" and "f", so the message holds no raw control byte.
    if (c != '\\') {
      position_ = at;
      char hex[] = "0123456789abcdef";
      std::string text = "control character in string, found byte 0x";
      text.push_back(hex[c >> 4]);
      text.push_back(hex[c & 0xF]);
      return FailHere("Skip", text, problem);
    }
    if (at == size) {
      position_ = at;
      return FailAtEnd("Skip", problem);
    }
    const unsigned char letter = static_cast<unsigned char>(data[at++]);
    if (kSimpleEscapes[letter] != 0) continue;
    if (letter != 'u') {
      position_ = at;
      return FailAtByte("Skip", "invalid escape char after \\, found ", problem);
    }
    if (size - at >= 4 && Hex4(data + at) >= 0) {
      at += 4;
      continue;
    }
    // Reached only when fewer than four bytes remain or one of the four is no hex digit, so one of
    // the returns inside is always taken.
    for (int i = 0; i < 4; ++i, ++at) {
      if (at == size) {
        position_ = at;
        return FailAtEnd("Skip", problem);
      }
      if (!IsHexDigit(static_cast<unsigned char>(data[at]))) {
        position_ = at + 1;
        return FailAtByte("Skip", "expect a hex digit in \\u escape, but found ", problem);
      }
    }
  }
}

bool JsonTokenizer::SkipNumber(JsonProblem* problem) {
  if (PeekByte() == '-') Advance();
  int c = NextByte();
  if (c < 0) return FailAtEnd("Skip", problem);
  if (!IsJsonDigit(c)) return FailAtByte("Skip", "expect a digit, but found ", problem);
  // A leading 0 stands alone: for 01 the read succeeds after the 0, and the caller finds the 1
  // where a comma or a closing bracket belongs.
  if (c != '0') {
    while (IsJsonDigit(PeekByte())) Advance();
  }
  if (PeekByte() == '.') {
    Advance();
    c = NextByte();
    if (c < 0) return FailAtEnd("Skip", problem);
    if (!IsJsonDigit(c)) return FailAtByte("Skip", "expect a digit after ., but found ", problem);
    while (IsJsonDigit(PeekByte())) Advance();
  }
  if (PeekByte() == 'e' || PeekByte() == 'E') {
    Advance();
    if (PeekByte() == '+' || PeekByte() == '-') Advance();
    c = NextByte();
    if (c < 0) return FailAtEnd("Skip", problem);
    if (!IsJsonDigit(c))
      return FailAtByte("Skip", "expect a digit in the exponent, but found ", problem);
    while (IsJsonDigit(PeekByte())) Advance();
  }
  return true;
}

// Stops right after the last letter without looking at what follows, so nullx succeeds with the
// position at x, whereas nulx fails there.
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
