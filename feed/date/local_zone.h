// The system's local time zone, as the TZ variable, /etc/localtime or /etc/TZ give it.
#ifndef REPOWATCH_FEED_DATE_LOCAL_ZONE_H_
#define REPOWATCH_FEED_DATE_LOCAL_ZONE_H_

#include <cctz/time_zone.h>

#include <string>
#include <string_view>

namespace repowatch {

// A setting longer than this in /etc/TZ is not read.
inline constexpr std::size_t kMaxTzFileLine = 4096;

// The zone that a TZ value names: "" is UTC; ":NAME" the database zone NAME; otherwise the
// database zone of that name (the system's, else a built-in one) when there is one, else the
// zone of the value read as a POSIX TZ string (posix_tz.h). A value that is none of these
// (an unknown name, a malformed string) gives UTC, and false.
bool LoadZoneSetting(std::string_view setting, cctz::time_zone* zone);

// The files the local zone falls back on.
struct LocalZoneFiles {
  std::string localtime = "/etc/localtime";  // zone data
  std::string tz_file = "/etc/TZ";           // a TZ value on its first line (OpenWrt's)
};

// The local zone for `tz`, the value of the TZ variable (nullptr when unset): unset or
// "localtime" (':' before it or not) means the zone data in `files.localtime`, and where
// that cannot be read, the first line of `files.tz_file` taken as a TZ value; any other
// value as LoadZoneSetting reads it. UTC when nothing gives a zone.
cctz::time_zone LoadLocalZone(const char* tz, const LocalZoneFiles& files = {});

// The first line of the file `path` without the white space around it, or empty when the
// file cannot be read or its first line is longer than kMaxTzFileLine bytes.
std::string ReadTzFileLine(const std::string& path);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_LOCAL_ZONE_H_
