#include "feed/fetch/tls_options.h"

namespace repowatch {

namespace {

// Without AES instructions ChaCha20-Poly1305 costs about a quarter of AES-GCM per byte.
// TLS 1.2: ECDHE key exchange and AEAD ciphers only, both certificate kinds.
constexpr char kWolfSslTls12Ciphers[] =
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384";
constexpr char kWolfSslTls13Ciphers[] =
    "TLS13-CHACHA20-POLY1305-SHA256:TLS13-AES128-GCM-SHA256:TLS13-AES256-GCM-SHA384";
// The key share goes out for the first group; the others are named for a server that
// wants one of them (a further round trip). Ordered by their cost in wolfSSL, cheapest
// first (bench/README.md has the figures).
constexpr char kWolfSslGroups[] = "X25519:P-256:P-384";

}  // namespace

TlsChoices TlsChoicesFor(std::string_view ssl_version) {
  TlsChoices choices;
  if (ssl_version.starts_with("wolfSSL/")) {
    choices.tls12_ciphers = kWolfSslTls12Ciphers;
    choices.tls13_ciphers = kWolfSslTls13Ciphers;
    choices.groups = kWolfSslGroups;
  }
  return choices;
}

bool SetTlsOptions(CURL* handle) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  TlsChoices choices = TlsChoicesFor(info != nullptr && info->ssl_version != nullptr
                                         ? std::string_view(info->ssl_version)
                                         : std::string_view());
  bool ok = true;
  if (choices.tls12_ciphers != nullptr) {
    ok = ok && curl_easy_setopt(handle, CURLOPT_SSL_CIPHER_LIST, choices.tls12_ciphers) == CURLE_OK;
  }
  if (choices.tls13_ciphers != nullptr) {
    ok = ok && curl_easy_setopt(handle, CURLOPT_TLS13_CIPHERS, choices.tls13_ciphers) == CURLE_OK;
  }
  if (choices.groups != nullptr) {
    ok = ok && curl_easy_setopt(handle, CURLOPT_SSL_EC_CURVES, choices.groups) == CURLE_OK;
  }
  return ok;
}

}  // namespace repowatch
