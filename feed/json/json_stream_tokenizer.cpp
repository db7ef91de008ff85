/*
 * Reads JSON through a window that slides over the stream: the readers move pos_ towards end_, and
 * at the end Refill drops bytes far behind, appends the next chunk and shifts the indexes. A
 * refill can move or replace the buffer, so places are held as indexes and pointers are taken
 * again after Peek, Next or Ensure. Strings are scanned in runs up to a quote, backslash or
 * control byte, numbers byte by byte. SkipValue handles nesting with a loop over the open_ stack
 * instead of recursion.
 */
#include "feed/json/json_stream_tokenizer.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>

#include "feed/json/json_bytes.h"
#include "feed/json/json_failure_tail.h"
#include "feed/json/json_string_blocks.h"
#include "util/utf8.h"

namespace repowatch {

namespace {

using namespace json_blocks;

// The largest uint64_t has 20 digits, so the conversion cannot run out of the 24 bytes and its
// error code needs no check.
std::string DecimalText(uint64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

constexpr uint64_t kInt64Limit = uint64_t{1} << 63;  // magnitude of the smallest int64

}  // namespace

JsonStreamTokenizer::JsonStreamTokenizer(DocumentStream& stream) : stream_(stream) {}

bool JsonStreamTokenizer::Refill() {
  assert(pos_ <= end_ && end_ <= capacity_);
  if (ended_) return false;
  Result<std::string_view> chunk = stream_.Next();
  if (!chunk || chunk->empty()) {
    ended_ = true;
    return false;
  }
  // With pos_ = end_ = 100, 36 bytes are dropped and 64 kept; a chunk of 1000 then makes end_ 1064
  // and pos_ 64, while base_ grows by 36, so position() is unchanged.
  const size_t drop = pos_ > kKeptBehind ? pos_ - kKeptBehind : 0;
  const size_t kept = end_ - drop;
  const size_t needed = kept + chunk->size();
  if (needed > capacity_) {
    const size_t capacity = std::max(needed, capacity_ + capacity_ / 2);
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (kept > 0) std::memcpy(larger.get(), data_.get() + drop, kept);
    data_ = std::move(larger);
    capacity_ = capacity;
  } else if (drop > 0 && kept > 0) {
    // The old and new places of the kept bytes can overlap, which memcpy does not allow.
    std::memmove(data_.get(), data_.get() + drop, kept);
  }
  std::memcpy(data_.get() + kept, chunk->data(), chunk->size());
  base_ += drop;
  pos_ -= drop;
  end_ = needed;
  assert(pos_ <= end_ && end_ <= capacity_);
  assert(pos_ >= std::min<uint64_t>(kKeptBehind, base_ + pos_));
  return true;
}

bool JsonStreamTokenizer::Ensure(size_t count) {
  // One chunk may be shorter than `count`, hence the loop. On failure the bytes that did arrive
  // stay in the window, unconsumed.
  while (end_ - pos_ < count) {
    if (!Refill()) return false;
  }
  return true;
}

void JsonStreamTokenizer::SkipSpace() {
  for (;;) {
    while (pos_ < end_ && IsJsonSpace(static_cast<unsigned char>(data_[pos_]))) ++pos_;
    if (pos_ < end_ || !Refill()) return;
  }
}

std::string JsonStreamTokenizer::FailureTail() {
  // This comes before the two sizes because a refill changes pos_ and end_. Its result is ignored:
  // near the end of the document the excerpt is just shorter.
  Ensure(kContextReach);
  const size_t behind = std::min(pos_, kContextReach);
  const size_t ahead = std::min(end_ - pos_, kContextReach);
  return JsonFailureTail(std::string_view(data_.get() + pos_ - behind, behind + ahead), behind);
}

bool JsonStreamTokenizer::SkipString() {
  for (;;) {
    // Invariant: pos_ is within the string's body, at the start of a run or of an escape.
    pos_ = FindRunEnd(data_.get(), end_, pos_, kEndsStrictRun);
    if (pos_ == end_) {
      if (!Refill()) return false;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(data_[pos_++]);
    if (c == '"') return true;
    if (c != '\\' || !Ensure(1)) return false;  // a raw control byte, or the end
    const unsigned char letter = static_cast<unsigned char>(data_[pos_++]);
    if (kSimpleEscapes[letter] != 0) continue;
    // Any four hex digits pass, surrogates included, which matches ReadString: it replaces a lone
    // surrogate instead of failing.
    if (letter != 'u' || !Ensure(4) || Hex4(data_.get() + pos_) < 0) return false;
    pos_ += 4;
  }
}

bool JsonStreamTokenizer::ReadString(std::string* out, size_t keep_limit, bool* cut) {
  for (;;) {
    // Invariant: pos_ is within the string's body, at the start of a run or of an escape,
    // and *out holds the decoded text before it.
    const size_t start = pos_;
    const size_t run_end = FindRunEnd(data_.get(), end_, start, kEndsStrictRun);
    // A run that does not fit is left out whole: with a limit of 10 and 8 bytes held, a run of 5
    // adds nothing. Chunk ends split runs, so the length kept can depend on the chunks. An escape
    // is appended without this check and may pass the limit by up to 4 bytes; the next pass then
    // cuts here.
    if (out->size() + (run_end - start) > keep_limit) {
      *cut = true;
      return SkipString();
    }
    out->append(data_.get() + start, run_end - start);
    pos_ = run_end;
    if (pos_ == end_) {
      if (!Refill()) return false;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(data_[pos_++]);
    if (c == '"') return true;
    if (c != '\\' || !Ensure(1)) return false;
    const unsigned char letter = static_cast<unsigned char>(data_[pos_++]);
    if (char simple = kSimpleEscapes[letter]; simple != 0) {
      out->push_back(simple);
      continue;
    }
    if (letter != 'u' || !Ensure(4)) return false;
    const int unit = Hex4(data_.get() + pos_);
    if (unit < 0) return false;
    pos_ += 4;
    int code = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
      // A high surrogate pairs only with a low surrogate escape right after it.
      int low = -1;
      // pos_ is not moved until the pair is confirmed. If it is not one, the bytes after the high
      // surrogate are read by the next pass as ordinary text or an escape of their own.
      if (Ensure(6) && data_[pos_] == '\\' && data_[pos_ + 1] == 'u') {
        low = Hex4(data_.get() + pos_ + 2);
      }
      if (low >= 0xDC00 && low < 0xE000) {
        pos_ += 6;
        code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      } else {
        code = 0xFFFD;
      }
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      code = 0xFFFD;
    }
    AppendUtf8(out, static_cast<uint32_t>(code));
  }
}

bool JsonStreamTokenizer::SkipLiteral(std::string_view literal) {
  for (char expected : literal) {
    // At the end of the document Next() gives -1, which equals no byte value, so a literal cut
    // short fails here.
    if (Next() != static_cast<unsigned char>(expected)) return false;
  }
  return true;
}

// The stages run in order, each setting `part` for the next: "-12.5e+3" goes from kIntDigits
// through kFraction to kExponent. In "01" the 0 ends the whole digits and true is returned with
// the 1 unread, for the caller to refuse.
bool JsonStreamTokenizer::SkipNumberFrom(bool at_start, JsonNumberPart part) {
  if (at_start) {
    if (Peek() == '-') Advance();
    const int first = Next();
    if (!IsJsonDigit(first)) return false;
    if (first == '0') {
      part = JsonNumberPart::kEnd;  // no more whole digits; a fraction or exponent may follow
    }
  }
  if (part == JsonNumberPart::kIntDigits) {
    while (IsJsonDigit(Peek())) Advance();
  }
  // at_start tells a leading 0 just read, which may still take a fraction or exponent, from a
  // resumption at kEnd, where nothing is left to read.
  if (part == JsonNumberPart::kIntDigits || (at_start && part == JsonNumberPart::kEnd)) {
    if (Peek() == '.') {
      Advance();
      part = JsonNumberPart::kFraction;
    } else {
      part = JsonNumberPart::kEnd;
      if (Peek() == 'e' || Peek() == 'E') {
        Advance();
        part = JsonNumberPart::kExponent;
      }
    }
  }
  if (part == JsonNumberPart::kFraction) {
    if (!IsJsonDigit(Next())) return false;
    while (IsJsonDigit(Peek())) Advance();
    part = JsonNumberPart::kEnd;
    if (Peek() == 'e' || Peek() == 'E') {
      Advance();
      part = JsonNumberPart::kExponent;
    }
  }
  if (part == JsonNumberPart::kExponent) {
    if (Peek() == '+' || Peek() == '-') Advance();
    if (!IsJsonDigit(Next())) return false;
    while (IsJsonDigit(Peek())) Advance();
  }
  return true;
}

JsonNumberStop JsonStreamTokenizer::ReadWholeNumber(std::string* problem, JsonNumberPart* rest) {
  const bool negative = Peek() == '-';
  if (negative) Advance();
  const int first = Next();
  if (!IsJsonDigit(first)) return JsonNumberStop::kMalformed;
  uint64_t magnitude = static_cast<uint64_t>(first - '0');
  if (first != '0') {
    while (IsJsonDigit(Peek())) {
      const unsigned digit = static_cast<unsigned>(Peek() - '0');
      Advance();
      // Tests before multiplying, so that nothing wraps: 1844674407370955161 may take a 5, giving
      // UINT64_MAX, but not a 6. The digit is already consumed, which puts the position just past
      // it.
      if (magnitude > (UINT64_MAX - digit) / 10) {
        *problem = "overflow";
        *rest = JsonNumberPart::kIntDigits;
        return JsonNumberStop::kProblem;
      }
      magnitude = magnitude * 10 + digit;
    }
  }
  const int c = Peek();
  if (c == '.') {
    Advance();
    *problem = "can not decode float as int";
    *rest = JsonNumberPart::kFraction;
    return JsonNumberStop::kProblem;
  }
  if (c == 'e' || c == 'E') {
    Advance();
    *problem = "object ended prematurely, unexpected char ";
    problem->push_back(static_cast<char>(c));
    *rest = JsonNumberPart::kExponent;
    return JsonNumberStop::kProblem;
  }
  // 9223372036854775808 is refused here but accepted with a minus sign.
  if (magnitude > (negative ? kInt64Limit : kInt64Limit - 1)) {
    *problem = "overflow: " + DecimalText(magnitude);
    *rest = JsonNumberPart::kEnd;
    return JsonNumberStop::kProblem;
  }
  return JsonNumberStop::kRead;
}

bool JsonStreamTokenizer::Open(char opening) {
  if (open_.size() == kMaxDepth) {
    if (depth_tail_.empty()) depth_tail_ = FailureTail();
    return false;
  }
  open_.push_back(opening);
  return true;
}

bool JsonStreamTokenizer::SkipMemberName() {
  if (Next() != '"' || !SkipString()) return false;
  SkipSpace();
  if (Next() != ':') return false;
  SkipSpace();
  return true;
}

bool JsonStreamTokenizer::SkipValue() {
  // The containers opened by this call are those of open_ past `base`.
  const size_t base = open_.size();
  for (;;) {
    // A value starts at the reading position.
    int c = Peek();
    if (c == '{' || c == '[') {
      Advance();
      if (!Open(static_cast<char>(c))) return false;
      SkipSpace();
      // An empty container is closed at once, since a bracket is accepted here only right after
      // the opening. After a comma a value or member name must follow, so "[1,]" fails.
      if (Peek() == (c == '{' ? '}' : ']')) {
        Advance();
        Close();
      } else {
        if (c == '{' && !SkipMemberName()) return false;
        continue;
      }
    } else if (c == '"') {
      Advance();
      if (!SkipString()) return false;
    } else if (c == 't') {
      if (!SkipLiteral("true")) return false;
    } else if (c == 'f') {
      if (!SkipLiteral("false")) return false;
    } else if (c == 'n') {
      if (!SkipLiteral("null")) return false;
    } else if (c == '-' || IsJsonDigit(c)) {
      if (!SkipNumber()) return false;
    } else {
      return false;
    }

    // A value ended: close the containers that end here, up to the next member or element.
    for (;;) {
      // Back at the starting depth the value is complete. Returning before SkipSpace leaves what
      // follows it unread.
      if (open_.size() == base) return true;
      SkipSpace();
      c = Next();
      const bool in_object = open_.back() == '{';
      if (c == ',') {
        SkipSpace();
        if (in_object && !SkipMemberName()) return false;
        break;
      }
      if (c != (in_object ? '}' : ']')) return false;
      Close();
    }
  }
}

}  // namespace repowatch
