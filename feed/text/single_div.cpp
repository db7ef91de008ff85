// The content of a div that is the body's only element.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "feed/text/html_document.h"
#include "feed/text/html_serialize.h"
#include "feed/text/single_div.h"

namespace repowatch {
namespace {

// A div element can only come from a "<div" start tag (any letter case); without one the
// text is certainly returned unchanged, and parsing it can be skipped.
bool MayHoldDiv(std::string_view html) {
  for (size_t pos = html.find('<'); pos != std::string_view::npos; pos = html.find('<', pos + 1)) {
    if (pos + 3 < html.size() && (html[pos + 1] | 0x20) == 'd' && (html[pos + 2] | 0x20) == 'i' &&
        (html[pos + 3] | 0x20) == 'v') {
      return true;
    }
  }
  return false;
}

bool IsElement(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

const GumboNode* FindBody(const GumboNode* html) {
  const GumboVector& children = HtmlChildren(html);
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (IsElement(child) && child->v.element.tag == GUMBO_TAG_BODY &&
        child->v.element.tag_namespace == GUMBO_NAMESPACE_HTML) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> SingleDivContent(std::string_view html) {
  if (!MayHoldDiv(html)) return std::nullopt;
  std::unique_ptr<HtmlDocument> document = HtmlDocument::Parse(html);
  if (document == nullptr) return std::nullopt;
  const GumboNode* body = FindBody(document->root());
  if (body == nullptr) return std::nullopt;

  const GumboNode* only = nullptr;
  const GumboVector& children = HtmlChildren(body);
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (!IsElement(child)) continue;
    if (only != nullptr) return std::nullopt;
    only = child;
  }
  if (only == nullptr || only->v.element.tag != GUMBO_TAG_DIV ||
      only->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(html.size());
  SerializeHtmlChildren(only, document->source(), &out);
  return out;
}

}  // namespace repowatch
