#include "feed/rss/rss.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/child_walk.h"
#include "feed/date/date.h"
#include "feed/kept_entries.h"
#include "feed/text/element_text.h"
#include "feed/text/step.h"
#include "feed/xml/extension.h"
#include "feed/xml/xml_pull_reader.h"
#include "util/strings.h"

namespace repowatch {

namespace {

// An item while its element is walked. Of the extension elements filed for an item only
// the Dublin Core titles and dates are ever read, so only their first values are kept.
struct EntryState {
  std::string title;
  std::string content;
  std::string link;
  std::optional<Instant> published;
  std::optional<std::string> first_dc_title;
  std::optional<std::string> first_dc_date;
};

// The concatenated character data directly inside the current element (not inside its child
// elements), trimmed, read up to the element's end tag.
Result<std::string> ReadOwnText(XmlPullReader& reader) {
  std::string text;
  int depth = 0;
  for (;;) {
    RW_ASSIGN_OR_RETURN(const XmlEvent event, reader.NextToken());
    if (event == XmlEvent::kStartTag) {
      ++depth;
    } else if (event == XmlEvent::kEndTag) {
      if (depth == 0) break;
      --depth;
    } else if (event == XmlEvent::kText && depth == 0) {
      text += reader.text();
    } else if (event == XmlEvent::kEndDocument) {
      break;
    }
  }
  return std::string(TrimUnicodeSpace(text));
}

// Files an extension element of an item: consumes it, keeping the value of a Dublin Core
// title or date when it is the first of its kind. Any other, and every one with `item` null,
// is passed over (which fails exactly where reading its text would).
Result<void> FileExtensionElement(XmlPullReader& reader, EntryState* item) {
  std::optional<std::string>* slot = nullptr;
  if (item != nullptr && PrefixViewForNamespace(reader, reader.space()) == "dc") {
    if (reader.local() == "title") slot = &item->first_dc_title;
    if (reader.local() == "date") slot = &item->first_dc_date;
  }
  if (slot == nullptr || slot->has_value()) return reader.SkipElement();
  RW_ASSIGN_OR_RETURN(*slot, ReadOwnText(reader));
  return {};
}

// Consumes an element read whole as text, decoding it into `*out`; with `out` null it is
// passed over, which fails exactly where decoding it would.
Result<void> ReadText(XmlPullReader& reader, std::string* out) {
  if (out == nullptr) return reader.SkipElement();
  RW_ASSIGN_OR_RETURN(*out, DecodeElementText(reader));
  return {};
}

// Passes over everything up to and including the next end tag named enclosure (any case),
// reading nothing inside.
Result<void> PassOverEnclosure(XmlPullReader& reader) {
  for (;;) {
    RW_ASSIGN_OR_RETURN(const XmlEvent event, reader.NextToken());
    if (event == XmlEvent::kEndDocument) return {};
    if (event == XmlEvent::kEndTag && EqualsIgnoreCase(reader.local(), "enclosure")) return {};
  }
}

FeedEntry ToFeedEntry(EntryState&& item) {
  FeedEntry entry;
  if (!item.title.empty()) {
    entry.title = std::move(item.title);
  } else if (item.first_dc_title) {
    entry.title = std::move(*item.first_dc_title);
  }
  entry.content = std::move(item.content);
  entry.link = std::move(item.link);
  if (item.published) {
    entry.published = item.published;
  } else if (item.first_dc_date) {
    if (Result<Instant> date = ParseFeedDate(*item.first_dc_date)) entry.published = *date;
  }
  return entry;
}

// Walks an item element up to its end tag. With `item` null the item is only validated: its
// texts are passed over, nothing is decoded, resolved or parsed.
Result<void> ReadItem(XmlPullReader& reader, EntryState* item) {
  const bool keep = item != nullptr;
  auto visit = [&](std::string_view child) -> Result<void> {
    if (child == "title") return ReadText(reader, keep ? &item->title : nullptr);
    if (child == "encoded") {
      if (PrefixViewForNamespace(reader, TrimUnicodeSpace(reader.space())) != "content") {
        return reader.SkipElement();
      }
      return ReadText(reader, keep ? &item->content : nullptr);
    }
    if (child == "link") {
      if (!keep) return reader.SkipElement();
      RW_ASSIGN_OR_RETURN(std::string href, LinkAttributeValue(reader, "href"));
      RW_RETURN_IF_ERROR(ReadText(reader, &item->link));
      if (item->link.empty()) item->link = std::move(href);
      return {};
    }
    if (child == "pubdate") {
      if (!keep) return reader.SkipElement();
      RW_ASSIGN_OR_RETURN(const std::string text, DecodeElementText(reader));
      if (Result<Instant> date = ParseFeedDate(text)) item->published = *date;
      return {};
    }
    if (child == "enclosure") return PassOverEnclosure(reader);
    if (child == "description" || child == "author" || child == "comments" || child == "source" ||
        child == "guid" || child == "category") {
      return reader.SkipElement();
    }
    // Read whole like any other text; its value reaches no entry.
    return ReadText(reader, nullptr);
  };
  RW_RETURN_IF_ERROR(ForEachChild(
      reader, visit, [&](XmlPullReader&) { return FileExtensionElement(reader, item); }));
  return reader.Expect(XmlEvent::kEndTag, "*", "item");
}

// Reads an item into `*items`, or only validates it once `*items` is full.
Result<void> ReadItemInto(XmlPullReader& reader, KeptEntries* items) {
  if (items->full()) return ReadItem(reader, nullptr);
  EntryState item;
  RW_RETURN_IF_ERROR(ReadItem(reader, &item));
  items->Add(ToFeedEntry(std::move(item)));
  return {};
}

// Walks a channel element, gathering its items into `*items`.
Result<void> ReadChannel(XmlPullReader& reader, KeptEntries* items) {
  return ForEachChild(reader, [&](std::string_view child) -> Result<void> {
    if (child == "item") return ReadItemInto(reader, items);
    if (child == "cloud") {
      // A cloud element holds attributes and text only.
      RW_RETURN_IF_ERROR(StepToNextTag(reader));
      return reader.Expect(XmlEvent::kEndTag, "*", "cloud");
    }
    return reader.SkipElement();
  });
}

// Checks that the current event is a tag of `event` kind named rss or rdf.
Result<void> ExpectRoot(const XmlPullReader& reader, XmlEvent event) {
  Result<void> rss = reader.Expect(event, "*", "rss");
  if (rss) return {};
  Result<void> rdf = reader.Expect(event, "*", "rdf");
  if (rdf) return {};
  return Fail(rss.error().message + " or " + rdf.error().message);
}

}  // namespace

Result<std::vector<FeedEntry>> ReadRssFeed(DocumentStream& document, size_t dated_limit) {
  XmlPullReader reader(document);
  RW_RETURN_IF_ERROR(reader.FindRoot());
  RW_RETURN_IF_ERROR(ExpectRoot(reader, XmlEvent::kStartTag));
  // The whole reading lists the last channel's items, then the root-level items, and cuts
  // that list by the limit: so each list is kept up to the limit, and the cut is made last.
  KeptEntries channel_items(dated_limit);
  KeptEntries root_items(dated_limit);
  auto visit = [&](std::string_view child) -> Result<void> {
    if (child == "channel") {
      // A later channel replaces an earlier one.
      KeptEntries items(dated_limit);
      RW_RETURN_IF_ERROR(ReadChannel(reader, &items));
      channel_items = std::move(items);
      return {};
    }
    if (child == "item") return ReadItemInto(reader, &root_items);
    return reader.SkipElement();
  };
  RW_RETURN_IF_ERROR(ForEachChild(reader, visit));
  RW_RETURN_IF_ERROR(ExpectRoot(reader, XmlEvent::kEndTag));
  std::vector<FeedEntry> entries = std::move(channel_items.entries());
  for (FeedEntry& item : root_items.entries()) entries.push_back(std::move(item));
  KeepFirstDated(&entries, dated_limit);
  return entries;
}

}  // namespace repowatch
