#include "feed/xml/scoped_names.h"

namespace repowatch {

void ScopedNames::Push(std::string_view key, std::string_view value) {
  auto it = latest_.find(key);
  if (it == latest_.end()) it = latest_.emplace(std::string(key), -1).first;
  if (count_ == bindings_.size()) bindings_.emplace_back();
  Binding& binding = bindings_[count_];
  binding.value.assign(value);
  binding.latest = &it->second;  // element references survive rehashing
  binding.previous = it->second;
  it->second = count_;
  ++count_;
}

void ScopedNames::PopTo(uint32_t mark) {
  while (count_ > mark) {
    --count_;
    Binding& binding = bindings_[count_];
    *binding.latest = binding.previous;
  }
}

std::optional<std::string_view> ScopedNames::Find(std::string_view key) const {
  if (count_ == 0) return std::nullopt;
  auto it = latest_.find(key);
  if (it == latest_.end() || it->second < 0) return std::nullopt;
  return std::string_view(bindings_[static_cast<size_t>(it->second)].value);
}

}  // namespace repowatch
