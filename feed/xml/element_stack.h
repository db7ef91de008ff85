// The open elements of an XML document, innermost last: the names each was written with,
// and what its start tag added to the scopes of the reader (given back at its end).
#ifndef REPOWATCH_FEED_XML_ELEMENT_STACK_H_
#define REPOWATCH_FEED_XML_ELEMENT_STACK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace repowatch {

// What an element's start tag added to the reader's scopes: the marks to pop them back to.
struct ScopeMarks {
  uint32_t names_mark = 0;   // the prefix bindings before the element
  uint32_t scope_mark = 0;   // the scope table before the element
  uint32_t held_before = 0;  // the scope bytes held before the element (at most 16 MiB)
  bool pushed_base = false;
};

class ElementStack {
 public:
  // The deepest nesting read. Real feeds nest a few dozen levels; the bound keeps the stack
  // of a hostile document to a few megabytes.
  static constexpr size_t kMaxDepth = 200000;

  size_t depth() const { return open_.size(); }
  // Opens an element named prefix:local; false, opening nothing, when kMaxDepth are open
  // (the reader fails with "xml: more than 200000 levels of nested elements").
  bool Push(std::string_view prefix, std::string_view local, const ScopeMarks& marks);
  // The innermost element's names and marks; the stack must not be empty. The views last
  // until the next Push or Pop.
  std::string_view prefix() const;
  std::string_view local() const;
  const ScopeMarks& marks() const;
  // Closes the innermost element; the stack must not be empty.
  void Pop();
  // The bytes of the names of the open elements.
  size_t name_bytes() const { return names_.size(); }

 private:
  void CheckInvariants() const;

  struct Entry {
    uint32_t names_at = 0;  // its prefix, then its local name, start at names_[names_at]
    uint32_t prefix_size = 0;
    uint32_t local_size = 0;
    ScopeMarks marks;
  };
  std::vector<Entry> open_;  // at most kMaxDepth
  std::string names_;        // the names of the entries, one after another in their order
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_ELEMENT_STACK_H_
