// DecodeTextConstruct: an Atom text construct decoded by its type (and Atom 0.3 mode).
#include "feed/text/text_construct.h"

#include <optional>
#include <string>
#include <string_view>

#include "feed/text/cdata.h"
#include "feed/text/html_links.h"
#include "feed/text/references.h"
#include "feed/text/single_div.h"
#include "util/base64.h"
#include "util/strings.h"

namespace repowatch {
namespace {

// The value of the last attribute with local name `local` (any namespace), lower-cased.
std::string LastAttributeLower(const XmlPullReader& reader, std::string_view local) {
  const XmlAttribute* found = nullptr;
  for (const XmlAttribute& attribute : reader.attributes()) {
    if (attribute.local == local) found = &attribute;
  }
  return found != nullptr ? LowerAscii(found->value) : std::string();
}

// ResolveHtmlLinks, handing the text back without a copy when there is no base.
std::string ResolveLinks(const Url* base, std::string html) {
  if (base == nullptr) return html;
  return ResolveHtmlLinks(base, html);
}

}  // namespace

Result<std::string> DecodeTextConstruct(XmlPullReader& reader) {
  // The base and attributes belong to the start tag, which reading the element ends.
  std::optional<Url> base_in_force;
  if (reader.base() != nullptr) base_in_force = *reader.base();
  const Url* base = base_in_force ? &*base_in_force : nullptr;
  const std::string type = LastAttributeLower(reader, "type");
  const std::string mode = LastAttributeLower(reader, "mode");

  // The inner markup as the reader holds it: a copy is made only where a text is kept.
  Result<std::string_view> markup = reader.ReadElementWholeView();
  if (!markup.has_value()) return std::unexpected(markup.error());
  const std::string_view text = TrimUnicodeSpace(*markup);
  const bool xhtml = type.find("xhtml") != std::string::npos;

  if (HoldsCdataMarker(text)) {
    const size_t begin = static_cast<size_t>(text.data() - markup->data());
    std::string unwrapped = UnwrapCdataOf(std::string(*markup), begin, text.size());
    if (type == "html" || xhtml) return ResolveLinks(base, std::move(unwrapped));
    return unwrapped;
  }
  if (type == "text" || type.starts_with("text/") || (type.empty() && mode.empty())) {
    return DecodeReferences(text);
  }
  if (xhtml || type == "html") {
    std::optional<std::string> content = SingleDivContent(text);
    if (xhtml) return ResolveLinks(base, content ? std::move(*content) : std::string(text));
    return ResolveLinks(base, DecodeReferences(content ? std::string_view(*content) : text));
  }
  std::optional<std::string> decoded = DecodeBase64(text);
  if (decoded.has_value()) return std::move(*decoded);
  return std::string(text);
}

}  // namespace repowatch
