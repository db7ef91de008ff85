// The TLS choices of the tool's transfers beyond verification: the cipher suites and key
// exchange groups offered, in order.
#ifndef REPOWATCH_FEED_FETCH_TLS_OPTIONS_H_
#define REPOWATCH_FEED_FETCH_TLS_OPTIONS_H_

#include <string_view>

#include <curl/curl.h>

namespace repowatch {

// Lists in the TLS library's own syntax (names joined by ':'); a null list leaves the
// library's default.
struct TlsChoices {
  const char* tls12_ciphers = nullptr;
  const char* tls13_ciphers = nullptr;
  const char* groups = nullptr;
};

// The choices for the TLS library that libcurl names in `ssl_version` (curl_version_info's
// text, such as "wolfSSL/5.7.2"). wolfSSL, the library of the router builds, runs on cores
// without AES instructions: ChaCha20-Poly1305 comes before AES-GCM and the cheapest group
// first. Any other library keeps its defaults, which suit the machine it was built for.
TlsChoices TlsChoicesFor(std::string_view ssl_version);

// Sets the choices for the TLS library of this libcurl on a transfer. Returns false when
// libcurl refuses an option.
bool SetTlsOptions(CURL* handle);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_TLS_OPTIONS_H_
