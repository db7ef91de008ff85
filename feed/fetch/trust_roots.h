// Where the trusted root certificates for TLS come from.
#ifndef REPOWATCH_FEED_FETCH_TRUST_ROOTS_H_
#define REPOWATCH_FEED_FETCH_TRUST_ROOTS_H_

#include <string>

#include <curl/curl.h>

namespace repowatch {

// A bundle file and a hashed certificate folder for libcurl; an empty one is left as the
// library has it.
struct TrustRoots {
  std::string file;
  std::string folder;
};

// What the process environment and the file system look like to the choice below.
struct TrustRootsSetting {
  const char* cert_file = nullptr;  // SSL_CERT_FILE, null when unset or empty
  const char* cert_dir = nullptr;   // SSL_CERT_DIR, null when unset or empty
  bool library_has_default = false;  // libcurl was built with a bundle or folder of its own
  bool (*is_file)(const char* path) = nullptr;    // a readable regular file exists there
  bool (*is_folder)(const char* path) = nullptr;  // a folder exists there
};

// The places looked at, in order, when nothing names the roots and the library knows none:
// Debian's and most distributions' bundle, OpenWrt's and the BSDs' bundle, the folder.
inline constexpr const char* kTrustRootsFallbacks[] = {
    "/etc/ssl/certs/ca-certificates.crt", "/etc/ssl/cert.pem", "/etc/ssl/certs"};

// SSL_CERT_FILE and SSL_CERT_DIR when set (either or both); else, for a library without a
// default of its own, the first existing place of kTrustRootsFallbacks; else nothing.
TrustRoots ChooseTrustRoots(const TrustRootsSetting& setting);

// Sets the chosen roots on a transfer, from this process's environment and file system.
// Returns false when libcurl refuses an option.
bool SetTrustRoots(CURL* handle);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_TRUST_ROOTS_H_
