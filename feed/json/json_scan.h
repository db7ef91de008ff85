// The well-formedness check of one JSON value.
#ifndef REPOWATCH_FEED_JSON_JSON_SCAN_H_
#define REPOWATCH_FEED_JSON_JSON_SCAN_H_

#include "feed/json/json_tokenizer.h"

namespace repowatch {

// Moves past one complete, well-formed JSON value (RFC 8259) that starts exactly at the
// reading position. Raw bytes below 0x20 in strings are refused; other bytes in strings are
// not looked at. Nesting is tracked on the heap, so depth costs no stack. On failure returns
// false with the problem filled in (reading step "Skip").
bool SkipJsonValue(JsonTokenizer* tokens, JsonProblem* problem);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_JSON_JSON_SCAN_H_
