// ResolveHtmlLinks: URL attributes inside HTML text resolved against the base in force.
#include "feed/text/html_links.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feed/text/html_document.h"
#include "feed/text/html_serialize.h"

namespace repowatch {
namespace {

bool IsHtmlUrlAttribute(std::string_view name) {
  // The comparison is exact. gumbo hands over names in lower case and keeps a namespace prefix
  // apart, so HREF and, inside svg, xlink:href both arrive here as href.
  for (std::string_view candidate : {"action", "background", "cite", "codebase", "data", "href",
                                     "poster", "profile", "scheme", "src", "uri", "usemap"}) {
    if (name == candidate) return true;
  }
  return false;
}

// Resolves the first URL attribute of `element`; the resolved text is kept in `storage`,
// which must outlive the tree. An attribute that does not resolve stays as written.
void ResolveFirstUrlAttribute(GumboElement& element, const Url& base,
                              std::deque<std::string>& storage) {
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    auto* attribute = static_cast<GumboAttribute*>(element.attributes.data[i]);
    if (attribute->name == nullptr || !IsHtmlUrlAttribute(attribute->name)) continue;
    Result<Url> resolved = ResolveAgainstBase(&base, attribute->value ? attribute->value : "");
    if (resolved.has_value()) {
      storage.push_back(resolved->String());
      // A deque does not move its strings when it grows, so pointers handed out earlier stay
      // valid; a vector would move short strings and leave those pointers dangling. The replaced
      // value still belongs to the document's block list and is freed with it.
      attribute->value = storage.back().c_str();
    }
    // Stops here even when resolving failed: with href="%zz" src="s", src is not tried.
    return;
  }
}

}  // namespace

std::string ResolveHtmlLinks(const Url* base, std::string_view html) {
  if (base == nullptr) return std::string(html);
  std::unique_ptr<HtmlDocument> document = HtmlDocument::Parse(html);
  if (document == nullptr) return std::string(html);

  std::deque<std::string> resolved_values;
  // An explicit stack keeps deep nesting off the call stack. Children are taken last first, which
  // does not matter because each element is resolved on its own.
  std::vector<GumboNode*> pending = {document->document()};
  while (!pending.empty()) {
    GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
      ResolveFirstUrlAttribute(node->v.element, *base, resolved_values);
    }
    const GumboVector& children = HtmlChildren(node);
    for (unsigned i = 0; i < children.length; ++i) {
      pending.push_back(static_cast<GumboNode*>(children.data[i]));
    }
  }

  std::string out;
  out.reserve(html.size() + html.size() / 8);
  SerializeHtmlChildren(document->document(), document->source(), &out);
  std::string_view result = out;
  constexpr std::string_view kPrefix = "<html><head></head><body>";
  constexpr std::string_view kSuffix = "</body></html>";
  // Each end is stripped on its own. Output that stopped inside a plaintext element has no suffix
  // to remove.
  if (result.starts_with(kPrefix)) result.remove_prefix(kPrefix.size());
  if (result.ends_with(kSuffix)) result.remove_suffix(kSuffix.size());
  return std::string(result);
}

}  // namespace repowatch
