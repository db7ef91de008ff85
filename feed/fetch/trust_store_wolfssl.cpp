// The trusted roots over wolfSSL (the router builds), for now as libcurl hands them on: the
// bundle and the folder are given to the library, which reads them whole at each connection.
// Reading only the roots a chain names, as on OpenSSL, is still to come here.
#include "feed/fetch/trust_store.h"

namespace repowatch {

bool InstallTrustRoots(CURL* handle, const TrustRoots* roots) {
  const char* file = roots->file.empty() ? nullptr : roots->file.c_str();
  const char* folder = roots->folder.empty() ? nullptr : roots->folder.c_str();
  return curl_easy_setopt(handle, CURLOPT_CAINFO, file) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CAPATH, folder) == CURLE_OK;
}

}  // namespace repowatch
