#include "feed/date/zone_source.h"

#include <cstring>
#include <utility>

#include "feed/date/builtin_zones.h"
#include "feed/date/posix_tz.h"

namespace repowatch {

namespace {

// Zone names of the database never hold a space or a '<'.
constexpr std::string_view kPosixTzPrefix = "<posix tz> ";

// Reads a TZif image held in the program (`owned` when built for this source, else data
// that lives as long as the program).
class MemoryZoneSource : public cctz::ZoneInfoSource {
 public:
  MemoryZoneSource(std::string_view data, std::string_view version)
      : data_(data), version_(version) {}
  explicit MemoryZoneSource(std::string owned)
      : owned_(std::move(owned)), data_(owned_), version_() {}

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

  std::string Version() const override { return std::string(version_); }

 private:
  std::string owned_;
  std::string_view data_;     // owned_, or built-in data
  std::string_view version_;  // of the database the data comes from; empty for a TZ string
  std::size_t pos_ = 0;       // at most data_.size()
};

}  // namespace

std::string_view BuiltInZoneData(std::string_view name) {
  for (const BuiltInZone& zone : BuiltInZones()) {
    if (zone.name == name) return zone.data;
  }
  return {};
}

std::string PosixTzZoneName(std::string_view tz) {
  return std::string(kPosixTzPrefix) + std::string(tz);
}

std::unique_ptr<cctz::ZoneInfoSource> OpenZoneSource(
    const std::string& name,
    const std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string&)>& system) {
  if (name.starts_with(kPosixTzPrefix)) {
    const Result<PosixTz> tz = ParsePosixTz(std::string_view(name).substr(kPosixTzPrefix.size()));
    if (!tz) return nullptr;
    return std::make_unique<MemoryZoneSource>(PosixTzZoneData(*tz));
  }
  if (std::unique_ptr<cctz::ZoneInfoSource> found = system(name)) return found;
  const std::string_view data = BuiltInZoneData(name);
  if (data.empty()) return nullptr;
  return std::make_unique<MemoryZoneSource>(data, BuiltInZonesVersion());
}

}  // namespace repowatch
