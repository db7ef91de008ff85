#include "feed/date/zone_source.h"

#include <cstring>

#include "feed/date/builtin_zones.h"

namespace repowatch {

namespace {

// Reads a TZif image held in the program.
class MemoryZoneSource : public cctz::ZoneInfoSource {
 public:
  explicit MemoryZoneSource(std::string_view data) : data_(data) {}

  std::size_t Read(void* ptr, std::size_t size) override {
    const std::size_t count = size < data_.size() - pos_ ? size : data_.size() - pos_;
    std::memcpy(ptr, data_.data() + pos_, count);
    pos_ += count;
    return count;
  }

  int Skip(std::size_t offset) override {
    if (offset > data_.size() - pos_) return -1;
    pos_ += offset;
    return 0;
  }

  std::string Version() const override { return std::string(BuiltInZonesVersion()); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;  // at most data_.size()
};

}  // namespace

std::string_view BuiltInZoneData(std::string_view name) {
  for (const BuiltInZone& zone : BuiltInZones()) {
    if (zone.name == name) return zone.data;
  }
  return {};
}

std::unique_ptr<cctz::ZoneInfoSource> OpenZoneSource(
    const std::string& name,
    const std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string&)>& system) {
  if (std::unique_ptr<cctz::ZoneInfoSource> found = system(name)) return found;
  const std::string_view data = BuiltInZoneData(name);
  if (data.empty()) return nullptr;
  return std::make_unique<MemoryZoneSource>(data);
}

}  // namespace repowatch
