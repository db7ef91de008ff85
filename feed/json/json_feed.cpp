#include "feed/json/json_feed.h"

#include <new>
#include <span>
#include <string>
#include <utility>

#include "feed/date/date.h"
#include "feed/detection.h"
#include "feed/json/json_bytes.h"
#include "feed/json/json_feed_fields.h"
#include "feed/json/json_stream_tokenizer.h"

namespace repowatch {

namespace {

constexpr std::string_view kNotDetected = kFeedKindNotDetected;

// Decodes a JSON Feed document into the fixed records of its key table, in one pass over the
// stream, keeping of each item what an entry needs.
//
// The document must be well-formed JSON up to the end of its first value, so every read is
// strict, and one that meets bad JSON ends the decoding with kNotDetected. A decoding failure
// (a value of the wrong type, a number out of range) is held: its message is put together
// when it is met, from the path of records, fields and lists open there, and the reading
// goes on checking only, until the first value is known to be well-formed.
//
// Every Decode* and Read* function starts at a value (white space skipped) and returns false
// when the reading must stop (bad JSON, or the nesting limit).
class StreamFeedDecoder {
 public:
  StreamFeedDecoder(DocumentStream& stream, size_t dated_limit)
      : tokens_(stream), dated_limit_(dated_limit), keep_undated_(dated_limit == kAllEntries) {}

  Result<std::vector<FeedEntry>> Decode();

 private:
  // One step of the path of the value being read: a record's field (record.Name: ) or a
  // list (name: , with `record` empty).
  struct PathStep {
    std::string_view record;
    std::string_view name;
  };

  // Decodes one value of the field `field` of its record.
  using MemberDecoder = bool (StreamFeedDecoder::*)(int field);

  // Decodes an object, or a null: a member whose key is among `fields` by `decode_member`,
  // any other member skipped.
  bool DecodeObject(std::string_view record, std::span<const JsonField> fields,
                    MemberDecoder decode_member);
  // Decodes an array, or a null, with `decode_element` for each element.
  bool DecodeList(std::string_view list, bool (StreamFeedDecoder::*decode_element)());

  bool DecodeFeedMember(int field);
  bool DecodeItems();
  // Decodes one member of "items"; an item object kept adds an entry.
  bool DecodeItem();
  bool DecodeItemMember(int field);
  bool DecodeAuthor();
  bool DecodeAuthors();
  bool DecodeAttachment();
  bool DecodeAttachmentMember(int field);
  bool DecodeAttachments();
  bool DecodeStrings();
  bool ReadUnusedString() { return ReadString(nullptr); }
  bool ReadUnusedStringMember(int /*field*/) { return ReadString(nullptr); }

  // A string or null (empty) into *out, replacing what it held; only checked when `out` is
  // null.
  bool ReadString(std::string* out);
  bool ReadBool();
  bool ReadInt64();
  // The `opening` byte (*is_open true, the container pushed) or null (*is_open false).
  bool Open(char opening, std::string_view step, std::string_view expected, bool* is_open);
  // Reads "," (unless `first`), the next member's key into key_ and the ":" after it, and
  // the white space before the value; or reads the closing "}" and sets *done.
  bool NextMember(bool first, bool* done);
  // Reads "," (unless `first`) and the white space before the next element; or reads the
  // closing "]" and sets *done.
  bool NextElement(bool first, bool* done);
  bool Skip();

  // The value at the reading position, whose first byte is not of the type `step` reads:
  // holds "<step>: <expected><byte>" placed just past that byte, then checks the value.
  bool Mismatch(std::string_view step, std::string_view expected);
  // Holds the failure "<path><step>: <problem>" at the reading position, unless one is held.
  void Hold(std::string_view step, std::string_view problem);
  std::string PathText() const;
  // Records why the reading stops; returns false.
  bool Stop();

