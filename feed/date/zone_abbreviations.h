// The zone abbreviations that a time zone uses, and the offsets it gives them.
#ifndef REPOWATCH_FEED_DATE_ZONE_ABBREVIATIONS_H_
#define REPOWATCH_FEED_DATE_ZONE_ABBREVIATIONS_H_

#include <cctz/time_zone.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace repowatch {

class ZoneAbbreviations {
 public:
  // Collects every period of `zone` from its first recorded transition up to the year 2100;
  // later dates are still looked up in the zone itself.
  explicit ZoneAbbreviations(const cctz::time_zone& zone);

  // Whether the zone uses `abbreviation` (letter case counts) for any period.
  bool Uses(std::string_view abbreviation) const;

  // The offset east of UTC, in seconds, that the zone gives `abbreviation` for a clock
  // reading (`clock_seconds`: the written date and time counted as if in UTC). Prefers the
  // period in effect at that moment, else the period using the abbreviation nearest to it.
  // Empty when the zone never uses the abbreviation.
  std::optional<int32_t> OffsetFor(std::string_view abbreviation, int64_t clock_seconds) const;

 private:
  struct Period {
    int64_t start;  // first second of the period, since the epoch
    int64_t end;    // first second after it
    int32_t offset;
  };
  struct Abbreviation {
    std::string name;
    std::vector<int32_t> offsets;  // the distinct offsets, in order of first use
    std::vector<Period> periods;   // in time order
  };

  void AddPeriod(const std::string& name, int64_t start, int64_t end, int32_t offset);
  const Abbreviation* Find(std::string_view name) const;

  cctz::time_zone zone_;
  std::vector<Abbreviation> abbreviations_;
};

// The table of the system's local time zone (LoadLocalZone: the TZ variable, a zone name or
// a POSIX TZ string, else /etc/localtime, else /etc/TZ, else UTC), reloaded when TZ changes.
// Built once per zone and kept for the process.
const ZoneAbbreviations& LocalZoneAbbreviations();

// The table of the time-zone database zone named exactly `name`, or nullptr when there is
// no such zone: neither in the system's database nor built into the program (zone_source.h).
const ZoneAbbreviations* NamedZoneAbbreviations(std::string_view name);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_ZONE_ABBREVIATIONS_H_
