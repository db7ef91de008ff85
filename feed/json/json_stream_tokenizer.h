// Reading JSON tokens from a document stream, front to back in one pass, by the strict
// grammar of RFC 8259. Only a bounded window of the document is held.
#ifndef REPOWATCH_FEED_JSON_JSON_STREAM_TOKENIZER_H_
#define REPOWATCH_FEED_JSON_JSON_STREAM_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feed/document.h"

namespace repowatch {

// Where a number's reading can resume after a stop in the middle of it.
enum class JsonNumberPart {
  kIntDigits,  // within the digits of the whole part, after a first digit other than 0
  kFraction,   // just past the "."
  kExponent,   // just past the "e" or "E"
  kEnd,        // the number is complete
};

// How ReadWholeNumber ended.
enum class JsonNumberStop { kRead, kMalformed, kProblem };

class JsonStreamTokenizer {
 public:
  // More open objects and arrays than this fail the reading (depth_exceeded()).
  static constexpr size_t kMaxDepth = 10000;

  // The stream's failure, if it has one, counts as the end of the document.
  explicit JsonStreamTokenizer(DocumentStream& stream);

  // The reading position, counted in bytes from the document's first byte.
  uint64_t position() const { return base_ + pos_; }

  // The byte at the reading position (0 to 255), or -1 at the end. Nothing is consumed.
  int Peek() {
    if (pos_ < end_) return static_cast<unsigned char>(data_[pos_]);
    return Refill() ? static_cast<unsigned char>(data_[pos_]) : -1;
  }
  // Consumes one byte; Peek() must have given one.
  void Advance() { ++pos_; }
  // Steps back over the byte just consumed; only right after Advance() or Next().
  void StepBack() { --pos_; }
  // Consumes and returns the next byte, or returns -1 at the end.
  int Next() {
    if (pos_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(data_[pos_++]);
  }
  // Skips space, tab, line feed and carriage return.
  void SkipSpace();

  // The reads below return false when the document is not well-formed JSON there (or ends
  // too early), leaving the position unspecified; nothing more is to be read then.

  // The rest of a string whose opening quote was consumed. Raw bytes below 0x20 are refused.
  bool SkipString();
  // The same, decoded from its escapes and appended to *out. Once the next run of bytes
  // would take *out past `keep_limit` bytes, the rest is only checked and *cut is set (else
  // left alone); *out then holds at most keep_limit + 4 bytes.
  bool ReadString(std::string* out, size_t keep_limit, bool* cut);
  // Exactly the bytes of `literal`.
  bool SkipLiteral(std::string_view literal);
  // A number from its first byte, or its rest from `part` on.
  bool SkipNumber() { return SkipNumberFrom(true, JsonNumberPart::kIntDigits); }
  bool SkipNumberRest(JsonNumberPart part) { return SkipNumberFrom(false, part); }
  // One whole value from its first byte, nested values held on the stack of open containers.
  bool SkipValue();

  // A whole number in the signed 64-bit range, from its first byte ("-" or a digit). Stops
  // at the first point where the number is not one: kProblem, *problem naming it ("overflow",
  // "can not decode float as int", ...), the position just past the byte in question, and
  // *rest telling SkipNumberRest how to finish the number. kMalformed: no JSON number.
  JsonNumberStop ReadWholeNumber(std::string* problem, JsonNumberPart* rest);

  // The stack of open objects and arrays, shared by SkipValue and the readers built on this
  // one: Open pushes '{' or '[' and fails beyond kMaxDepth; Close pops.
  bool Open(char opening);
  void Close() { open_.pop_back(); }
  bool depth_exceeded() const { return !depth_tail_.empty(); }
  // FailureTail() at the opening that passed kMaxDepth.
  const std::string& depth_tail() const { return depth_tail_; }

  // The document excerpts around the reading position that close a failure message (as
  // JsonFailureTail gives them for the whole document). Reads ahead as far as they reach.
  std::string FailureTail();

 private:
  // Bytes kept before the reading position: the reach of FailureTail behind it, and more.
  static constexpr size_t kKeptBehind = 64;
  // FailureTail's reach on each side of the position.
  static constexpr size_t kContextReach = 50;

  // Appends the stream's next chunk, first letting go of the bytes more than kKeptBehind
  // before the reading position. False at the end of the document.
  bool Refill();
  // Makes `count` bytes from the reading position available, if the document has them.
  bool Ensure(size_t count);
  bool SkipNumberFrom(bool at_start, JsonNumberPart part);
  // An object member's name and the ":" after it, the position at the name's opening quote.
  bool SkipMemberName();

  DocumentStream& stream_;
  bool ended_ = false;  // the stream gave its end (or its failure)
  // The window of the document held: data_[0, end_) are the bytes from position base_ on;
  // pos_ <= end_ <= capacity_, and pos_ >= min(kKeptBehind, base_ + pos_).
  std::unique_ptr<char[]> data_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t base_ = 0;
  std::vector<char> open_;  // '{' or '[', innermost last; size() <= kMaxDepth
  std::string depth_tail_;  // set once the depth limit was passed
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_JSON_JSON_STREAM_TOKENIZER_H_
