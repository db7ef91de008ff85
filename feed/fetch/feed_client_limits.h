// The time and size limits of a fetch.
#ifndef REPOWATCH_FEED_FETCH_FEED_CLIENT_LIMITS_H_
#define REPOWATCH_FEED_FETCH_FEED_CLIENT_LIMITS_H_

#include <cstdint>

#include "feed/fetch/response_body.h"

namespace repowatch {

// Every time limit is at least one second.
struct FeedClientLimits {
  long connect_timeout_seconds = 30;    // name resolution, TCP connect and TLS handshake
  long stall_timeout_seconds = 60;      // a request fails when no byte arrives this long
  long transfer_timeout_seconds = 600;  // the whole chain of requests, redirects included
  uint64_t max_body_bytes = kMaxBodyBytes;
};

// The limits in force: the defaults, with the stall limit taken from the environment
// variable REPOWATCH_STALL_TIMEOUT and the whole-chain limit from REPOWATCH_TRANSFER_TIMEOUT
// (whole seconds, 1 to 86400) when they are set and valid.
FeedClientLimits LimitsFromEnvironment();

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_FEED_CLIENT_LIMITS_H_
