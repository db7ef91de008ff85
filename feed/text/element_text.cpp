// DecodeElementText: the text of an RSS element, read whole.
#include "feed/text/element_text.h"

#include <string>
#include <string_view>

#include "feed/text/cdata.h"
#include "feed/text/references.h"
#include "util/strings.h"

namespace repowatch {

Result<std::string> DecodeElementText(XmlPullReader& reader) {
  // The inner markup as the reader holds it: a copy is made only where a text is kept.
  Result<std::string_view> markup = reader.ReadElementWholeView();
  if (!markup.has_value()) return std::unexpected(markup.error());
  const std::string_view text = TrimUnicodeSpace(*markup);
  if (HoldsCdataMarker(text)) {
    const size_t begin = static_cast<size_t>(text.data() - markup->data());
    return UnwrapCdataOf(std::string(*markup), begin, text.size());
  }
  return DecodeReferences(text);
}

}  // namespace repowatch
