// The time zones built into the program, for systems without a time-zone database.
#ifndef REPOWATCH_FEED_DATE_BUILTIN_ZONES_H_
#define REPOWATCH_FEED_DATE_BUILTIN_ZONES_H_

#include <span>
#include <string_view>

namespace repowatch {

struct BuiltInZone {
  std::string_view name;  // the database's name for the zone
  std::string_view data;  // its TZif file (version 2 or later), never empty
};

// The zones that a zone abbreviation of a date can name ("UTC" aside), sorted by name, as
// scripts/gen_builtin_zones.py takes them from the time-zone database.
std::span<const BuiltInZone> BuiltInZones();

// The version of the time-zone database they come from, such as "2025b".
std::string_view BuiltInZonesVersion();

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_BUILTIN_ZONES_H_
