// Stepping from tag to tag inside an element, with the link attributes of each start tag
// checked.
#ifndef REPOWATCH_FEED_TEXT_STEP_H_
#define REPOWATCH_FEED_TEXT_STEP_H_

#include <string>
#include <string_view>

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

// FirstAttributeValue of a link attribute, resolved against the base in force and written
// back in normal form; "" when the tag has none. A tag stepped onto by StepToNextTag has had
// its links checked, so this fails only for a tag reached otherwise, with the parse error.
Result<std::string> LinkAttributeValue(const XmlPullReader& reader, std::string_view local);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_STEP_H_
