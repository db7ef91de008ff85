// Reference decoding for the other decoders of this folder: appends to a caller's string
// instead of giving a new one.
#ifndef REPOWATCH_FEED_TEXT_REFERENCES_H_
#define REPOWATCH_FEED_TEXT_REFERENCES_H_

#include <string>
#include <string_view>

namespace repowatch {

// Appends DecodeReferences(text) to *out. `text` must not point into *out.
void AppendDecodedReferences(std::string_view text, std::string* out);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_REFERENCES_H_
