#include "feed/xml/scoped_names.h"

#include "feed/xml/xml_check.h"

namespace repowatch {

void ScopedNames::Push(std::string_view key, std::string_view value) {
  auto it = latest_.find(key);
  if (it == latest_.end()) it = latest_.emplace(std::string(key), -1).first;
  bindings_.push_back(Binding{values_.size(), value.size(), it, it->second});
  values_.append(value);
  it->second = static_cast<int64_t>(bindings_.size() - 1);
  ++generation_;
  CheckInvariants();
}

void ScopedNames::PopTo(uint32_t mark) {
  if (mark >= bindings_.size()) return;
  ++generation_;
  values_.resize(bindings_[mark].value_at);
  while (bindings_.size() > mark) {
    const Binding& binding = bindings_.back();
    if (binding.previous < 0) {
      latest_.erase(binding.key);
    } else {
      binding.key->second = binding.previous;
    }
    bindings_.pop_back();
  }
  CheckInvariants();
}

const ScopedNames::Binding* ScopedNames::Latest(std::string_view key) const {
  if (bindings_.empty()) return nullptr;
  auto it = latest_.find(key);
  if (it == latest_.end()) return nullptr;
  return &bindings_[static_cast<size_t>(it->second)];
}

void ScopedNames::CheckInvariants() const {
  // Every key held has an open binding, so there are at most as many keys as bindings;
  // the values end where the last binding's value ends.
  XML_CHECK(latest_.size() <= bindings_.size());
  XML_CHECK(bindings_.empty()
                ? values_.empty()
                : bindings_.back().value_at + bindings_.back().value_size == values_.size());
}

}  // namespace repowatch
