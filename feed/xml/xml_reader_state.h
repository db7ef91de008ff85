// The inside of XmlPullReader. Not for use outside feed/xml.
//
// Three parts, each with its own state:
// - the tokenizer (the fields below, xml_tokenizer.cpp) reads one raw token at a time from
//   the input it holds (XmlInput), names as written;
// - the element stack (ElementStack, element_stack.h) keeps the open elements and the end
//   tags are balanced against it (xml_pull_reader.cpp);
// - the event scopes (EventScopes, event_scopes.h) resolve namespaces and keep the scope
//   table and the base stack for the elements that are delivered (not for those inside an
//   element read whole or skipped).
#ifndef REPOWATCH_FEED_XML_XML_READER_STATE_H_
#define REPOWATCH_FEED_XML_XML_READER_STATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/url/url.h"
#include "feed/xml/element_stack.h"
#include "feed/xml/event_scopes.h"
#include "feed/xml/scoped_names.h"
#include "feed/xml/xml_input.h"
#include "feed/xml/xml_pull_reader.h"
#include "util/error.h"

namespace repowatch {

// The most declarations in one document that may switch the decoder; each one decodes the
// rest of the document again, so more would make reading quadratic.
inline constexpr int kMaxEncodingSwitches = 8;

// Bounds that keep the memory of a hostile document small; real feeds stay far below them.
// The most attributes on one start tag (a real element has a handful).
inline constexpr size_t kMaxAttributes = 10000;
// The longest name of an element, attribute or instruction target, in bytes.
inline constexpr size_t kMaxNameLength = 65536;

// The raw tokens of the tokenizer; kEnd: no byte left.
enum class Raw { kStartTag, kEndTag, kText, kComment, kProcessingInstruction, kDirective, kEnd };

struct XmlPullReader::State {
  explicit State(DocumentStream* stream) : input(stream) {}

  // How the steps below report. They run for every token, element or byte, so they return
  // a bool or a small enum and hold no strings: a function that holds a string or takes a
  // result through memory (any Result) gets the stack protector's guard, paid at every call.
  // A step that returns false (or Take::kFailed) has either kept its failure in `failure`
  // or, when the token ran into the end of what is held while more input may come, set
  // `need_more` instead (PastEnd, CutOff); Step then reads more and reads the token again.
  // The failures are made by the cold functions below, which build their messages.
  enum class Take : unsigned char { kTaken, kNone, kFailed };  // kNone: nothing to take

  // ---- Tokenizer (xml_tokenizer.cpp) ----
  // Reads one raw token at `pos` and sets `token` to its kind. Start tag: prefix, local,
  // attrs (attribute `space` holding the written prefix), self_closing. End tag: end_prefix,
  // end_local, end_tag_pos. Text, comment, instruction, directive: text. kEnd: no byte left.
  // With `keep` false the token is checked by every rule but its content is not kept: the
  // text of a text or comment and the attributes of a start tag are left as they were; the
  // start tag's names are still set.
  bool ReadRaw(bool keep);
  bool ReadText(bool keep);
  bool ReadStartTag(bool keep);
  bool ReadEndTag(size_t tag_pos);
  bool ReadProcessingInstruction();
  bool ReadBang(bool keep);
  bool ReadCdata(bool keep);
  bool ReadDirective(char first);
  // The rest of a comment from its content at `pos`; a long one is taken piece by piece.
  bool ReadComment(bool keep);
  // Reads a quoted value up to `quote` into *out, or only checks it when `out` is null.
  bool ReadQuotedValue(char quote, std::string* out);
  // Reads a name at `pos` and moves past it; when no name starts there, `pos` stays.
  bool ReadName();
  // A name split at its one ":"; kNone for no name or a name with two or more ":". Null
  // outputs: the name is only checked.
  Take ReadQualifiedName(std::string* prefix, std::string* local);

