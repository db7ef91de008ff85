/*
 * Replays scripted events on a TransferWatch and asks for its verdict at a chosen moment. Times
 * are offsets in milliseconds from one start point, so no test sleeps and each edge is hit
 * exactly. The limits are 10 seconds for the chain and 3 for a stall throughout.
 */
#include "feed/fetch/transfer_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace repowatch {
namespace {

using Clock = TransferWatch::Clock;
using std::chrono::milliseconds;

// The texts contain the limits given to the watch below, 10 and 3, so they must change together
// with them.
constexpr char kTooLong[] = "transfer took longer than 10 seconds";
constexpr char kStalled[] =
    "Operation too slow. Less than 1 bytes/sec transferred the last 3 seconds";

// One step of a chain, at `at` milliseconds after its start.
struct Event {
  enum Kind { kStartRequest, kConnected, kBytes } kind;
  int at;
};

// Several cases come in pairs one millisecond apart, because a limit counts as exceeded at the
// very moment it is reached. Connected at 500 with 3000 allowed, a silent request is fine at 3499
// and stalled at 3500. With bytes at 2000 the edge moves to 5000.
TEST(TransferWatchTest, LimitsAtTheirEdges) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    int now;               // milliseconds after the start of the chain
    const char* expected;  // nullptr: no limit is exceeded
  };
  // Exceeded is asked once, after all the events of a case, so a long gap between two events, such
  // as 0 to 8000, does not itself count as a stall.
  const Case cases[] = {
      {"not connected yet: only the chain limit counts",
       {{Event::kStartRequest, 0}},
       9999,
       nullptr},
      {"chain limit reached while connecting", {{Event::kStartRequest, 0}}, 10000, kTooLong},
      {"silent from the connection on, just short",
       {{Event::kStartRequest, 0}, {Event::kConnected, 500}},
       3499,
       nullptr},
      {"silent from the connection on",
       {{Event::kStartRequest, 0}, {Event::kConnected, 500}},
       3500,
       kStalled},
      {"bytes restart the stall clock",
       {{Event::kStartRequest, 0}, {Event::kConnected, 0}, {Event::kBytes, 2000}},
       4999,
       nullptr},
      {"stalled after the last bytes",
       {{Event::kStartRequest, 0}, {Event::kConnected, 0}, {Event::kBytes, 2000}},
       5000,
       kStalled},
      {"an earlier report of bytes does not move the clock back",
       {{Event::kStartRequest, 0},
        {Event::kConnected, 0},
        {Event::kBytes, 2000},
        {Event::kBytes, 1000}},
       4500,
       nullptr},
      {"bytes before the connection are not counted",
       {{Event::kStartRequest, 0}, {Event::kBytes, 100}, {Event::kConnected, 200}},
       3200,
       kStalled},
      {"a second connection of a request does not restart the clock",
       {{Event::kStartRequest, 0}, {Event::kConnected, 0}, {Event::kConnected, 2000}},
       3000,
       kStalled},
      {"a new request starts with its own connection",
       {{Event::kStartRequest, 0},
        {Event::kConnected, 0},
        {Event::kStartRequest, 2900},
        {Event::kConnected, 3000}},
       5999,
       nullptr},
      {"trickling bytes: the chain limit ends it",
       {{Event::kStartRequest, 0},
        {Event::kConnected, 0},
        {Event::kBytes, 8000},
        {Event::kBytes, 9900}},
       10000,
       kTooLong},
      {"both exceeded: the chain limit's text",
       {{Event::kStartRequest, 0}, {Event::kConnected, 0}},
       12000,
       kTooLong},
  };
  const Clock::time_point start = Clock::now();
  for (const Case& c : cases) {
    // A fresh watch for each case keeps the activity of one from reaching the next.
    TransferWatch watch(10, 3, start);
    for (const Event& event : c.events) {
      Clock::time_point at = start + milliseconds(event.at);
      if (event.kind == Event::kStartRequest) watch.StartRequest();
      if (event.kind == Event::kConnected) watch.NoteConnected(at);
      if (event.kind == Event::kBytes) watch.NoteBytes(at);
    }
    std::optional<std::string> exceeded = watch.Exceeded(start + milliseconds(c.now));
    if (c.expected == nullptr) {
      // The streamed operands are evaluated only when the check fails, and then `exceeded` holds a
      // text, so the dereference is valid.
      EXPECT_FALSE(exceeded.has_value()) << c.name << ": " << *exceeded;
    } else {
      // The placeholder lets a missing failure show up as a plain text mismatch.
      EXPECT_EQ(exceeded.value_or("(none)"), c.expected) << c.name;
    }
  }
}

TEST(TransferWatchTest, ChainTimeLeftAgreesWithTheLimit) {
  const Clock::time_point start = Clock::now();
  TransferWatch watch(10, 3, start);
  // The values surround the 10000 ms limit. At 4321 there are 5679 ms left, and from 10000 on the
  // result stays at 0 instead of going negative.
  for (int at : {0, 1, 4321, 9999, 10000, 10001, 20000}) {
    Clock::time_point now = start + milliseconds(at);
    EXPECT_EQ(watch.ChainTimeLeft(now).count(), std::max(0, 10000 - at)) << at;
    EXPECT_EQ(watch.ChainTooLong(now), at >= 10000) << at;
    // No connection is noted here, so the stall clock stays off and Exceeded depends on the chain
    // limit alone.
    EXPECT_EQ(watch.Exceeded(now).has_value(), at >= 10000) << at;
  }
}

}  // namespace
}  // namespace repowatch
