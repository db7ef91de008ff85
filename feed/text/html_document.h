// An HTML document parsed by the HTML tree-construction algorithm (gumbo), owning its tree.
#ifndef REPOWATCH_FEED_TEXT_HTML_DOCUMENT_H_
#define REPOWATCH_FEED_TEXT_HTML_DOCUMENT_H_

#include <gumbo.h>

#include <memory>
#include <string_view>

namespace repowatch {

// Texts with more possible start tags than this are not parsed. Tree construction checks
// element scopes by walking the stack of open elements, so its cost grows with the square of
// the nesting depth, and the depth can reach the number of start tags. At this bound the
// deepest nesting costs about 12.5 million steps of those walks (5000 * 5000 / 2), a small
// fraction of a second even on a router; typical release notes stay far below it.
inline constexpr int kMaxHtmlStartTags = 5000;

class HtmlDocument {
 public:
  // Parses `html` as a complete document. Returns nullptr when the text has more than
  // kMaxHtmlStartTags possible start tags ("<" followed by an ASCII letter).
  static std::unique_ptr<HtmlDocument> Parse(std::string_view html);
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  // The document node; its tree may be edited in place (attribute values, for example) as
  // long as replaced strings outlive the document.
  GumboNode* document() const { return output_->document; }
  // The html element.
  GumboNode* root() const { return output_->root; }
  // The text that was parsed (node positions point into it).
  std::string_view source() const { return source_; }

 private:
  HtmlDocument() = default;
  struct Block;
  static void* Allocate(void* userdata, size_t size);
  static void Deallocate(void* userdata, void* pointer);

  Block* blocks_ = nullptr;  // every live allocation of the parser, doubly linked
  GumboOutput* output_ = nullptr;
  std::string_view source_;
};

// The children of an element, template or document node (empty for other nodes).
const GumboVector& HtmlChildren(const GumboNode* node);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_HTML_DOCUMENT_H_
