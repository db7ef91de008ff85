// DecodeElementText: the text of an RSS element, read whole.
#include <string>
#include <string_view>

#include "feed/text/cdata.h"
#include "feed/text/text.h"
#include "util/strings.h"

namespace repowatch {

Result<std::string> DecodeElementText(XmlPullReader& reader) {
  Result<std::string> markup = reader.ReadElementWhole();
  if (!markup.has_value()) return std::unexpected(markup.error());
  const std::string_view text = TrimUnicodeSpace(*markup);
  if (HoldsCdataMarker(text)) {
    const size_t begin = static_cast<size_t>(text.data() - markup->data());
    return UnwrapCdataOf(std::move(*markup), begin, text.size());
  }
  return DecodeReferences(text);
}

}  // namespace repowatch
