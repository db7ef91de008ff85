// The trusted roots of a transfer, handed to the TLS library so that it reads only the roots
// that a presented chain asks for. One implementation per TLS library under libcurl.
#ifndef REPOWATCH_FEED_FETCH_TRUST_STORE_H_
#define REPOWATCH_FEED_FETCH_TRUST_STORE_H_

#include <curl/curl.h>

#include "feed/fetch/trust_roots.h"

namespace repowatch {

// Makes `handle` trust exactly the roots of `roots` and nothing of libcurl's own defaults.
// The bundle is scanned for the subject that the verifier asks for, and only the matches are
// parsed; the folder is searched by subject hash. A root in either verifies. A link to an IP
// address matches only an iPAddress name of the certificate. Returns false when libcurl
// refuses an option. `roots` must outlive the transfer.
bool InstallTrustRoots(CURL* handle, const TrustRoots* roots);

// libcurl's CURLOPT_SSL_CTX_FUNCTION: gives the TLS library's context of a new connection
// (`ssl_context`) the on-demand look-up of `roots` (a const TrustRoots*). Defined once per
// TLS library.
CURLcode PrepareTlsContext(CURL* handle, void* ssl_context, void* roots);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_TRUST_STORE_H_
