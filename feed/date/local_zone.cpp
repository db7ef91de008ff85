#include "feed/date/local_zone.h"

#include <fstream>

#include "feed/date/posix_tz.h"
#include "feed/date/zone_source.h"
#include "util/ascii.h"

namespace repowatch {

bool LoadZoneSetting(std::string_view setting, cctz::time_zone* zone) {
  *zone = cctz::utc_time_zone();
  if (setting.empty()) return true;
  // A name never holds a NUL; the library would cut it there.
  if (setting.find('\0') != std::string_view::npos) return false;
  if (setting.front() == ':') return cctz::load_time_zone(std::string(setting.substr(1)), zone);
  // A name first, as the C library on a desktop reads TZ, so that "EST5EDT" stays the
  // database's zone wherever the database has it.
  if (cctz::load_time_zone(std::string(setting), zone)) return true;
  if (!ParsePosixTz(setting)) return false;
  return cctz::load_time_zone(PosixTzZoneName(setting), zone);
}

cctz::time_zone LoadLocalZone(const char* tz, const LocalZoneFiles& files) {
  const std::string_view setting = tz != nullptr ? tz : "localtime";
  cctz::time_zone zone;
  if (setting != "localtime" && setting != ":localtime") {
    LoadZoneSetting(setting, &zone);
    return zone;
  }
  if (cctz::load_time_zone(files.localtime, &zone)) return zone;
  LoadZoneSetting(ReadTzFileLine(files.tz_file), &zone);
  return zone;
}

std::string ReadTzFileLine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  char c = 0;
  while (file.get(c) && c != '\n') {
    if (line.size() == kMaxTzFileLine) return "";
    line.push_back(c);
  }
  std::string_view trimmed = line;
  while (!trimmed.empty() && IsAsciiWhitespace(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && IsAsciiWhitespace(trimmed.back())) trimmed.remove_suffix(1);
  return std::string(trimmed);
}

}  // namespace repowatch
