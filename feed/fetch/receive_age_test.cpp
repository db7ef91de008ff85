#include "feed/fetch/receive_age.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace repowatch {
namespace {

using std::chrono::milliseconds;

// A connected pair of loopback TCP sockets.
struct LoopbackPair {
  int client = -1;
  int server = -1;

  LoopbackPair() {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (listener >= 0) ::close(listener);
      return;
    }
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (client >= 0 &&
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      server = ::accept(listener, nullptr, nullptr);
    }
    ::close(listener);
  }
  ~LoopbackPair() {
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }
};

// Whether the system hands out the record at all: user-mode emulators pass on only the
// first word of it.
bool SystemGivesReceiveRecord(int socket) {
#if defined(__linux__) && defined(TCP_INFO)
  tcp_info info{};
  socklen_t length = sizeof info;
  return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && length == sizeof info;
#else
  (void)socket;
  return false;
#endif
}

TEST(ReceiveAgeTest, AgeOfTheLastDataOnAConnection) {
  LoopbackPair pair;
  ASSERT_GE(pair.server, 0);
  if (!SystemGivesReceiveRecord(pair.client))
    GTEST_SKIP() << "the system gives no receive record here";
  ASSERT_EQ(::send(pair.server, "x", 1, 0), 1);
  std::this_thread::sleep_for(milliseconds(300));
  std::optional<milliseconds> quiet = TimeSinceDataReceived(pair.client);
  ASSERT_TRUE(quiet.has_value());
  // The kernel counts in clock ticks of at most 10 ms.
  EXPECT_GE(quiet->count(), 280);
  EXPECT_LT(quiet->count(), 60000);

  // Data arriving moves it back towards zero, whether or not it has been read.
  ASSERT_EQ(::send(pair.server, "y", 1, 0), 1);
  std::this_thread::sleep_for(milliseconds(20));
  std::optional<milliseconds> fresh = TimeSinceDataReceived(pair.client);
  ASSERT_TRUE(fresh.has_value());
  EXPECT_LT(*fresh, *quiet);
}

TEST(ReceiveAgeTest, NothingForWhatIsNoConnectedTcpSocket) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  int unconnected = ::socket(AF_INET, SOCK_STREAM, 0);
  int datagram = ::socket(AF_INET, SOCK_DGRAM, 0);
  for (int fd : {-1, pipe_ends[0], unconnected, datagram}) {
    EXPECT_FALSE(TimeSinceDataReceived(fd).has_value()) << fd;
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  ::close(unconnected);
  ::close(datagram);
}

}  // namespace
}  // namespace repowatch
