#include "feed/fetch/feed_client_limits.h"

#include <cstdlib>

#include "util/environment.h"

namespace repowatch {

namespace {

// Whole seconds from 1 to 86400 in the environment variable `name`; `fallback` when it is
// unset or holds anything else.
long SecondsFromEnvironment(const char* name, long fallback) {
  const char* text = NonEmptyEnvironment(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  long seconds = std::strtol(text, &end, 10);
  if (*end != '\0' || seconds < 1 || seconds > 86400) return fallback;
  return seconds;
}

}  // namespace

FeedClientLimits LimitsFromEnvironment() {
  FeedClientLimits limits;
  limits.stall_timeout_seconds =
      SecondsFromEnvironment("REPOWATCH_STALL_TIMEOUT", limits.stall_timeout_seconds);
  limits.transfer_timeout_seconds =
      SecondsFromEnvironment("REPOWATCH_TRANSFER_TIMEOUT", limits.transfer_timeout_seconds);
  return limits;
}

}  // namespace repowatch
