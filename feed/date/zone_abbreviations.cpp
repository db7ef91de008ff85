#include "feed/date/zone_abbreviations.h"

#include <chrono>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "feed/date/local_zone.h"
#include "feed/date/zone_source.h"

// The time-zone library takes every zone's data through this factory. It is defined here,
// in the file that loads the zones, so that every program that reads dates links it in (a
// definition in a library member that nothing calls would be left out, silently).
namespace cctz_extension {
ZoneInfoSourceFactory zone_info_source_factory = repowatch::OpenZoneSource;
}  // namespace cctz_extension

namespace repowatch {

namespace {

using Seconds = cctz::time_point<cctz::seconds>;

// 2100-01-01 00:00:00 UTC: zones repeat a fixed rule after their last recorded change, so
// walking further finds no new abbreviation.
constexpr int64_t kWalkEnd = 4102444800;
// A bound on the walk for zones with unusual data.
constexpr int kMaxTransitions = 20000;

int64_t ToSeconds(const Seconds& tp) { return tp.time_since_epoch().count(); }
Seconds FromSeconds(int64_t seconds) { return Seconds(cctz::seconds(seconds)); }

// Zones built so far, by the database's name for them. Entries are never removed, so the
// references handed out stay valid.
struct ZoneCache {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<ZoneAbbreviations>, std::less<>> zones;
  bool local_known = false;
  bool local_tz_set = false;
  std::string local_tz;
  const ZoneAbbreviations* local = nullptr;
};

ZoneCache& Cache() {
  static ZoneCache* cache = new ZoneCache;
  return *cache;
}

// Returns the cached table for `zone`, building it on first use. Caller holds the mutex.
const ZoneAbbreviations& TableFor(ZoneCache& cache, const cctz::time_zone& zone) {
  auto found = cache.zones.find(zone.name());
  if (found == cache.zones.end()) {
    found = cache.zones.emplace(zone.name(), std::make_unique<ZoneAbbreviations>(zone)).first;
  }
  return *found->second;
}

}  // namespace

ZoneAbbreviations::ZoneAbbreviations(const cctz::time_zone& zone) : zone_(zone) {
  Seconds at = Seconds::min();
  cctz::time_zone::absolute_lookup current = zone_.lookup(at);
  int64_t start = std::numeric_limits<int64_t>::min();
  cctz::time_zone::civil_transition transition;
  // Every period before `at` is recorded; `current` is the period that begins at `at`
  // (`start`, as seconds).
  for (int count = 0; count < kMaxTransitions && start < kWalkEnd; ++count) {
    if (!zone_.next_transition(at, &transition)) break;
    const Seconds next = zone_.lookup(transition.to).trans;
    if (next <= at) break;  // no progress: stop rather than loop
    AddPeriod(current.abbr, start, ToSeconds(next), current.offset);
    at = next;
    start = ToSeconds(next);
    current = zone_.lookup(at);
  }
  AddPeriod(current.abbr, start, std::numeric_limits<int64_t>::max(), current.offset);
}

void ZoneAbbreviations::AddPeriod(const std::string& name, int64_t start, int64_t end,
                                  int32_t offset) {
  Abbreviation* entry = nullptr;
  for (Abbreviation& candidate : abbreviations_) {
    if (candidate.name == name) entry = &candidate;
  }
  if (entry == nullptr) {
    abbreviations_.push_back({name, {}, {}});
    entry = &abbreviations_.back();
  }
  bool known_offset = false;
  for (int32_t known : entry->offsets) known_offset = known_offset || known == offset;
  if (!known_offset) entry->offsets.push_back(offset);
  entry->periods.push_back({start, end, offset});
}

const ZoneAbbreviations::Abbreviation* ZoneAbbreviations::Find(std::string_view name) const {
  for (const Abbreviation& entry : abbreviations_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool ZoneAbbreviations::Uses(std::string_view abbreviation) const {
  return Find(abbreviation) != nullptr;
}

std::optional<int32_t> ZoneAbbreviations::OffsetFor(std::string_view abbreviation,
                                                    int64_t clock_seconds) const {
  const Abbreviation* entry = Find(abbreviation);
  if (entry == nullptr) return std::nullopt;
  // In effect: read with one of the abbreviation's offsets, the clock reading names an
  // instant at which the zone shows that abbreviation with that offset.
  for (int32_t offset : entry->offsets) {
    const cctz::time_zone::absolute_lookup found =
        zone_.lookup(FromSeconds(clock_seconds - offset));
    if (found.offset == offset && abbreviation == found.abbr) return offset;
  }
  // Otherwise the period nearest to that moment.
  const Period* nearest = nullptr;
  int64_t nearest_distance = std::numeric_limits<int64_t>::max();
  for (const Period& period : entry->periods) {
    const int64_t instant = clock_seconds - period.offset;
    int64_t distance = 0;
    if (instant < period.start) {
      distance = period.start - instant;
    } else if (instant >= period.end) {
      distance = instant - period.end + 1;
    }
    if (distance < nearest_distance) {
      nearest_distance = distance;
      nearest = &period;
    }
  }
  return nearest->offset;
}

const ZoneAbbreviations& LocalZoneAbbreviations() {
  ZoneCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  const char* tz = std::getenv("TZ");
  const bool tz_set = tz != nullptr;
  if (!cache.local_known || cache.local_tz_set != tz_set || (tz_set && cache.local_tz != tz)) {
    cache.local = &TableFor(cache, LoadLocalZone(tz));
    cache.local_known = true;
    cache.local_tz_set = tz_set;
    cache.local_tz = tz_set ? tz : "";
  }
  return *cache.local;
}

const ZoneAbbreviations* NamedZoneAbbreviations(std::string_view name) {
  ZoneCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto found = cache.zones.find(name);
  if (found != cache.zones.end()) return found->second.get();
  cctz::time_zone zone;
  // An unknown name loads as UTC with a false result: that is "no such zone".
  if (!cctz::load_time_zone(std::string(name), &zone)) return nullptr;
  return &TableFor(cache, zone);
}

}  // namespace repowatch
