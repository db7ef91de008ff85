#include "feed/fetch/receive_age.h"

#if defined(__linux__)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstddef>
#endif

namespace repowatch {

std::optional<std::chrono::milliseconds> TimeSinceDataReceived(int socket) {
#if defined(__linux__) && defined(TCP_INFO)
  if (socket < 0) return std::nullopt;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  // Older kernels fill a shorter structure; the field needed is among the first ones.
  if (length < offsetof(tcp_info, tcpi_last_data_recv) + sizeof info.tcpi_last_data_recv) {
    return std::nullopt;
  }
  // Before the connection is established the field means nothing; after the peer's FIN
  // (CLOSE_WAIT) it still tells when the last data came.
  if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT) return std::nullopt;
  return std::chrono::milliseconds(info.tcpi_last_data_recv);
#else
  (void)socket;
  return std::nullopt;
#endif
}

}  // namespace repowatch
