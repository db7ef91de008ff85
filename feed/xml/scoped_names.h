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
  uint32_t mark() const { return static_cast<uint32_t>(bindings_.size()); }
  // Binds `key` to `value`, hiding any earlier binding of `key` until PopTo ends this one.
  void Push(std::string_view key, std::string_view value);
  // Ends the bindings made after `mark`, latest first.
  void PopTo(uint32_t mark);
  // The value of the latest open binding of `key`, or nullopt. The view lasts until the
  // next Push or PopTo. Inline over Latest: an optional view comes back through memory, and
  // a caller that receives a result that way gets the stack protector's guard.
  std::optional<std::string_view> Find(std::string_view key) const {
    const Binding* binding = Latest(key);
    if (binding == nullptr) return std::nullopt;
    return std::string_view(values_).substr(binding->value_at, binding->value_size);
  }
  bool empty() const { return bindings_.empty(); }
  // Changes whenever a binding is made or ended: answers found from the table stay right
  // while it is the same.
  uint64_t generation() const { return generation_; }

 private:
  using Index = std::map<std::string, int64_t, std::less<>>;
  struct Binding {
    size_t value_at = 0;  // its value is values_.substr(value_at, value_size)
    size_t value_size = 0;
    Index::iterator key;    // the index entry of this binding's key
    int64_t previous = -1;  // the binding of the same key that this one hides
  };
  // The latest open binding of `key`, or nullptr.
  const Binding* Latest(std::string_view key) const;
  void CheckInvariants() const;

  // Key -> index of its latest open binding. Only keys with an open binding are held, so
  // the table costs what the open bindings cost. An ordered map rather than a hash table:
  // the target has no FPU, and hash tables rehash by a floating-point load factor.
  Index latest_;
  std::vector<Binding> bindings_;  // the open bindings, oldest first
  std::string values_;             // their values, one after another in the same order
  uint64_t generation_ = 0;        // Push and PopTo calls that changed the bindings
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_SCOPED_NAMES_H_
