// Double-quoted text literals for messages ("%q").
#ifndef REPOWATCH_UTIL_QUOTE_H_
#define REPOWATCH_UTIL_QUOTE_H_

#include <string>
#include <string_view>

// The UTF-8 codec lives in util/utf8.h. Stop-gap: fuzz/encoding_fuzzer.cpp still reaches it
// through this header; drop this include once it includes util/utf8.h itself.
#include "util/utf8.h"

namespace repowatch {

// Returns `text` between double quotes. Double quotes and backslashes get a backslash;
// \a \b \f \n \r \t \v are written as such; other non-printable characters are written as
// \xHH (bytes below 0x80 and bytes that are not valid UTF-8), \uHHHH or \UHHHHHHHH.
// Printable Unicode characters are kept as they are.
std::string Quote(std::string_view text);

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_QUOTE_H_
