/*
 * Thin wrappers that turn the results of the underlying steps into owned strings or plain answers.
 */
#include "testing/whole_forms.h"

#include <optional>
#include <utility>

#include "feed/text/single_div.h"
#include "feed/xml/encoding/tables.h"
#include "feed/xml/extension.h"

namespace repowatch {

std::string UnwrapSingleDiv(std::string_view html) {
  std::optional<std::string> content = SingleDivContent(html);
  // Only a missing value falls back to the input; content that is present but empty is returned as
  // "".
  if (!content.has_value()) return std::string(html);
  return std::move(*content);
}

std::string PrefixForNamespace(const XmlPullReader& reader, std::string_view space) {
  return std::string(PrefixViewForNamespace(reader, space));
}

const char* EncodingName(const Encoding* encoding) { return encoding->name; }

std::string DecodeToUtf8(const Encoding* encoding, std::string_view bytes) {
  std::string out;
  // Most text grows by at most half when decoded (two-byte CJK to three-byte UTF-8).
  if (bytes.size() < out.max_size() / 2) out.reserve(bytes.size() + bytes.size() / 2);
  StreamDecoder decoder(encoding);
  decoder.Decode(bytes, true, &out);
  return out;
}

bool IsAbsoluteUrl(const Url& url) { return !url.scheme.empty(); }

}  // namespace repowatch
