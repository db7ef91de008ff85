/*
 * Judges the time limits from moments the caller passes in, never reading the clock itself.
 * `last_activity_` is the stall clock: StartRequest empties it, NoteConnected fills it once and
 * NoteBytes moves it forward, while the chain's start stays fixed across requests.
 */
#include "feed/fetch/transfer_watch.h"

#include <algorithm>
#include <cassert>

namespace repowatch {

TransferWatch::TransferWatch(long transfer_seconds, long stall_seconds,
                             Clock::time_point chain_start)
    : transfer_limit_(transfer_seconds), stall_limit_(stall_seconds), chain_start_(chain_start) {
  assert(transfer_seconds > 0 && stall_seconds > 0);
}

void TransferWatch::StartRequest() { last_activity_.reset(); }

void TransferWatch::NoteConnected(Clock::time_point when) {
  if (!last_activity_) last_activity_ = when;
}

void TransferWatch::NoteBytes(Clock::time_point when) {
  if (last_activity_) last_activity_ = std::max(*last_activity_, when);
}

std::optional<std::string> TransferWatch::Exceeded(Clock::time_point now) const {
  // Asked first, so its text wins when both limits are exceeded.
  if (ChainTooLong(now)) {
    return "transfer took longer than " + std::to_string(transfer_limit_.count()) + " seconds";
  }
  if (Stalled(now)) {
    return "Operation too slow. Less than 1 bytes/sec transferred the last " +
           std::to_string(stall_limit_.count()) + " seconds";
  }
  return std::nullopt;
}

std::chrono::milliseconds TransferWatch::ChainTimeLeft(Clock::time_point now) const {
  // The cast drops fractions of a millisecond, so the result can be 0 slightly before the limit is
  // reached.
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(chain_start_ + transfer_limit_ - now);
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace repowatch
