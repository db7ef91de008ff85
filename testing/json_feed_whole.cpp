#include "testing/json_feed_whole.h"

#include <new>
#include <span>
#include <string>
#include <utility>

#include "feed/date/date.h"
#include "feed/json/json_failure_tail.h"
#include "feed/json/json_feed_fields.h"
#include "testing/json_scan.h"
#include "testing/json_tokenizer.h"

namespace repowatch {

namespace {

// Decodes a JSON Feed document into the fixed records of its key table, keeping of each item
// what an entry needs. A failure stops the whole decoding; its path is put together from the
// inside out as the failure travels up through the records.
class FeedDecoder {
 public:
  explicit FeedDecoder(std::string_view bytes) : tokens_(bytes) {}

  Result<std::vector<FeedEntry>> Decode();

 private:
  // Decodes one value of the field `field` of its record.
  using MemberDecoder = bool (FeedDecoder::*)(int field);

  // Decodes an object, or a null (*present false): a member whose key is among `fields` by
  // `decode_member`, any other member skipped. A failing member puts `record` and the
  // field's name into the failure's path.
  bool DecodeObject(std::string_view record, std::span<const JsonField> fields,
                    MemberDecoder decode_member, bool* present);
  // Decodes an array, or a null, with `decode_element` for each element; a failing element
  // puts `list` into the failure's path.
  bool DecodeList(std::string_view list, bool (FeedDecoder::*decode_element)());

  bool DecodeFeed();
  bool DecodeFeedMember(int field);
  bool DecodeItems();
  // Decodes one member of "items"; an item object (not a null) adds an entry.
  bool DecodeItem();
  bool DecodeItemMember(int field);
  bool DecodeAuthor();
  bool DecodeAuthors();
  bool DecodeAttachment();
  bool DecodeAttachmentMember(int field);
  bool DecodeAttachments();
  bool DecodeStrings();
  bool ReadUnusedString();
  bool ReadUnusedStringMember(int /*field*/) { return ReadUnusedString(); }
  bool SkipValue();
  // Reads a string or null into *field, which gets a buffer of the exact size.
  bool ReadKeptString(std::string* field);

  // Put in front of the failure's path on its way out; both return false.
  bool WithinField(std::string_view record, const JsonField& field);
  bool WithinList(std::string_view list);