  // The kinds of character run, by the rules they follow: text (references, no "]]>"),
  // character data (neither) and quoted attribute values (references).
  enum class Run { kText, kCdata, kAttribute };
  // Checks data[begin, end) as a run of `kind` and, when `out` is set, stores its decoded
  // text there; on success `pos` becomes `after`. A kept run is decoded and the result
  // checked; a run that is not kept is checked in place (CheckRun), falling back to decoding
  // when that check cannot clear it, so both give the same error (a character rule's error
  // reported at `after`).
  bool TakeRun(size_t begin, size_t end, Run kind, size_t after, std::string* out);
  // TakeRun's decoding of a run, then the check of the decoded text (into a scratch string
  // when `out` is null).
  bool DecodeAndCheckRun(size_t begin, size_t end, bool references, size_t after, std::string* out);
  // Fails at the first "]]>" that starts in data[begin, end) (its end may lie past `end`), a
  // text run's one rule before its characters are checked; `pos` is then just past it.
  bool RefuseCdataEnd(size_t begin, size_t end);
  // The check in place, without decoding: true when the run, decoded (with `references`
  // replaced), certainly holds only valid UTF-8 and XML characters; false when it may not.
  // The run must not reach the end of the input when `references` is set.
  bool CheckRun(size_t begin, size_t end, bool references) const;
  // Decodes data[begin, end) into *out: CR LF and CR become LF and, with `references`,
  // references are replaced (or kept as written).
  bool DecodeRun(size_t begin, size_t end, bool references, std::string* out);
  // The reference whose "&" is at `amp`: `code` the code point it stands for (a surrogate as
  // U+FFFD) with `next` just after it; kKeptReference when it stays as written (`next` just
  // after what it keeps); kReferenceAtEnd when the input ends inside it (`next` 0).
  static constexpr int32_t kKeptReference = -2;
  static constexpr int32_t kReferenceAtEnd = -1;
  struct Reference {
    int32_t code;
    size_t next;
  };
  Reference ParseReference(size_t amp) const;
  // Decodes the reference whose "&" is at `amp` into `out`, which has room for as many bytes
  // as the reference takes (a reference never decodes to more bytes than it is written
  // with). Returns the bytes written and sets *next to where the text continues, or returns
  // -1 when the input ends inside the reference.
  int DecodeReference(size_t amp, char* out, size_t* next) const;
  // Taking a text or character data section that runs past what is held piece by piece:
  // the part from `begin` up to a place where the run may be cut is checked and let go (its
  // "]]>" errors given at once, its first character error kept for the end of the run);
  // when `keep`, its decoded text is added to `text` first. kNone when no such place lies
  // past `begin`.
  Take PassPiece(size_t begin, bool cdata, bool keep);
  // The place where a run from `begin` held up to the end of the buffer may be cut: not
  // inside a reference or a UTF-8 sequence, not after "]" and, when `keep`, not after CR;
  // 0 for none.
  size_t PieceEnd(size_t begin, bool cdata, bool keep) const;
  // The last part of a run taken in pieces, data[begin, end), checked as TakeRun checks a
  // whole run (`after` as there), its text added to `text` when `keep`.
  bool EndPassedRun(size_t begin, size_t end, Run kind, size_t after, bool keep);
  Result<void> ExamineDeclaration(std::string_view content);
  void SwitchInput(const Encoding* encoding);
  void SkipSpace();
  XmlAttribute& AttributeAt(size_t index);
  void KeepAttributes(size_t count);

  // "XML syntax error on line N: message", N the line at byte `at` of the buffer.
  Error Syntax(size_t at, std::string_view message);
  // The failures, kept in `failure`; each returns false. FailSyntax: Syntax(at, message
  // followed by `detail` and `tail`). FailLimit: `before`, the limit in digits, `after`.
  RW_FAILURE_PATH bool FailSyntax(size_t at, std::string_view message, std::string_view detail = {},
                                  std::string_view tail = {});
  RW_FAILURE_PATH bool FailLimit(std::string_view before, size_t limit, std::string_view after);
  RW_FAILURE_PATH bool FailWith(const std::string& message);
  // Needing a byte past the end: while more input may come, the token is cut off
  // (`need_more` set, no failure); else the stream's error, or "unexpected EOF". False.
  [[gnu::noinline]] bool PastEnd();
  // Whether the input may grow past its current end; if so, marks the token cut off.
  bool CutOff();
  // Reads more input for the token that starts at `token_start`, dropping what lies before
  // it (and before an element being read whole). Positions are moved along.
  void Refill(size_t token_start);
  // Drops the first `dropped` bytes of the buffer from the positions that count in it.
  void Dropped(size_t dropped);
  int64_t LineAt(size_t at);
  size_t size() const { return data.size(); }
  unsigned char byte(size_t at) const { return static_cast<unsigned char>(data[at]); }