  JsonStreamTokenizer tokens_;
  const size_t dated_limit_;
  const bool keep_undated_;
  std::vector<PathStep> path_;
  std::string failure_;  // the held decoding failure, once there is one
  bool failed_ = false;
  std::string stop_;  // the failure that ended the reading early
  std::string key_;   // the last member's key, cut after kMaxMatchingKeyBytes
  bool key_cut_ = false;
  // The item being decoded, while keep_item_.
  bool keep_item_ = false;
  FeedEntry item_;
  std::string content_text_;
  std::string date_text_;
  // The entries of the current "items", and how many of them are dated; items are kept while
  // dated_ < dated_limit_.
  std::vector<FeedEntry> entries_;
  size_t dated_ = 0;
};

std::string StreamFeedDecoder::PathText() const {
  std::string text;
  for (const PathStep& step : path_) {
    if (!step.record.empty()) {
      text += step.record;
      text += '.';
    }
    text += step.name;
    text += ": ";
  }
  return text;
}

void StreamFeedDecoder::Hold(std::string_view step, std::string_view problem) {
  if (failed_) return;
  failed_ = true;
  failure_ = PathText();
  failure_ += step;
  failure_ += ": ";
  failure_ += problem;
  failure_ += tokens_.FailureTail();
}

bool StreamFeedDecoder::Stop() {
  if (stop_.empty()) {
    if (tokens_.depth_exceeded()) {
      stop_ = PathText() + "Skip: more than " + std::to_string(JsonStreamTokenizer::kMaxDepth) +
              " levels of nesting" + tokens_.depth_tail();
    } else {
      stop_ = kNotDetected;
    }
  }
  return false;
}

bool StreamFeedDecoder::Skip() { return tokens_.SkipValue() || Stop(); }

bool StreamFeedDecoder::Mismatch(std::string_view step, std::string_view expected) {
  const int c = tokens_.Next();
  if (c < 0) return Stop();
  std::string problem(expected);
  problem.push_back(static_cast<char>(c));
  Hold(step, problem);
  tokens_.StepBack();
  return Skip();
}

Result<std::vector<FeedEntry>> StreamFeedDecoder::Decode() {
  // The bytes detection passes over. Decoding passes over white space only and refuses the
  // first other byte.
  for (int c = tokens_.Peek(); IsSkippedLeadingByte(c); c = tokens_.Peek()) {
    tokens_.Advance();
    if (!IsJsonSpace(c)) {
      Hold("ReadObject", std::string("expect { or n, but found ") + static_cast<char>(c));
    }
  }
  if (tokens_.Peek() != '{') return Fail(std::string(kNotDetected));
  if (!DecodeObject("feed", kFeedFields, &StreamFeedDecoder::DecodeFeedMember)) {
    return Fail(stop_);
  }
  // The first value is well-formed: what was held stands.
  if (failed_) return Fail(failure_);
  tokens_.SkipSpace();
  if (tokens_.Peek() >= 0) {
    tokens_.Advance();
    Hold("Unmarshal", "there are bytes left after unmarshal");
    return Fail(failure_);
  }
  return std::move(entries_);
}

bool StreamFeedDecoder::Open(char opening, std::string_view step, std::string_view expected,
                             bool* is_open) {
  *is_open = false;
  const int c = tokens_.Peek();
  if (c == 'n') return tokens_.SkipLiteral("null") || Stop();
  if (c != opening) return Mismatch(step, expected);
  tokens_.Advance();
  if (!tokens_.Open(opening)) return Stop();
  *is_open = true;
  return true;
}

bool StreamFeedDecoder::NextMember(bool first, bool* done) {
  *done = false;
  tokens_.SkipSpace();
  int c = tokens_.Next();
  if (c == '}') {
    tokens_.Close();
    *done = true;
    return true;
  }
  if (!first) {
    if (c != ',') return Stop();
    tokens_.SkipSpace();
    c = tokens_.Next();
  }
  if (c != '"') return Stop();
  key_.clear();
  key_cut_ = false;
  if (!tokens_.ReadString(&key_, kMaxMatchingKeyBytes, &key_cut_)) return Stop();
  tokens_.SkipSpace();
  if (tokens_.Next() != ':') return Stop();
  tokens_.SkipSpace();
  return true;
}

bool StreamFeedDecoder::NextElement(bool first, bool* done) {
  *done = false;
  tokens_.SkipSpace();
  const int c = tokens_.Peek();
  if (c == ']') {
    tokens_.Advance();
    tokens_.Close();
    *done = true;
    return true;
  }
  if (!first) {
    if (c != ',') return Stop();
    tokens_.Advance();
    tokens_.SkipSpace();
  }
  return true;
}

bool StreamFeedDecoder::DecodeObject(std::string_view record, std::span<const JsonField> fields,
                                     MemberDecoder decode_member) {
  if (failed_) return Skip();
  bool present;
  if (!Open('{', "ReadObject", "expect { or n, but found ", &present)) return false;
  for (bool first = true; present; first = false) {
    bool done;
    if (!NextMember(first, &done)) return false;
    if (done) break;
    const int field = key_cut_ ? -1 : FindJsonField(fields, key_);
    if (field < 0 || failed_) {
      if (!Skip()) return false;
      continue;
    }
    path_.push_back({record, fields[static_cast<size_t>(field)].name});
    const bool ok = (this->*decode_member)(field);
    path_.pop_back();
    if (!ok) return false;
  }
  return true;
}

bool StreamFeedDecoder::DecodeList(std::string_view list,
                                   bool (StreamFeedDecoder::*decode_element)()) {
  if (failed_) return Skip();
  bool is_array;
  if (!Open('[', "ReadArray", "expect [ or n, but found ", &is_array)) return false;
  if (!is_array) return true;
  path_.push_back({{}, list});
  for (bool first = true;; first = false) {
    bool done;
    if (!NextElement(first, &done)) return false;
    if (done) break;
    if (!(this->*decode_element)()) return false;
  }
  path_.pop_back();
  return true;
}

bool StreamFeedDecoder::DecodeFeedMember(int field) {
  switch (field) {
    case kFeedAuthor: return DecodeAuthor();
    case kFeedExpired: return ReadBool();
    case kFeedItems: return DecodeItems();
    case kFeedAuthors: return DecodeAuthors();
    default: return ReadUnusedString();
  }
}

bool StreamFeedDecoder::DecodeItems() {
  // A repeated "items" key replaces the entries of the earlier one.
  entries_.clear();
  dated_ = 0;
  return DecodeList("[]item", &StreamFeedDecoder::DecodeItem);
}

bool StreamFeedDecoder::DecodeItem() {
  keep_item_ = !failed_ && dated_ < dated_limit_;
  if (keep_item_) {
    item_.title.clear();
    item_.content.clear();
    item_.link.clear();
    item_.published.reset();
    content_text_.clear();
    date_text_.clear();
  }
  const bool was_null = tokens_.Peek() == 'n';
  if (!DecodeObject("item", kItemFields, &StreamFeedDecoder::DecodeItemMember)) return false;
  if (!keep_item_ || was_null || failed_) return true;
  if (item_.content.empty()) item_.content.swap(content_text_);
  if (!date_text_.empty()) {
    // A date that does not parse leaves the entry without a published instant.
    if (Result<Instant> published = ParseFeedDate(date_text_)) item_.published = *published;
  }
  if (item_.published) {
    ++dated_;
  } else if (!keep_undated_) {
    return true;
  }
  entries_.push_back(std::move(item_));
  return true;
}

bool StreamFeedDecoder::DecodeItemMember(int field) {
  // Past the items kept, the texts are only checked.
  auto kept = [this](std::string* text) { return keep_item_ ? text : nullptr; };
  switch (field) {
    case kItemUrl: return ReadString(kept(&item_.link));
    case kItemTitle: return ReadString(kept(&item_.title));
    case kItemContentHtml: return ReadString(kept(&item_.content));
    case kItemContentText: return ReadString(kept(&content_text_));
    case kItemDatePublished: return ReadString(kept(&date_text_));
    case kItemAuthor: return DecodeAuthor();
    case kItemTags: return DecodeStrings();
    case kItemAttachments: return DecodeAttachments();
    case kItemAuthors: return DecodeAuthors();
    default: return ReadUnusedString();
  }
}

bool StreamFeedDecoder::DecodeAuthor() {
  return DecodeObject("author", kAuthorFields, &StreamFeedDecoder::ReadUnusedStringMember);
}

bool StreamFeedDecoder::DecodeAuthors() {
  return DecodeList("[]author", &StreamFeedDecoder::DecodeAuthor);
}

bool StreamFeedDecoder::DecodeAttachment() {
  return DecodeObject("attachment", kAttachmentFields, &StreamFeedDecoder::DecodeAttachmentMember);
}

bool StreamFeedDecoder::DecodeAttachmentMember(int field) {
  switch (field) {
    case kAttachmentSizeInBytes:
    case kAttachmentDurationInSeconds: return ReadInt64();
    default: return ReadUnusedString();
  }
}

bool StreamFeedDecoder::DecodeAttachments() {
  return DecodeList("[]attachment", &StreamFeedDecoder::DecodeAttachment);
}

bool StreamFeedDecoder::DecodeStrings() {
  return DecodeList("[]string", &StreamFeedDecoder::ReadUnusedString);
}

bool StreamFeedDecoder::ReadString(std::string* out) {
  if (failed_) return Skip();
  const int c = tokens_.Peek();
  if (c == '"') {
    tokens_.Advance();
    if (out == nullptr) return tokens_.SkipString() || Stop();
    out->clear();
    bool cut = false;
    return tokens_.ReadString(out, SIZE_MAX, &cut) || Stop();
  }
  if (c == 'n') {
    if (out != nullptr) out->clear();
    return tokens_.SkipLiteral("null") || Stop();
  }
  return Mismatch("ReadString", "expects \" or n, but found ");
}

bool StreamFeedDecoder::ReadBool() {
  if (failed_) return Skip();
  switch (tokens_.Peek()) {
    case 't': return tokens_.SkipLiteral("true") || Stop();
    case 'f': return tokens_.SkipLiteral("false") || Stop();
    case 'n': return tokens_.SkipLiteral("null") || Stop();
    default: return Mismatch("ReadBool", "expect t or f, but found ");
  }
}

bool StreamFeedDecoder::ReadInt64() {
  if (failed_) return Skip();
  const int c = tokens_.Peek();
  if (c == 'n') return tokens_.SkipLiteral("null") || Stop();
  if (c != '-' && !IsJsonDigit(c)) return Mismatch("ReadInt64", "unexpected character: ");
  std::string problem;
  JsonNumberPart rest;
  switch (tokens_.ReadWholeNumber(&problem, &rest)) {
    case JsonNumberStop::kRead: return true;
    case JsonNumberStop::kMalformed: return Stop();
    case JsonNumberStop::kProblem: break;
  }
  Hold("ReadInt64", problem);
  return tokens_.SkipNumberRest(rest) || Stop();
}

}  // namespace

Result<std::vector<FeedEntry>> ReadJsonFeed(DocumentStream& document, size_t dated_limit) {
  try {
    StreamFeedDecoder decoder(document, dated_limit);
    return decoder.Decode();
  } catch (const std::bad_alloc&) {
    return Fail("JSON Feed document too large: out of memory");
  }
}

}  // namespace repowatch
