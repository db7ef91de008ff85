// Where the time-zone library takes a zone's data from: the system's database first, then
// the zones built into the program.
#ifndef REPOWATCH_FEED_DATE_ZONE_SOURCE_H_
#define REPOWATCH_FEED_DATE_ZONE_SOURCE_H_

#include <cctz/zone_info_source.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace repowatch {

// The built-in TZif data of the zone named exactly `name`, or empty when none is built in.
std::string_view BuiltInZoneData(std::string_view name);

// The name under which OpenZoneSource serves the zone of the POSIX TZ string `tz`
// (posix_tz.h): `tz` behind a prefix that no zone of the database has.
std::string PosixTzZoneName(std::string_view tz);

// The data of the zone `name`: for a name of PosixTzZoneName, the zone of its TZ string (or
// nullptr when the string is malformed); else what `system` (the library's own reading of the
// system's database) finds, else the built-in zone of that name, else nullptr. Serves as the
// library's zone source (see zone_abbreviations.cpp), so it applies to every zone the
// program loads, the local zone included; the local zone can only be one of the built-in
// ones by name, so its data stays the system's wherever the system has it.
std::unique_ptr<cctz::ZoneInfoSource> OpenZoneSource(
    const std::string& name,
    const std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string&)>& system);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_ZONE_SOURCE_H_
