// Where the trusted root certificates for TLS come from.
#ifndef REPOWATCH_FEED_FETCH_TRUST_ROOTS_H_
#define REPOWATCH_FEED_FETCH_TRUST_ROOTS_H_

#include <string>

#include <curl/curl.h>

namespace repowatch {

// A PEM bundle file and a hashed certificate folder (c_rehash-style names); an empty one is
// not used. The TLS library reads nothing else.
struct TrustRoots {
  std::string file;
  std::string folder;
};

// What the process environment and the file system look like to the choice below.
struct TrustRootsSetting {
  const char* cert_file = nullptr;                // SSL_CERT_FILE, null when unset or empty
  const char* cert_dir = nullptr;                 // SSL_CERT_DIR, null when unset or empty
  const char* library_file = nullptr;             // the bundle libcurl was built with, or null
  const char* library_folder = nullptr;           // the folder libcurl was built with, or null
  bool (*is_file)(const char* path) = nullptr;    // a readable regular file exists there
  bool (*is_folder)(const char* path) = nullptr;  // a folder exists there
};

// The places looked at, in order, when nothing names the roots and the library knows none:
// Debian's and most distributions' bundle, OpenWrt's and the BSDs' bundle, the folder.
inline constexpr const char* kTrustRootsFallbacks[] = {"/etc/ssl/certs/ca-certificates.crt",
                                                       "/etc/ssl/cert.pem", "/etc/ssl/certs"};

// SSL_CERT_FILE and SSL_CERT_DIR when set (either or both); else libcurl's own folder when it
// names one (Debian's holds the same roots as its bundle, and is looked up by hash), else its
// own bundle; else the first existing place of kTrustRootsFallbacks; else nothing.
TrustRoots ChooseTrustRoots(const TrustRootsSetting& setting);

// Sets the chosen roots on a transfer, from this process's environment and file system; the
// TLS library then reads only the roots a presented chain names (feed/fetch/trust_store.h).
// Returns false when libcurl refuses an option.
bool SetTrustRoots(CURL* handle);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_TRUST_ROOTS_H_
