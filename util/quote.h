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

// Decodes one UTF-8 sequence at the start of `text`. Returns the code point and sets *length
// to the bytes used; returns -1 with *length = 1 for an invalid or truncated sequence
// (overlong forms and surrogates included). `text` must not be empty.
int DecodeUtf8(std::string_view text, int* length);

// Appends the UTF-8 form of `code_point` (0 to 0x10FFFF) to *out.
void AppendUtf8(std::string* out, int code_point);

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_QUOTE_H_
