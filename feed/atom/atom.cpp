#include "feed/atom/atom.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/child_walk.h"
#include "feed/date/date.h"
#include "feed/kept_entries.h"
#include "feed/text/attribute.h"
#include "feed/text/step.h"
#include "feed/text/text_construct.h"
#include "feed/xml/xml_pull_reader.h"

namespace repowatch {

namespace {

// An entry while its element is walked.
struct EntryState {
  std::string title;
  std::string content;
  std::optional<std::string> link;  // the href of the first alternate link
  std::optional<Instant> published;
  std::optional<Instant> updated;
};

// Consumes a text construct, decoding it into `*out`; with `out` null it is passed over,
// which fails exactly where decoding it would.
Result<void> ReadTextConstruct(XmlPullReader& reader, std::string* out) {
  if (out == nullptr) return reader.SkipElement();
  RW_ASSIGN_OR_RETURN(*out, DecodeTextConstruct(reader));
  return {};
}

// Consumes a text construct holding a date; a date that does not parse leaves `*instant` as
// it was. With `instant` null the element is passed over.
Result<void> ReadDate(XmlPullReader& reader, std::optional<Instant>* instant) {
  if (instant == nullptr) return reader.SkipElement();
  RW_ASSIGN_OR_RETURN(const std::string text, DecodeTextConstruct(reader));
  if (Result<Instant> parsed = ParseFeedDate(text)) *instant = *parsed;
  return {};
}

// Consumes an element whose content does not matter (link, category), checking its name at
// both ends.
Result<void> ReadEmptyElement(XmlPullReader& reader, std::string_view name) {
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", name));
  RW_RETURN_IF_ERROR(reader.SkipElement());
  return reader.Expect(XmlEvent::kEndTag, "*", name);
}

// Walks an author or contributor element, whose texts reach no entry.
Result<void> ReadPerson(XmlPullReader& reader, std::string_view name) {
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", name));
  auto visit = [&](std::string_view child) -> Result<void> {
    if (child == "name" || child == "email" || child == "uri" || child == "url" ||
        child == "homepage") {
      return ReadTextConstruct(reader, nullptr);
    }
    return reader.SkipElement();
  };
  RW_RETURN_IF_ERROR(ForEachChild(reader, visit));
  return reader.Expect(XmlEvent::kEndTag, "*", name);
}

// Consumes a link element; an entry being kept takes the href of its first alternate link
// (a link with no rel or an empty one is alternate).
Result<void> ReadLink(XmlPullReader& reader, EntryState* entry) {
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", "link"));
  if (entry != nullptr && !entry->link) {
    const std::string* rel = FirstAttributeValue(reader, "rel");
    if (rel == nullptr || rel->empty() || *rel == "alternate") {
      RW_ASSIGN_OR_RETURN(entry->link, LinkAttributeValue(reader, "href"));
    }
  }
  RW_RETURN_IF_ERROR(reader.SkipElement());
  return reader.Expect(XmlEvent::kEndTag, "*", "link");
}

FeedEntry ToFeedEntry(EntryState&& state) {
  FeedEntry entry;
  entry.title = std::move(state.title);
  entry.content = std::move(state.content);
  if (state.link) entry.link = std::move(*state.link);
  entry.published = state.published ? state.published : state.updated;
  return entry;
}

Result<void> ReadFeedChildren(XmlPullReader& reader, std::string_view name, KeptEntries* entries);

// Walks an entry element up to its end tag. With `state` null the entry is only validated:
// its texts are passed over, nothing is decoded, resolved or parsed.
Result<void> ReadEntry(XmlPullReader& reader, EntryState* state) {
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", "entry"));
  const bool keep = state != nullptr;
  auto visit = [&](std::string_view child) -> Result<void> {
    if (child == "title") return ReadTextConstruct(reader, keep ? &state->title : nullptr);
    if (child == "content") return ReadTextConstruct(reader, keep ? &state->content : nullptr);
    if (child == "link") return ReadLink(reader, state);
    if (child == "published" || child == "issued") {
      return ReadDate(reader, keep ? &state->published : nullptr);
    }
    if (child == "updated" || child == "modified") {
      return ReadDate(reader, keep ? &state->updated : nullptr);
    }
    if (child == "id" || child == "rights" || child == "copyright" || child == "summary") {
      return ReadTextConstruct(reader, nullptr);
    }
    if (child == "author" || child == "contributor") return ReadPerson(reader, child);
    if (child == "category") return ReadEmptyElement(reader, child);
    if (child == "source") return ReadFeedChildren(reader, "source", nullptr);
    return reader.SkipElement();
  };
  RW_RETURN_IF_ERROR(ForEachChild(reader, visit));
  return reader.Expect(XmlEvent::kEndTag, "*", "entry");
}

// Walks the children of a feed element (or of an entry's source element, which has the same
// children but no entries) up to its end tag. Entries go to `*entries` when it is not null
// and not yet full, and are only validated once it is; elsewhere an entry element is
// skipped. The feed's own texts reach no entry and are passed over.
Result<void> ReadFeedChildren(XmlPullReader& reader, std::string_view name, KeptEntries* entries) {
  auto visit = [&](std::string_view child) -> Result<void> {
    if (child == "entry" && entries != nullptr) {
      if (entries->full()) return ReadEntry(reader, nullptr);
      EntryState state;
      RW_RETURN_IF_ERROR(ReadEntry(reader, &state));
      entries->Add(ToFeedEntry(std::move(state)));
      return {};
    }
    if (child == "updated" || child == "modified") return ReadDate(reader, nullptr);
    if (child == "title" || child == "id" || child == "subtitle" || child == "tagline" ||
        child == "icon" || child == "logo" || child == "rights" || child == "copyright") {
      return ReadTextConstruct(reader, nullptr);
    }
    if (child == "link" || child == "category") return ReadEmptyElement(reader, child);
    if (child == "generator") {
      RW_RETURN_IF_ERROR(ReadTextConstruct(reader, nullptr));
      return reader.Expect(XmlEvent::kEndTag, "*", "generator");
    }
    if (child == "author" || child == "contributor") return ReadPerson(reader, child);
    return reader.SkipElement();
  };
  RW_RETURN_IF_ERROR(ForEachChild(reader, visit));
  return reader.Expect(XmlEvent::kEndTag, "*", name);
}

}  // namespace

Result<std::vector<FeedEntry>> ReadAtomFeed(DocumentStream& document, size_t dated_limit) {
  XmlPullReader reader(document);
  RW_RETURN_IF_ERROR(reader.FindRoot());
  RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kStartTag, "*", "feed"));
  KeptEntries entries(dated_limit);
  RW_RETURN_IF_ERROR(ReadFeedChildren(reader, "feed", &entries));
  return std::move(entries.entries());
}

}  // namespace repowatch
