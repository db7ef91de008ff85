// The key table of JSON Feed records: which keys a record reads, and the names that failure
// messages give them.
#ifndef REPOWATCH_FEED_JSON_JSON_FEED_FIELDS_H_
#define REPOWATCH_FEED_JSON_JSON_FEED_FIELDS_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace repowatch {

// A key of a record (lower-case ASCII) and the field name that failure messages give for it.
struct JsonField {
  std::string_view key;
  std::string_view name;
};

enum JsonFeedField {
  kFeedVersion,
  kFeedTitle,
  kFeedHomePageUrl,
  kFeedFeedUrl,
  kFeedDescription,
  kFeedUserComment,
  kFeedNextUrl,
  kFeedIcon,
  kFeedFavicon,
  kFeedAuthor,
  kFeedExpired,
  kFeedItems,
  kFeedAuthors,
  kFeedLanguage,
};
inline constexpr JsonField kFeedFields[] = {
    {"version", "Version"},           {"title", "Title"},
    {"home_page_url", "HomePageURL"}, {"feed_url", "FeedURL"},
    {"description", "Description"},   {"user_comment", "UserComment"},
    {"next_url", "NextURL"},          {"icon", "Icon"},
    {"favicon", "Favicon"},           {"author", "Author"},
    {"expired", "Expired"},           {"items", "Items"},
    {"authors", "Authors"},           {"language", "Language"},
};

enum JsonItemField {
  kItemId,
  kItemUrl,
  kItemExternalUrl,
  kItemTitle,
  kItemContentHtml,
  kItemContentText,
  kItemSummary,
  kItemImage,
  kItemBannerImage,
  kItemDatePublished,
  kItemDateModified,
  kItemAuthor,
  kItemTags,
  kItemAttachments,
  kItemAuthors,
  kItemLanguage,
};
inline constexpr JsonField kItemFields[] = {
    {"id", "ID"},
    {"url", "URL"},
    {"external_url", "ExternalURL"},
    {"title", "Title"},
    {"content_html", "ContentHTML"},
    {"content_text", "ContentText"},
    {"summary", "Summary"},
    {"image", "Image"},
    {"banner_image", "BannerImage"},
    {"date_published", "DatePublished"},
    {"date_modified", "DateModified"},
    {"author", "Author"},
    {"tags", "Tags"},
    {"attachments", "Attachments"},
    {"authors", "Authors"},
    {"language", "Language"},
};

inline constexpr JsonField kAuthorFields[] = {
    {"name", "Name"}, {"url", "URL"}, {"avatar", "Avatar"}};

enum JsonAttachmentField {
  kAttachmentUrl,
  kAttachmentMimeType,
  kAttachmentTitle,
  kAttachmentSizeInBytes,
  kAttachmentDurationInSeconds,
};
inline constexpr JsonField kAttachmentFields[] = {
    {"url", "URL"},
    {"mime_type", "MimeType"},
    {"title", "Title"},
    {"size_in_bytes", "SizeInBytes"},
    {"duration_in_seconds", "DurationInSeconds"},
};

// No key longer than this (decoded) matches any table key, whatever its letter case.
inline constexpr size_t kMaxMatchingKeyBytes = 64;

// The index of `key` among `fields`, or -1. A key is looked up as written, then lower-cased.
int FindJsonField(std::span<const JsonField> fields, std::string_view key);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_JSON_JSON_FEED_FIELDS_H_
