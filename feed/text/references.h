// HTML character references decoded.
#ifndef REPOWATCH_FEED_TEXT_REFERENCES_H_
#define REPOWATCH_FEED_TEXT_REFERENCES_H_

#include <string>
#include <string_view>

namespace repowatch {

// Decodes HTML character references in text, stopping at the first "&" with no later ";" or
// with a space before the next ";".
std::string DecodeReferences(std::string_view text);

// Appends DecodeReferences(text) to *out. `text` must not point into *out.
void AppendDecodedReferences(std::string_view text, std::string* out);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_REFERENCES_H_
