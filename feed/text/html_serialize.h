// The HTML serialisation of a gumbo tree, written without recursion over its depth.
#ifndef REPOWATCH_FEED_TEXT_HTML_SERIALIZE_H_
#define REPOWATCH_FEED_TEXT_HTML_SERIALIZE_H_

#include <gumbo.h>

#include <string>
#include <string_view>

namespace repowatch {

// Appends `text` with & ' < > " and CR escaped (&amp; &#39; &lt; &gt; &#34; &#13;).
void AppendHtmlEscaped(std::string_view text, std::string* out);

// The name an element carries in the HTML tree: gumbo's normalised tag name, or the written
// name in lower case for unknown tags; SVG names in their mixed case (foreignObject).
std::string HtmlElementName(const GumboElement& element);

// Appends the serialisation of the children of `node` (an element, template or document), in
// order. A document's type declaration is written where it stood among the leading comments,
// found in `source`, the parsed text. Returns false when the output ended early, inside a
// plaintext element.
bool SerializeHtmlChildren(const GumboNode* node, std::string_view source, std::string* out);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_HTML_SERIALIZE_H_
