// DecodeElementText: the text of an RSS element, read whole.
#include <string>
#include <string_view>

#include "feed/text/text.h"
#include "util/strings.h"

namespace repowatch {

Result<std::string> DecodeElementText(XmlPullReader& reader) {
  Result<std::string> markup = reader.ReadElementWhole();
  if (!markup.has_value()) return std::unexpected(markup.error());
  std::string_view text = TrimUnicodeSpace(*markup);
  if (text.find("<![CDATA[") != std::string_view::npos) return UnwrapCdata(text);
  return DecodeReferences(text);
}

}  // namespace repowatch
