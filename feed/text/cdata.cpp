// UnwrapCdata: CDATA sections give their content; the text around them is reference-decoded.
#include <string>
#include <string_view>

#include "feed/text/text.h"

namespace repowatch {

std::string UnwrapCdata(std::string_view text) {
  static constexpr std::string_view kOpen = "<![CDATA[";
  static constexpr std::string_view kClose = "]]>";
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find(kOpen, pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find(kClose, open + kOpen.size());
    // A marker with no end after it is not a section: the rest is ordinary text.
    if (close == std::string_view::npos) break;
    out += DecodeReferences(text.substr(pos, open - pos));
    out.append(text.substr(open + kOpen.size(), close - open - kOpen.size()));
    pos = close + kClose.size();
  }
  out += DecodeReferences(text.substr(pos));
  return out;
}

}  // namespace repowatch
