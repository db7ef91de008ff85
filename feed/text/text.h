// Texts of feed elements: stepping from tag to tag with link attributes checked, element
// texts and Atom text constructs, HTML references, CDATA and links inside HTML.
#ifndef REPOWATCH_FEED_TEXT_TEXT_H_
#define REPOWATCH_FEED_TEXT_TEXT_H_

#include <string>
#include <string_view>

#include "feed/url/url.h"
#include "feed/xml/xml_pull_reader.h"
#include "util/error.h"

namespace repowatch {

// Moves the reader to the next start or end tag inside the current element, passing over
// text, comments, processing instructions and directives. On a start tag, the values of the
// attributes named href, src, scheme or uri (any case) must parse as URL references: an
// invalid one fails the step with the parse error. Values stay as written (LinkAttributeValue
// gives one resolved). End of document fails with
// "Failed to find NextTag before reaching the end of the document."
Result<void> StepToNextTag(XmlPullReader& reader);

// The value of the first attribute of the current start tag whose local name is exactly
// `local` (any namespace), or nullptr when it has none.
const std::string* FirstAttributeValue(const XmlPullReader& reader, std::string_view local);

// FirstAttributeValue of a link attribute, resolved against the base in force and written
// back in normal form; "" when the tag has none. A tag stepped onto by StepToNextTag has had
// its links checked, so this fails only for a tag reached otherwise, with the parse error.
Result<std::string> LinkAttributeValue(const XmlPullReader& reader, std::string_view local);

// From a start tag: reads the element whole and returns its text (trimmed; CDATA unwrapped or
// references decoded). Used for every RSS text.
Result<std::string> DecodeElementText(XmlPullReader& reader);

// From a start tag: reads an Atom text construct whole and decodes it by its type and mode.
Result<std::string> DecodeTextConstruct(XmlPullReader& reader);

// Decodes HTML character references in text, stopping at the first "&" with no later ";" or
// with a space before the next ";".
std::string DecodeReferences(std::string_view text);

// Resolves the first URL attribute of every element against `base` and re-serialises the
// HTML; with no base (nullptr) or on any trouble returns the text unchanged (a text with more
// than kMaxHtmlStartTags start tags is not parsed either).
std::string ResolveHtmlLinks(const Url* base, std::string_view html);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_TEXT_H_
