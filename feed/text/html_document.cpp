// Parsing HTML with gumbo. The parser's memory is tracked here and released in one sweep, so
// freeing a tree never walks it (gumbo's own destruction recurses once per nesting level),
// and parse errors are not recorded (gumbo copies the stack of open elements into each one).
#include "feed/text/html_document.h"

#include <cstddef>
#include <cstdlib>

#include "util/ascii.h"

namespace repowatch {

struct HtmlDocument::Block {
  Block* previous;
  Block* next;
};

namespace {

// Space in front of each allocation for its Block header, keeping the payload aligned.
constexpr size_t kHeaderSize = (sizeof(void*) * 2 + alignof(std::max_align_t) - 1) /
                               alignof(std::max_align_t) * alignof(std::max_align_t);

int CountStartTagOpeners(std::string_view html) {
  int count = 0;
  for (size_t pos = html.find('<'); pos != std::string_view::npos; pos = html.find('<', pos + 1)) {
    if (pos + 1 < html.size()) {
      if (IsAsciiAlpha(html[pos + 1])) ++count;
    }
  }
  return count;
}

}  // namespace

void* HtmlDocument::Allocate(void* userdata, size_t size) {
  auto* document = static_cast<HtmlDocument*>(userdata);
  void* memory = std::malloc(kHeaderSize + size);
  // Running out of memory is reported, as everywhere else, by std::bad_alloc, which the
  // records operation turns into "out of memory". Here that cannot be done: gumbo is C, so
  // no exception may pass through its frames, and it has no way to report a failed
  // allocation and would go on with a null pointer. Stopping is the only safe answer.
  if (memory == nullptr) std::abort();
  auto* block = static_cast<Block*>(memory);
  block->previous = nullptr;
  block->next = document->blocks_;
  if (document->blocks_ != nullptr) document->blocks_->previous = block;
  document->blocks_ = block;
  return static_cast<char*>(memory) + kHeaderSize;
}

void HtmlDocument::Deallocate(void* userdata, void* pointer) {
  if (pointer == nullptr) return;
  auto* document = static_cast<HtmlDocument*>(userdata);
  auto* block = reinterpret_cast<Block*>(static_cast<char*>(pointer) - kHeaderSize);
  if (block->previous != nullptr) {
    block->previous->next = block->next;
  } else {
    document->blocks_ = block->next;
  }
  if (block->next != nullptr) block->next->previous = block->previous;
  std::free(block);
}

std::unique_ptr<HtmlDocument> HtmlDocument::Parse(std::string_view html) {
  if (CountStartTagOpeners(html) > kMaxHtmlStartTags) return nullptr;
  std::unique_ptr<HtmlDocument> document(new HtmlDocument());
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &HtmlDocument::Allocate;
  options.deallocator = &HtmlDocument::Deallocate;
  options.userdata = document.get();
  options.max_errors = 0;
  document->source_ = html;
  const char* data = html.empty() ? "" : html.data();
  document->output_ = gumbo_parse_with_options(&options, data, html.size());
  if (document->output_ == nullptr || document->output_->document == nullptr ||
      document->output_->root == nullptr) {
    return nullptr;
  }
  return document;
}

HtmlDocument::~HtmlDocument() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    std::free(blocks_);
    blocks_ = next;
  }
}

const GumboVector& HtmlChildren(const GumboNode* node) {
  switch (node->type) {
    case GUMBO_NODE_DOCUMENT: return node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: return node->v.element.children;
    default: return kGumboEmptyVector;
  }
}

}  // namespace repowatch
