#include "feed/atom/atom.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/date/date.h"
#include "feed/text/text.h"
#include "feed/xml/extension.h"
#include "feed/xml/xml_pull_reader.h"
#include "util/strings.h"

namespace repowatch {

namespace {

// An entry while its element is walked.
struct EntryRecord {
  std::string title;
  std::string content;
  std::vector<std::pair<std::string, std::string>> links;  // (href, rel)
  std::optional<Instant> published;
  std::optional<Instant> updated;
};

// Reads a text construct holding a date; a date that does not parse leaves `*instant` as it was.
Result<void> ReadDate(XmlPullReader& reader, std::optional<Instant>* instant) {
  Result<std::string> text = DecodeTextConstruct(reader);
  if (!text) return std::unexpected(std::move(text.error()));
  if (Result<Instant> parsed = ParseFeedDate(*text)) *instant = *parsed;
  return {};
}

Result<void> ReadTextConstruct(XmlPullReader& reader, std::string* out) {
  Result<std::string> text = DecodeTextConstruct(reader);
  if (!text) return std::unexpected(std::move(text.error()));
  if (out != nullptr) *out = std::move(*text);
  return {};
}

// Consumes an element whose content does not matter (link, category), checking its name at
// both ends.
Result<void> ReadEmptyElement(XmlPullReader& reader, std::string_view name) {
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", name));
  RW_RETURN_IF_ERROR(reader.SkipElement());
  return reader.Expect(XmlEvent::kEndTag, "*", name);
}

// Walks an author or contributor element.
Result<void> ReadPerson(XmlPullReader& reader, std::string_view name) {
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", name));
  for (;;) {
    RW_RETURN_IF_ERROR(StepToNextTag(reader));
    if (reader.event() == XmlEvent::kEndTag) return reader.Expect(XmlEvent::kEndTag, "*", name);
    if (IsExtensionElement(reader)) {
      RW_RETURN_IF_ERROR(reader.SkipElement());
      continue;
    }
    const LowerName lower(reader.local());
    const std::string_view child = lower.view();
    if (child == "name" || child == "email" || child == "uri" || child == "url" ||
        child == "homepage") {
      RW_RETURN_IF_ERROR(ReadTextConstruct(reader, nullptr));
    } else {
      RW_RETURN_IF_ERROR(reader.SkipElement());
    }
  }
}

Result<void> ReadLink(XmlPullReader& reader, EntryRecord* entry) {
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", "link"));
  const std::string* href = FirstAttributeValue(reader, "href");
  const std::string* rel = FirstAttributeValue(reader, "rel");
  std::string href_text = href ? *href : std::string();
  std::string rel_text = rel && !rel->empty() ? *rel : std::string("alternate");
  RW_RETURN_IF_ERROR(reader.SkipElement());
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kEndTag, "*", "link"));
  if (entry != nullptr) entry->links.emplace_back(std::move(href_text), std::move(rel_text));
  return {};
}

FeedEntry ToFeedEntry(EntryRecord&& record) {
  FeedEntry entry;
  entry.title = std::move(record.title);
  entry.content = std::move(record.content);
  for (auto& [href, rel] : record.links) {
    if (rel == "alternate") {
      entry.link = std::move(href);
      break;
    }
  }
  entry.published = record.published ? record.published : record.updated;
  return entry;
}

Result<FeedEntry> ReadEntry(XmlPullReader& reader);

// Walks the children of a feed element (or of an entry's source element, which has the same
// children but no entries) up to its end tag. Entries are appended to `*entries` when it is
// not null; elsewhere an entry element is skipped.
Result<void> ReadFeedChildren(XmlPullReader& reader, std::string_view name,
                              std::vector<FeedEntry>* entries) {
  for (;;) {
    RW_RETURN_IF_ERROR(StepToNextTag(reader));
    if (reader.event() == XmlEvent::kEndTag) return reader.Expect(XmlEvent::kEndTag, "*", name);
    if (IsExtensionElement(reader)) {
      RW_RETURN_IF_ERROR(reader.SkipElement());
      continue;
    }
    const LowerName lower(reader.local());
    const std::string_view child = lower.view();
    if (child == "entry" && entries != nullptr) {
      Result<FeedEntry> entry = ReadEntry(reader);
      if (!entry) return std::unexpected(std::move(entry.error()));
      entries->push_back(std::move(*entry));
    } else if (child == "updated" || child == "modified") {
      std::optional<Instant> ignored;
      RW_RETURN_IF_ERROR(ReadDate(reader, &ignored));
    } else if (child == "title" || child == "id" || child == "subtitle" || child == "tagline" ||
               child == "icon" || child == "logo" || child == "rights" || child == "copyright") {
      RW_RETURN_IF_ERROR(ReadTextConstruct(reader, nullptr));
    } else if (child == "link" || child == "category") {
      RW_RETURN_IF_ERROR(ReadEmptyElement(reader, child));
    } else if (child == "generator") {
      RW_RETURN_IF_ERROR(ReadTextConstruct(reader, nullptr));
      RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kEndTag, "*", "generator"));
    } else if (child == "author" || child == "contributor") {
      RW_RETURN_IF_ERROR(ReadPerson(reader, child));
    } else {
      RW_RETURN_IF_ERROR(reader.SkipElement());
    }
  }
}

Result<FeedEntry> ReadEntry(XmlPullReader& reader) {
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", "entry"));
  EntryRecord record;
  for (;;) {
    RW_RETURN_IF_ERROR(StepToNextTag(reader));
    if (reader.event() == XmlEvent::kEndTag) {
      RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kEndTag, "*", "entry"));
      return ToFeedEntry(std::move(record));
    }
    if (IsExtensionElement(reader)) {
      RW_RETURN_IF_ERROR(reader.SkipElement());
      continue;
    }
    const LowerName lower(reader.local());
    const std::string_view child = lower.view();
    if (child == "title") {
      RW_RETURN_IF_ERROR(ReadTextConstruct(reader, &record.title));
    } else if (child == "content") {
      RW_RETURN_IF_ERROR(ReadTextConstruct(reader, &record.content));
    } else if (child == "link") {
      RW_RETURN_IF_ERROR(ReadLink(reader, &record));
    } else if (child == "published" || child == "issued") {
      RW_RETURN_IF_ERROR(ReadDate(reader, &record.published));
    } else if (child == "updated" || child == "modified") {
      RW_RETURN_IF_ERROR(ReadDate(reader, &record.updated));
    } else if (child == "id" || child == "rights" || child == "copyright" || child == "summary") {
      RW_RETURN_IF_ERROR(ReadTextConstruct(reader, nullptr));
    } else if (child == "author" || child == "contributor") {
      RW_RETURN_IF_ERROR(ReadPerson(reader, child));
    } else if (child == "category") {
      RW_RETURN_IF_ERROR(ReadEmptyElement(reader, child));
    } else if (child == "source") {
      RW_RETURN_IF_ERROR(ReadFeedChildren(reader, "source", nullptr));
    } else {
      RW_RETURN_IF_ERROR(reader.SkipElement());
    }
  }
}

}  // namespace

Result<std::vector<FeedEntry>> ReadAtomEntries(const LoadedDocument& document) {
  XmlPullReader reader(document.bytes, document.stream_error);
  RW_RETURN_IF_ERROR(reader.FindRoot());
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", "feed"));
  std::vector<FeedEntry> entries;
  RW_RETURN_IF_ERROR(ReadFeedChildren(reader, "feed", &entries));
  return entries;
}

}  // namespace repowatch
