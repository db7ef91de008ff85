// Double-quoted text literals for messages ("%q").
#ifndef REPOWATCH_UTIL_QUOTE_H_
#define REPOWATCH_UTIL_QUOTE_H_

#include <string>
#include <string_view>

namespace repowatch {

// Returns `text` between double quotes. Double quotes and backslashes get a backslash;
// \a \b \f \n \r \t \v are written as such; other non-printable characters are written as
// \xHH (bytes below 0x80 and bytes that are not valid UTF-8), \uHHHH or \UHHHHHHHH.
// Printable Unicode characters are kept as they are.
std::string Quote(std::string_view text);

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_QUOTE_H_