  // ---- Elements and events (xml_pull_reader.cpp) ----
  // Reads the next token and applies it. `deliver` is false inside an element read whole or
  // skipped: its tokens are checked but not kept, and its elements are only balanced (no
  // namespaces resolved, no scopes or bases pushed). False on failure (kept in `failure`).
  bool Step(bool deliver);
  // From a start tag: steps without delivering until the end tag that closes it.
  bool PassOverElement();
  bool OpenElement(bool deliver);
  bool CloseByEndTag();
  RW_FAILURE_PATH bool FailEndTagOfOtherSpace();

  // Checks the invariants written beside the fields; between events (debug and sanitizer
  // builds only).
  void CheckInvariants() const;

  // ---- The tokenizer ----
  // Input: the decoded document from the token being read on; `data` views input.data().
  XmlInput input;
  std::string_view data;
  size_t pos = 0;             // <= data.size()
  Raw token = Raw::kEnd;      // the kind of the raw token last read
  bool need_more = false;     // the token being read ran into the end of what is held
  size_t resume = kNoResume;  // with need_more: where to go on reading instead of the token
  static constexpr size_t kNoResume = static_cast<size_t>(-1);
  // A run of text, character data or a comment being taken in pieces (see PassPiece).
  struct PassedRun {
    enum Kind { kText, kCdata, kComment };
    bool active = false;  // data[pos] continues the run; data[pos] exists
    Kind kind = kText;    // what the run is: text, a character data section, a comment
    std::string invalid;  // the first character error met in it, "" for none (no comment)
    // Back to no run, in place (a new PassedRun would be a string on the stack).
    void Clear() {
      active = false;
      kind = kText;
      invalid.clear();
    }
  };
  PassedRun passed_run;
  int64_t offset_before = 0;  // bytes counted before the current buffer
  int64_t lines_before = 0;   // LFs counted before the current buffer
  int encoding_switches = 0;  // declarations so far that switched the decoder, <= 8
  size_t line_scan_pos = 0;   // LFs in data[0, line_scan_pos) are line_scan_count
  int64_t line_scan_count = 0;
  const std::optional<std::string>& stream_error() const { return input.stream_error(); }

  // The current event, and the raw token it was made of: for a start tag, prefix and local
  // as written and attrs (at most kMaxAttributes, their `space` the written prefix until
  // the element is opened); for an end tag, end_prefix and end_local.
  XmlEvent event = XmlEvent::kStartDocument;
  std::string local, space, prefix, text;
  std::vector<XmlAttribute> attrs;
  std::vector<XmlAttribute> spare_attrs;  // storage of attributes no longer in use
  bool self_closing = false;

  // Reading an element whole: its inner markup starts at capture_start (<= pos) and stays
  // held while capturing; text from before an encoding switch is kept in `captured`.
  bool capturing = false;
  size_t capture_start = 0;
  std::string captured;

  // ---- Elements and scopes ----
  ElementStack elements;
  EventScopes scopes;

  // An end tag still to be applied: a written one that closed an element of another name
  // and is tried again outward, or the end of a start tag closed by "/>".
  bool end_pending = false;  // only while an element is open to close
  std::string end_prefix, end_local;
  size_t end_tag_pos = 0;      // its "<", <= pos
  size_t closing_tag_pos = 0;  // the "<" of the end tag behind the last end-tag event

  // The last answer of the extension test: for namespace `space` with the scope table at
  // `generation`.
  struct ExtensionAnswer {
    bool known = false;
    std::string space;
    uint64_t generation = 0;
    bool extension = false;
  };
  ExtensionAnswer extension_answer;

  // The first failure of a read; every later operation fails with it. Set by the steps as
  // they fail, and by the public operations for a failure thrown (see KeepingFailure).
  std::optional<Error> failure;
  // The marks of the element being opened, between EventScopes::Open and ElementStack::Push.
  ScopeMarks opening_marks;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_XML_READER_STATE_H_
