#include "feed/rss/rss.h"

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

// One item while its element is walked. Of the extension elements filed for an item only
// the Dublin Core titles and dates are ever read, so only their first values are kept.
struct ItemState {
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
    Result<XmlEvent> event = reader.NextToken();
    if (!event) return std::unexpected(std::move(event.error()));
    if (*event == XmlEvent::kStartTag) {
      ++depth;
    } else if (*event == XmlEvent::kEndTag) {
      if (depth == 0) break;
      --depth;
    } else if (*event == XmlEvent::kText && depth == 0) {
      text += reader.text();
    } else if (*event == XmlEvent::kEndDocument) {
      break;
    }
  }
  return std::string(TrimUnicodeSpace(text));
}

// Files an extension element of an item: consumes it, keeping the value of a Dublin Core
// title or date when it is the first of its kind.
Result<void> FileExtension(XmlPullReader& reader, ItemState* item) {
  std::optional<std::string>* slot = nullptr;
  if (PrefixViewForNamespace(reader, reader.space()) == "dc") {
    if (reader.local() == "title") slot = &item->first_dc_title;
    if (reader.local() == "date") slot = &item->first_dc_date;
  }
  if (slot == nullptr) return reader.SkipElement();
  Result<std::string> value = ReadOwnText(reader);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!slot->has_value()) *slot = std::move(*value);
  return {};
}

// Passes over everything up to and including the next end tag named enclosure (any case),
// reading nothing inside.
Result<void> PassOverEnclosure(XmlPullReader& reader) {
  for (;;) {
    Result<XmlEvent> event = reader.NextToken();
    if (!event) return std::unexpected(std::move(event.error()));
    if (*event == XmlEvent::kEndDocument) return {};
    if (*event == XmlEvent::kEndTag && EqualsIgnoreCase(reader.local(), "enclosure")) return {};
  }
}

FeedEntry ToFeedEntry(ItemState&& item) {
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

Result<FeedEntry> ReadItem(XmlPullReader& reader) {
  ItemState item;
  for (;;) {
    RW_RETURN_IF_ERROR(StepToNextTag(reader));
    if (reader.event() == XmlEvent::kEndTag) {
      RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kEndTag, "*", "item"));
      return ToFeedEntry(std::move(item));
    }
    if (IsExtensionElement(reader)) {
      RW_RETURN_IF_ERROR(FileExtension(reader, &item));
      continue;
    }
    const LowerName lower(reader.local());
    const std::string_view child = lower.view();
    if (child == "title") {
      Result<std::string> text = DecodeElementText(reader);
      if (!text) return std::unexpected(std::move(text.error()));
      item.title = std::move(*text);
    } else if (child == "encoded") {
      if (PrefixViewForNamespace(reader, TrimUnicodeSpace(reader.space())) != "content") {
        RW_RETURN_IF_ERROR(reader.SkipElement());
        continue;
      }
      Result<std::string> text = DecodeElementText(reader);
      if (!text) return std::unexpected(std::move(text.error()));
      item.content = std::move(*text);
    } else if (child == "link") {
      const std::string* href_attribute = FirstAttributeValue(reader, "href");
      std::string href = href_attribute != nullptr ? *href_attribute : std::string();
      Result<std::string> text = DecodeElementText(reader);
      if (!text) return std::unexpected(std::move(text.error()));
      item.link = text->empty() ? std::move(href) : std::move(*text);
    } else if (child == "pubdate") {
      Result<std::string> text = DecodeElementText(reader);
      if (!text) return std::unexpected(std::move(text.error()));
      if (Result<Instant> date = ParseFeedDate(*text)) item.published = *date;
    } else if (child == "enclosure") {
      RW_RETURN_IF_ERROR(PassOverEnclosure(reader));
    } else if (child == "description" || child == "author" || child == "comments" ||
               child == "source" || child == "guid" || child == "category") {
      RW_RETURN_IF_ERROR(reader.SkipElement());
    } else {
      // Read whole like any other text; its value reaches no entry.
      Result<std::string> text = DecodeElementText(reader);
      if (!text) return std::unexpected(std::move(text.error()));
    }
  }
}

// Walks a channel element, appending its items to `*items`.
Result<void> ReadChannel(XmlPullReader& reader, std::vector<FeedEntry>* items) {
  for (;;) {
    RW_RETURN_IF_ERROR(StepToNextTag(reader));
    if (reader.event() == XmlEvent::kEndTag) return {};
    if (IsExtensionElement(reader)) {
      RW_RETURN_IF_ERROR(reader.SkipElement());
      continue;
    }
    const LowerName lower(reader.local());
    const std::string_view child = lower.view();
    if (child == "item") {
      Result<FeedEntry> item = ReadItem(reader);
      if (!item) return std::unexpected(std::move(item.error()));
      items->push_back(std::move(*item));
    } else if (child == "cloud") {
      // A cloud element holds attributes and text only.
      RW_RETURN_IF_ERROR(StepToNextTag(reader));
      RW_RETURN_IF_ERROR(reader.Expect(XmlEvent::kEndTag, "*", "cloud"));
    } else {
      RW_RETURN_IF_ERROR(reader.SkipElement());
    }
  }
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

Result<std::vector<FeedEntry>> ReadRssFeed(const LoadedDocument& document) {
  XmlPullReader reader(document.bytes, document.stream_error);
  RW_RETURN_IF_ERROR(reader.FindRoot());
  RW_RETURN_IF_ERROR(ExpectRoot(reader, XmlEvent::kStartTag));
  std::vector<FeedEntry> channel_items;
  std::vector<FeedEntry> root_items;
  for (;;) {
    RW_RETURN_IF_ERROR(StepToNextTag(reader));
    if (reader.event() == XmlEvent::kEndTag) {
      RW_RETURN_IF_ERROR(ExpectRoot(reader, XmlEvent::kEndTag));
      break;
    }
    if (IsExtensionElement(reader)) {
      RW_RETURN_IF_ERROR(reader.SkipElement());
      continue;
    }
    const LowerName lower(reader.local());
    const std::string_view child = lower.view();
    if (child == "channel") {
      // A later channel replaces an earlier one.
      std::vector<FeedEntry> items;
      RW_RETURN_IF_ERROR(ReadChannel(reader, &items));
      channel_items = std::move(items);
    } else if (child == "item") {
      Result<FeedEntry> item = ReadItem(reader);
      if (!item) return std::unexpected(std::move(item.error()));
      root_items.push_back(std::move(*item));
    } else {
      RW_RETURN_IF_ERROR(reader.SkipElement());
    }
  }
  for (FeedEntry& item : root_items) channel_items.push_back(std::move(item));
  return channel_items;
}

}  // namespace repowatch
