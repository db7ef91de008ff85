// The well-formedness check of one JSON value.
#ifndef REPOWATCH_TESTING_JSON_SCAN_H_
#define REPOWATCH_TESTING_JSON_SCAN_H_

#include <string_view>

#include "testing/json_tokenizer.h"

namespace repowatch {

// Moves past one complete, well-formed JSON value (RFC 8259) that starts exactly at the
// reading position. Raw bytes below 0x20 in strings are refused; other bytes in strings are
// not looked at. Nesting is tracked on the heap, so depth costs no stack. On failure returns
// false with the problem filled in (reading step "Skip").
bool SkipJsonValue(JsonTokenizer* tokens, JsonProblem* problem);

// Whether `bytes` begin with one complete, well-formed JSON value (RFC 8259); whatever follows
// that value is not looked at. The whole-document check that ReadJsonFeed's own detection is
// compared with.
bool StartsWithJsonValue(std::string_view bytes);

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_JSON_SCAN_H_
