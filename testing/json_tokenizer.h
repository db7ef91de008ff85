// Reading JSON tokens from a document held in memory, front to back in one pass: the
// whole-document decoder and the well-formedness check that the streaming reader
// (feed/json/json_stream_tokenizer.h) is compared with.
#ifndef REPOWATCH_TESTING_JSON_TOKENIZER_H_
#define REPOWATCH_TESTING_JSON_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace repowatch {

// A failed read: "<reading step>: <problem>" and the reading position just past the offending
// byte (the document's length when the input ended too early).
struct JsonProblem {
  std::string message;
  size_t position = 0;
};

class JsonTokenizer {
 public:
  explicit JsonTokenizer(std::string_view bytes) : bytes_(bytes) {}

  std::string_view bytes() const { return bytes_; }
  size_t position() const { return position_; }
  bool AtEnd() const { return position_ >= bytes_.size(); }

  // Skips space, tab, line feed and carriage return.
  void SkipSpace();
  // The byte at the reading position (0 to 255), or -1 at the end. Nothing is consumed.
  int PeekByte() const { return AtEnd() ? -1 : static_cast<unsigned char>(bytes_[position_]); }
  // Consumes one byte; must not be at the end.
  void Advance() { ++position_; }

  // The reads below skip white space first. On failure they return false, fill *problem and
  // leave the reading position unspecified.

  // A string, decoded from its escapes into *out (replacing what it held), or null (empty).
  bool ReadStringOrNull(std::string* out, JsonProblem* problem);
  // The same, without a copy: *out views the document when the string holds no escape, and
  // the tokenizer's decoding buffer otherwise; it stays valid until the next read.
  bool ReadStringViewOrNull(std::string_view* out, JsonProblem* problem);
  // true, false, or null (false).
  bool ReadBoolOrNull(bool* out, JsonProblem* problem);
  // A whole number in the signed 64-bit range, or null (0).
  bool ReadInt64OrNull(int64_t* out, JsonProblem* problem);
  // The "{" opening an object (*is_object true) or null (*is_object false).
  bool OpenObjectOrNull(bool* is_object, JsonProblem* problem);
  // The "[" opening an array (*is_array true) or null (*is_array false).
  bool OpenArrayOrNull(bool* is_array, JsonProblem* problem);

  // Moves to the next member of an open object: reads "," (unless `first`), the member's key
  // into *key (a view as ReadStringViewOrNull gives) and the ":" after it; or reads the
  // closing "}" and sets *done.
  bool NextMember(bool first, std::string_view* key, bool* done, JsonProblem* problem);
  // Moves to the next element of an open array: reads "," (unless `first`); or reads the
  // closing "]" and sets *done.
  bool NextElement(bool first, bool* done, JsonProblem* problem);

  // Strict forms for the well-formedness check, which keeps no values. Each starts at the
  // reading position, with no white space skipped.

  // The rest of a string whose opening quote was consumed; refuses raw bytes below 0x20.
  bool SkipStringBody(JsonProblem* problem);
  // A number by the RFC 8259 grammar.
  bool SkipNumber(JsonProblem* problem);
  // Exactly the bytes of `literal` ("true", "false" or "null").
  bool SkipLiteral(std::string_view literal, std::string_view step, JsonProblem* problem);

  // Helpers for the readers built on this one.

  // Consumes and returns the next byte (0 to 255), or returns -1 at the end.
  int NextByte();
  // Fills *problem with "<step>: <text>" at the reading position; returns false.
  bool FailHere(std::string_view step, std::string_view text, JsonProblem* problem) const;
  // Fills *problem with "<step>: <text>" + the byte just consumed (the offending byte, as
  // it stands); returns false.
  bool FailAtByte(std::string_view step, std::string_view text, JsonProblem* problem) const;
  // Fills *problem with "<step>: unexpected end of input"; returns false.
  bool FailAtEnd(std::string_view step, JsonProblem* problem) const;

 private:
  // The rest of a string whose opening quote was consumed, decoded: *out views the document
  // when the string holds no escape, else decoded_.
  bool ReadStringBody(std::string_view* out, JsonProblem* problem);
  // Decodes from the backslash at the reading position to the closing quote into decoded_,
  // after the `kept` bytes already there; *out views the whole decoded text.
  bool DecodeEscapedRest(size_t kept, std::string_view* out, JsonProblem* problem);
  // Reads the 4 hex digits of a \u escape into *unit.
  bool ReadHex4(unsigned* unit, JsonProblem* problem);
  // Makes room for `more` bytes after the first `used` bytes of decoded_.
  void ReserveDecoded(size_t used, size_t more);
  // The `opening` byte (*is_open true) or null (*is_open false); fails with `step` and the
  // `expected` text followed by the byte found.
  bool OpenOrNull(char opening, std::string_view step, std::string_view expected, bool* is_open,
                  JsonProblem* problem);

  std::string_view bytes_;
  size_t position_ = 0;
  // The decoding buffer of strings that hold escapes; it keeps its size from string to
  // string. Not a std::string, whose growth would fill every new byte first.
  std::unique_ptr<char[]> decoded_;
  size_t decoded_capacity_ = 0;
};

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_JSON_TOKENIZER_H_
