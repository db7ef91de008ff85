// The time limits of one request chain: a limit on the whole chain, redirects included, and
// a stall limit on the time since the last byte received.
#ifndef REPOWATCH_FEED_FETCH_TRANSFER_WATCH_H_
#define REPOWATCH_FEED_FETCH_TRANSFER_WATCH_H_

#include <chrono>
#include <optional>
#include <string>

namespace repowatch {

class TransferWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // A chain that started at `chain_start`, may last `transfer_seconds` in all and may wait
  // `stall_seconds` for a byte. Both limits are at least one second.
  TransferWatch(long transfer_seconds, long stall_seconds, Clock::time_point chain_start);

  // A new request of the chain begins: its stall clock is off until it is connected.
  void StartRequest();

  // The request's connection is ready at `when` (connected, TLS handshake done): the stall
  // clock starts counting from there. Only the first call of a request counts.
  void NoteConnected(Clock::time_point when);

  // Bytes of the response arrived at `when` (which may lie before the latest call: the
  // latest moment counts). Ignored before NoteConnected. A transfer that its reader has
  // paused does not wait for the server: on resuming, note the moment as if bytes came.
  void NoteBytes(Clock::time_point when);

  // The failure text when a limit is exceeded at `now`: "transfer took longer than <T>
  // seconds" once the chain has lasted T seconds (this takes precedence), else "Operation
  // too slow. Less than 1 bytes/sec transferred the last <N> seconds" once a connected
  // request has received nothing for N seconds.
  std::optional<std::string> Exceeded(Clock::time_point now) const;

  // Whether a connected request has received nothing for the stall limit at `now`.
  bool Stalled(Clock::time_point now) const {
    return last_activity_ && now - *last_activity_ >= stall_limit_;
  }

  // Whether the whole-chain limit is exceeded at `now`.
  bool ChainTooLong(Clock::time_point now) const { return now - chain_start_ >= transfer_limit_; }

  // The time left of the whole-chain limit at `now`, never below zero.
  std::chrono::milliseconds ChainTimeLeft(Clock::time_point now) const;

 private:
  std::chrono::seconds transfer_limit_;  // > 0
  std::chrono::seconds stall_limit_;     // > 0
  Clock::time_point chain_start_;
  // The request's latest byte, or the moment it was connected; empty before that.
  std::optional<Clock::time_point> last_activity_;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_TRANSFER_WATCH_H_
