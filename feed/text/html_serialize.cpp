// HTML serialisation over gumbo's tree: elements, attributes, text, comments and the
// document type, with an explicit stack instead of recursion.
#include "feed/text/html_serialize.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "feed/text/html_document.h"
#include "util/ascii.h"
#include "util/strings.h"

namespace repowatch {
namespace {

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

bool IsVoidElement(const GumboElement& element, std::string_view name) {
  // The namespace matters: a source element inside svg is an ordinary element and gets an end tag.
  return element.tag_namespace == GUMBO_NAMESPACE_HTML &&
         IsOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "keygen",
                        "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose text children are written as they stand. gumbo builds its tree as with
// scripting disabled, so a noscript element holds parsed markup and its text is escaped.
bool IsRawTextElement(const GumboElement& element, std::string_view name) {
  return element.tag_namespace == GUMBO_NAMESPACE_HTML &&
         IsOneOf(name, {"iframe", "noembed", "noframes", "plaintext", "script", "style", "xmp"});
}

bool ContainsIgnoringCase(std::string_view text, std::string_view lower_needle) {
  if (text.size() < lower_needle.size()) return false;
  // lower_needle must already be in lower case, since only the text is folded.
  for (size_t i = 0; i + lower_needle.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < lower_needle.size()) {
      if (ToLowerAscii(text[i + j]) != lower_needle[j]) break;
      ++j;
    }
    if (j == lower_needle.size()) return true;
  }
  return false;
}

void AppendQuotedIdentifier(const char* identifier, std::string* out) {
  // An identifier has no escapes, so the quote is chosen to fit. One kind is free in parsed input:
  // the parser ends an identifier at its own delimiter, so one holding a double quote was written
  // between single quotes and cannot hold a single one.
  char quote = std::strchr(identifier, '"') != nullptr ? '\'' : '"';
  out->push_back(quote);
  out->append(identifier);
  out->push_back(quote);
}

void AppendDoctype(const GumboDocument& document, std::string* out) {
  const char* public_id = document.public_identifier ? document.public_identifier : "";
  const char* system_id = document.system_identifier ? document.system_identifier : "";
  out->append("<!DOCTYPE ");
  AppendHtmlEscaped(document.name ? document.name : "", out);
  if (*public_id != '\0') {
    out->append(" PUBLIC ");
    AppendQuotedIdentifier(public_id, out);
    if (*system_id != '\0') {
      out->push_back(' ');
      AppendQuotedIdentifier(system_id, out);
    }
  } else if (*system_id != '\0') {
    out->append(" SYSTEM ");
    AppendQuotedIdentifier(system_id, out);
  }
  out->push_back('>');
}

// True when the document type declaration stood before `comment`, a child of the document:
// the source between the previous comment's end and this comment holds "<!doctype".
bool DoctypeStandsBefore(const GumboNode* comment, std::string_view source,
                         const char** previous_end) {
  const GumboStringPiece& original = comment->v.text.original_text;
  const char* start = original.data;
  // Without a usable position the answer is true, so the declaration is written now rather than
  // after a later comment.
  if (start == nullptr || start < *previous_end || start > source.data() + source.size()) {
    return true;
  }
  const auto gap = static_cast<size_t>(start - *previous_end);
  // Take an 8-character comment, a 15-character declaration and a second comment. The first gap is
  // empty and previous_end moves to 8; the second gap, 8 to 23, holds the declaration. Starting
  // after the previous comment keeps a "<!doctype" inside that comment's text from counting.
  bool before = ContainsIgnoringCase(std::string_view(*previous_end, gap), "<!doctype");
  *previous_end = start + original.length;
  return before;
}

void AppendStartTag(const GumboElement& element, std::string_view name, std::string* out) {
  // The tag is left unfinished here; the caller adds ">" or "/>".
  out->push_back('<');
  out->append(name);
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    std::string_view attribute_name = attribute->name;
    std::string_view prefix;
    switch (attribute->attr_namespace) {
      case GUMBO_ATTR_NAMESPACE_XLINK: prefix = "xlink"; break;
      case GUMBO_ATTR_NAMESPACE_XML: prefix = "xml"; break;
      case GUMBO_ATTR_NAMESPACE_XMLNS:
        // A plain xmlns attribute is in this namespace too, but is written without a prefix.
        if (attribute_name != "xmlns") prefix = "xmlns";
        break;
      case GUMBO_ATTR_NAMESPACE_NONE: break;
    }
    // The prefix goes in front of the local name, unless the name already carries it.
    if (attribute_name.size() > prefix.size() && attribute_name.starts_with(prefix) &&
        attribute_name[prefix.size()] == ':') {
      prefix = {};
    }
    out->push_back(' ');
    if (!prefix.empty()) {
      out->append(prefix);
      out->push_back(':');
    }
    out->append(attribute_name);
    out->append("=\"");
    AppendHtmlEscaped(attribute->value ? attribute->value : "", out);
    out->push_back('"');
  }
}

// One node whose children are being written. next_child is where the walk resumes once a child's
// subtree is finished, and raw_text tells how the node's own text children are written. The bottom
// frame is the starting node; its name stays empty because its own tags are not written.
struct Frame {
  const GumboNode* node;
  std::string name;  // element name, written again in the end tag
  bool raw_text;
  unsigned next_child;
};

}  // namespace

