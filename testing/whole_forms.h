// Copying and naming forms of steps the readers take in place, for tests, benchmarks and
// fuzz targets: the tool itself has no use for them.
#ifndef REPOWATCH_TESTING_WHOLE_FORMS_H_
#define REPOWATCH_TESTING_WHOLE_FORMS_H_

#include <string>
#include <string_view>

#include "feed/url/url.h"
#include "feed/xml/encoding/encoding.h"
#include "feed/xml/xml_pull_reader.h"

namespace repowatch {

// When the HTML's body holds exactly one element and it is a div, returns the div's children
// serialised; otherwise the text unchanged (SingleDivContent, feed/text/single_div.h).
std::string UnwrapSingleDiv(std::string_view html);

// PrefixViewForNamespace (feed/xml/extension.h) as a copy.
std::string PrefixForNamespace(const XmlPullReader& reader, std::string_view space);

// The encoding's canonical name ("windows-1252", "utf-8", "replacement", ...).
const char* EncodingName(const Encoding* encoding);

// The whole of `bytes` decoded to UTF-8 by one StreamDecoder, as the last piece.
std::string DecodeToUtf8(const Encoding* encoding, std::string_view bytes);

// Whether the URL has a scheme.
bool IsAbsoluteUrl(const Url& url);

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_WHOLE_FORMS_H_
