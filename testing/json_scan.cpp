#include "testing/json_scan.h"

#include <cstdint>
#include <vector>

#include "feed/json/json_feed.h"

namespace repowatch {

namespace {

constexpr std::string_view kStep = "Skip";

// Reads an object member's name and the ":" after it, the reading position being at the
// name's opening quote; leaves the position at the member's value.
bool SkipMemberName(JsonTokenizer* tokens, JsonProblem* problem) {
  int c = tokens->NextByte();
  if (c < 0) return tokens->FailAtEnd(kStep, problem);
  if (c != '"')
    return tokens->FailAtByte(kStep, "expect \" for an object field, but found ", problem);
  if (!tokens->SkipStringBody(problem)) return false;
  tokens->SkipSpace();
  c = tokens->NextByte();
  if (c < 0) return tokens->FailAtEnd(kStep, problem);
  if (c != ':')
    return tokens->FailAtByte(kStep, "expect : after object field, but found ", problem);
  tokens->SkipSpace();
  return true;
}

}  // namespace

bool SkipJsonValue(JsonTokenizer* tokens, JsonProblem* problem) {
  // The containers open around the reading position, innermost last: '{' or '['.
  std::vector<uint8_t> open;
  for (;;) {
    // A value starts at the reading position.
    int c = tokens->PeekByte();
    if (c == '{' || c == '[') {
      tokens->Advance();
      tokens->SkipSpace();
      if (tokens->PeekByte() == (c == '{' ? '}' : ']')) {
        tokens->Advance();
      } else {
        if (c == '{' && !SkipMemberName(tokens, problem)) return false;
        open.push_back(static_cast<uint8_t>(c));
        continue;
      }
    } else if (c == '"') {
      tokens->Advance();
      if (!tokens->SkipStringBody(problem)) return false;
    } else if (c == 't') {
      if (!tokens->SkipLiteral("true", kStep, problem)) return false;
    } else if (c == 'f') {
      if (!tokens->SkipLiteral("false", kStep, problem)) return false;
    } else if (c == 'n') {
      if (!tokens->SkipLiteral("null", kStep, problem)) return false;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      if (!tokens->SkipNumber(problem)) return false;
    } else if (c < 0) {
      return tokens->FailAtEnd(kStep, problem);
    } else {
      tokens->Advance();
      return tokens->FailAtByte(kStep, "expect a value, but found ", problem);
    }

    // A value ended: close the containers that end here, up to the next member or element.
    for (;;) {
      if (open.empty()) return true;
      tokens->SkipSpace();
      c = tokens->NextByte();
      const bool in_object = open.back() == '{';
      if (c == ',') {
        tokens->SkipSpace();
        if (in_object && !SkipMemberName(tokens, problem)) return false;
        break;
      }
      if (c == (in_object ? '}' : ']')) {
        open.pop_back();
        continue;
      }
      if (c < 0) return tokens->FailAtEnd(kStep, problem);
      return tokens->FailAtByte(
          kStep, in_object ? "expect , or }, but found " : "expect , or ], but found ", problem);
    }
  }
}

bool StartsWithJsonValue(std::string_view bytes) {
  JsonTokenizer tokens(bytes);
  JsonProblem problem;
  return SkipJsonValue(&tokens, &problem);
}

}  // namespace repowatch
