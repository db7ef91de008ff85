#include "feed/date/date.h"

#include <span>
#include <string>
#include <vector>

#include "feed/date/civil.h"
#include "feed/date/date_form.h"
#include "feed/date/date_forms.h"
#include "feed/date/zone_abbreviations.h"
#include "util/strings.h"

namespace repowatch {

namespace {

// The compiled forms of both lists, built on first use.
struct CompiledForms {
  std::vector<DateForm> first_pass;
  std::vector<DateForm> named_zone_pass;
};

std::vector<DateForm> Compile(std::span<const char* const> notations) {
  std::vector<DateForm> forms;
  forms.reserve(notations.size());
  for (const char* notation : notations) forms.emplace_back(notation);
  return forms;
}

const CompiledForms& Forms() {
  static const CompiledForms* forms =
      new CompiledForms{Compile(FirstPassForms()), Compile(NamedZonePassForms())};
  return *forms;
}

// The written date and time counted as if in UTC, in seconds since the epoch.
int64_t ClockSeconds(const DateFields& fields) {
  return DaysFromCivil(fields.year, fields.month, fields.day) * 86400 +
         int64_t{fields.hour} * 3600 + int64_t{fields.minute} * 60 + fields.second;
}

// The offset east of UTC that a zone abbreviation gets, the same in both passes: "UTC" is
// UTC; an abbreviation that the local zone uses gets the local zone's offset for it; any
// other is looked up as a database zone name and gets that zone's offset for it; with no
// such zone, or one that does not use the abbreviation, the clock reading stands as UTC.
int32_t ZoneOffset(std::string_view zone, int64_t clock) {
  if (zone == "UTC") return 0;
  const ZoneAbbreviations& local = LocalZoneAbbreviations();
  if (local.Uses(zone)) return local.OffsetFor(zone, clock).value_or(0);
  const ZoneAbbreviations* named = NamedZoneAbbreviations(zone);
  if (named == nullptr) return 0;
  return named->OffsetFor(zone, clock).value_or(0);
}

Instant ToInstant(const DateFields& fields) {
  const int64_t clock = ClockSeconds(fields);
  // A numeric offset is the most exact statement of the zone, so it wins over any
  // abbreviation written beside it.
  int32_t offset = 0;
  if (fields.has_offset) {
    offset = fields.offset_seconds;
  } else if (!fields.zone.empty()) {
    offset = ZoneOffset(fields.zone, clock);
  }
  return Instant{clock - offset, fields.nanos};
}

}  // namespace

Result<Instant> ParseFeedDate(std::string_view text) {
  const std::string_view trimmed = TrimUnicodeSpace(text);
  if (trimmed.empty()) return Fail("Date string is empty");
  const CompiledForms& forms = Forms();
  DateFields fields;
  for (const DateForm& form : forms.first_pass) {
    if (form.Read(trimmed, &fields)) return ToInstant(fields);
  }
  for (const DateForm& form : forms.named_zone_pass) {
    if (form.Read(trimmed, &fields)) return ToInstant(fields);
  }
  return Fail("Failed to parse date: " + std::string(text));
}

}  // namespace repowatch
