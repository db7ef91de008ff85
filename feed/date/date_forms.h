// The two ordered lists of date forms that feed dates are read by, in the notation of
// date_form.h ("{YYYY}-{MM}-{DD}" and so on; "\u00b1" is written as the UTF-8 character).
#ifndef REPOWATCH_FEED_DATE_DATE_FORMS_H_
#define REPOWATCH_FEED_DATE_DATE_FORMS_H_

#include <span>

namespace repowatch {

// The forms tried first, in order (127 forms).
std::span<const char* const> FirstPassForms();

// The forms with a zone abbreviation tried after them, in order (45 forms).
std::span<const char* const> NamedZonePassForms();

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DATE_DATE_FORMS_H_