void AppendHtmlEscaped(std::string_view text, std::string* out) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* replacement;
    switch (text[i]) {
      case '&': replacement = "&amp;"; break;
      case '\'': replacement = "&#39;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      case '"': replacement = "&#34;"; break;
      // A bare CR would be read back as a line feed, so it is written as a reference.
      case '\r': replacement = "&#13;"; break;
      // Continues the for loop, so ordinary characters join the pending run. For "a<b", the "<"
      // flushes "a", adds its replacement and sets start to 2; "b" goes out after the loop.
      default: continue;
    }
    out->append(text.substr(start, i - start));
    out->append(replacement);
    start = i + 1;
  }
  out->append(text.substr(start));
}

std::string HtmlElementName(const GumboElement& element) {
  std::string name;
  if (element.tag != GUMBO_TAG_UNKNOWN && element.tag != GUMBO_TAG_LAST) {
    name = gumbo_normalized_tagname(element.tag);
  } else {
    GumboStringPiece written = element.original_tag;
    // Trims the written tag, such as "<MyTag Data-X=1>", to its name. It changes the local copy,
    // not the element.
    if (written.data != nullptr && written.length > 0) gumbo_tag_from_original_text(&written);
    if (written.data != nullptr) name = LowerAscii({written.data, written.length});
  }
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
    GumboStringPiece piece = {name.data(), name.size()};
    const char* adjusted = gumbo_normalize_svg_tagname(&piece);
    if (adjusted != nullptr) name = adjusted;
  }
  return name;
}

bool SerializeHtmlChildren(const GumboNode* node, std::string_view source, std::string* out) {
  const bool is_document = node->type == GUMBO_NODE_DOCUMENT;
  // v is a union, so its document member may be read only after the type check.
  bool doctype_pending = is_document && node->v.document.has_doctype;
  const char* previous_comment_end = source.data();

  std::vector<Frame> stack;
  stack.push_back({node, {}, false, 0});
  while (!stack.empty()) {
    // push_back and pop_back can invalidate this reference, so nothing below uses it after either,
    // and next_child is advanced as soon as the child is fetched.
    Frame& frame = stack.back();
    const GumboVector& children = HtmlChildren(frame.node);
    if (frame.next_child == children.length) {
      if (stack.size() == 1) break;
      // The output ends with the content of a plaintext element.
      if (frame.name == "plaintext" &&
          frame.node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML) {
        // Nothing closes plaintext when the output is parsed again, so an end tag would become
        // text. The open ancestors get none either.
        return false;
      }
      out->append("</");
      out->append(frame.name);
      out->push_back('>');
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[frame.next_child++]);
    // Only direct children of the document count. The declaration goes before the first one that
    // is not a comment, or before the first comment found to follow it in the source.
    if (doctype_pending && stack.size() == 1 &&
        (child->type != GUMBO_NODE_COMMENT ||
         DoctypeStandsBefore(child, source, &previous_comment_end))) {
      AppendDoctype(node->v.document, out);
      doctype_pending = false;
    }
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        if (frame.raw_text) {
          out->append(child->v.text.text);
        } else {
          AppendHtmlEscaped(child->v.text.text, out);
        }
        break;
      case GUMBO_NODE_COMMENT:
        out->append("<!--");
        // Escaping ">" keeps the text from ending the comment early.
        AppendHtmlEscaped(child->v.text.text, out);
        out->append("-->");
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = child->v.element;
        std::string name = HtmlElementName(element);
        AppendStartTag(element, name, out);
        if (IsVoidElement(element, name)) {
          out->append("/>");
          // Leaves the switch without pushing a frame, so a void element gets neither children nor
          // an end tag.
          break;
        }
        out->push_back('>');
        if (element.tag_namespace == GUMBO_NAMESPACE_HTML &&
            IsOneOf(name, {"pre", "listing", "textarea"}) && element.children.length > 0) {
          // The parser drops one line feed right after these start tags. Text that still begins
          // with one needs an extra in front, or parsing the output would lose it: for a tree text
          // of "\nx", "\n\nx" is written.
          const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
          if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) &&
              first->v.text.text[0] == '\n') {
            out->push_back('\n');
          }
        }
        // Must be worked out before name is moved into the frame.
        bool raw_text = IsRawTextElement(element, name);
        stack.push_back({child, std::move(name), raw_text, 0});
        break;
      }
      case GUMBO_NODE_DOCUMENT: break;
    }
  }
  // Still pending when no child of the document triggered it, for example when all of them are
  // comments that stood before the declaration.
  if (doctype_pending) AppendDoctype(node->v.document, out);
  return true;
}

}  // namespace repowatch
