// What the system knows of a TCP connection's receiving side.
#ifndef REPOWATCH_FEED_FETCH_RECEIVE_AGE_H_
#define REPOWATCH_FEED_FETCH_RECEIVE_AGE_H_

#include <chrono>
#include <optional>

namespace repowatch {

// How long ago data (payload bytes, of any layer above TCP) last arrived on the connected
// TCP socket `socket`, counting from the connection's establishment when none has arrived
// yet; nothing when the system cannot tell (not connected, not TCP, not supported here).
// The kernel counts in clock ticks, so the age is a few milliseconds coarse.
std::optional<std::chrono::milliseconds> TimeSinceDataReceived(int socket);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_RECEIVE_AGE_H_
