// A table of name-to-value bindings that open and close with elements: a binding stack with
// an index of the latest binding per name, so that pushing, popping to a mark and looking
// up cost the same however deep the nesting and however many bindings are open (a lookup
// is logarithmic in the number of distinct names seen).
#ifndef REPOWATCH_FEED_XML_SCOPED_NAMES_H_
#define REPOWATCH_FEED_XML_SCOPED_NAMES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace repowatch {

class ScopedNames {
 public:
  // The number of bindings open; pass it to PopTo to end every binding made after it.
  uint32_t mark() const { return count_; }
  // Binds `key` to `value`, hiding any earlier binding of `key` until PopTo ends this one.
  void Push(std::string_view key, std::string_view value);
  // Ends the bindings made after `mark`, latest first.
  void PopTo(uint32_t mark);
  // The value of the latest open binding of `key`, or nullopt.
  std::optional<std::string_view> Find(std::string_view key) const;
  bool empty() const { return count_ == 0; }

 private:
  struct Binding {
    std::string value;
    int64_t* latest = nullptr;  // the index slot of this binding's key
    int64_t previous = -1;      // the binding of the same key that this one hides
  };

  // Key -> index of its latest open binding, or -1. Keys stay once seen, so popping never
  // frees a node and a key that comes back costs no allocation. An ordered map rather than a
  // hash table: the target has no FPU, and hash tables rehash by a floating-point load factor.
  std::map<std::string, int64_t, std::less<>> latest_;
  std::vector<Binding> bindings_;  // entries past count_ are kept for their storage
  uint32_t count_ = 0;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_SCOPED_NAMES_H_