  JsonTokenizer tokens_;
  JsonProblem problem_;
  std::string path_;
  std::string_view key_;
  std::string content_text_;
  std::string date_text_;
  std::vector<FeedEntry> entries_;  // the last one is the item being decoded
};

bool FeedDecoder::WithinField(std::string_view record, const JsonField& field) {
  std::string prefix(record);
  prefix += '.';
  prefix += field.name;
  prefix += ": ";
  path_.insert(0, prefix);
  return false;
}

bool FeedDecoder::WithinList(std::string_view list) {
  path_.insert(0, std::string(list) + ": ");
  return false;
}

bool FeedDecoder::SkipValue() {
  tokens_.SkipSpace();
  return SkipJsonValue(&tokens_, &problem_);
}

bool FeedDecoder::ReadKeptString(std::string* field) {
  // The tokenizer decodes into a buffer that keeps its size (or not at all, for a text
  // without escapes), so a long text is copied once, into a string of its own size.
  std::string_view text;
  if (!tokens_.ReadStringViewOrNull(&text, &problem_)) return false;
  field->assign(text);
  return true;
}

bool FeedDecoder::ReadUnusedString() {
  std::string_view unused;
  return tokens_.ReadStringViewOrNull(&unused, &problem_);
}

Result<std::vector<FeedEntry>> FeedDecoder::Decode() {
  bool ok = DecodeFeed();
  if (ok) {
    tokens_.SkipSpace();
    if (!tokens_.AtEnd()) {
      tokens_.Advance();
      ok = tokens_.FailHere("Unmarshal", "there are bytes left after unmarshal", &problem_);
    }
  }
  if (!ok) {
    return Fail(path_ + problem_.message + JsonFailureTail(tokens_.bytes(), problem_.position));
  }
  return std::move(entries_);
}

bool FeedDecoder::DecodeObject(std::string_view record, std::span<const JsonField> fields,
                               MemberDecoder decode_member, bool* present) {
  if (!tokens_.OpenObjectOrNull(present, &problem_)) return false;
  for (bool first = true; *present; first = false) {
    bool done;
    if (!tokens_.NextMember(first, &key_, &done, &problem_)) return false;
    if (done) break;
    int field = FindJsonField(fields, key_);
    if (field < 0) {
      if (!SkipValue()) return false;
    } else if (!(this->*decode_member)(field)) {
      return WithinField(record, fields[static_cast<size_t>(field)]);
    }
  }
  return true;
}

bool FeedDecoder::DecodeList(std::string_view list, bool (FeedDecoder::*decode_element)()) {
  bool is_array;
  if (!tokens_.OpenArrayOrNull(&is_array, &problem_)) return false;
  for (bool first = true; is_array; first = false) {
    bool done;
    if (!tokens_.NextElement(first, &done, &problem_)) return false;
    if (done) break;
    if (!(this->*decode_element)()) return WithinList(list);
  }
  return true;
}

bool FeedDecoder::DecodeFeed() {
  bool present;
  return DecodeObject("feed", kFeedFields, &FeedDecoder::DecodeFeedMember, &present);
}

bool FeedDecoder::DecodeFeedMember(int field) {
  switch (field) {
    case kFeedAuthor: return DecodeAuthor();
    case kFeedExpired: {
      bool expired;
      return tokens_.ReadBoolOrNull(&expired, &problem_);
    }
    case kFeedItems: return DecodeItems();
    case kFeedAuthors: return DecodeAuthors();
    default: return ReadUnusedString();
  }
}

bool FeedDecoder::DecodeItems() {
  // A repeated "items" key replaces the entries of the earlier one.
  entries_.clear();
  return DecodeList("[]item", &FeedDecoder::DecodeItem);
}

bool FeedDecoder::DecodeItem() {
  content_text_.clear();
  date_text_.clear();
  // The entry is filled as the members come; a null member takes it away again, a failure
  // drops every entry anyway.
  entries_.emplace_back();
  bool present;
  if (!DecodeObject("item", kItemFields, &FeedDecoder::DecodeItemMember, &present)) return false;
  if (!present) {
    entries_.pop_back();
    return true;
  }
  FeedEntry& entry = entries_.back();
  if (entry.content.empty()) entry.content.swap(content_text_);
  if (!date_text_.empty()) {
    // A date that does not parse leaves the entry without a published instant.
    if (Result<Instant> published = ParseFeedDate(date_text_)) entry.published = *published;
  }
  return true;
}

bool FeedDecoder::DecodeItemMember(int field) {
  FeedEntry& entry = entries_.back();
  switch (field) {
    case kItemUrl: return ReadKeptString(&entry.link);
    case kItemTitle: return ReadKeptString(&entry.title);
    case kItemContentHtml: return ReadKeptString(&entry.content);
    case kItemContentText: return ReadKeptString(&content_text_);
    case kItemDatePublished: return tokens_.ReadStringOrNull(&date_text_, &problem_);
    case kItemAuthor: return DecodeAuthor();
    case kItemTags: return DecodeStrings();
    case kItemAttachments: return DecodeAttachments();
    case kItemAuthors: return DecodeAuthors();
    default: return ReadUnusedString();
  }
}

bool FeedDecoder::DecodeAuthor() {
  bool present;
  return DecodeObject("author", kAuthorFields, &FeedDecoder::ReadUnusedStringMember, &present);
}

bool FeedDecoder::DecodeAuthors() { return DecodeList("[]author", &FeedDecoder::DecodeAuthor); }

bool FeedDecoder::DecodeAttachment() {
  bool present;
  return DecodeObject("attachment", kAttachmentFields, &FeedDecoder::DecodeAttachmentMember,
                      &present);
}

bool FeedDecoder::DecodeAttachmentMember(int field) {
  switch (field) {
    case kAttachmentSizeInBytes:
    case kAttachmentDurationInSeconds: {
      int64_t number;
      return tokens_.ReadInt64OrNull(&number, &problem_);
    }
    default: return ReadUnusedString();
  }
}

bool FeedDecoder::DecodeAttachments() {
  return DecodeList("[]attachment", &FeedDecoder::DecodeAttachment);
}

bool FeedDecoder::DecodeStrings() { return DecodeList("[]string", &FeedDecoder::ReadUnusedString); }

}  // namespace

Result<std::vector<FeedEntry>> ReadJsonFeedWhole(const LoadedDocument& document) {
  // The stream's failure, if any, is not consulted: the bytes that arrived are the document.
  try {
    FeedDecoder decoder(document.bytes);
    return decoder.Decode();
  } catch (const std::bad_alloc&) {
    return Fail("JSON Feed document too large: out of memory");
  }
}

}  // namespace repowatch
