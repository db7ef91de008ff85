#include "feed/fetch/trust_roots.h"

#include <sys/stat.h>
#include <unistd.h>

#include "feed/fetch/trust_store.h"
#include "util/environment.h"

namespace repowatch {

namespace {

bool IsReadableFile(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, R_OK) == 0;
}

bool IsFolder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// libcurl 7.84 and later tell the bundle and folder they were built with; older ones are
// taken to know none.
void ReadLibraryDefaults(CURL* handle, TrustRootsSetting* setting) {
#if LIBCURL_VERSION_NUM >= 0x075400  // 7.84.0
  char* file = nullptr;
  char* folder = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &file) == CURLE_OK) {
    setting->library_file = NonEmpty(file);
  }
  if (curl_easy_getinfo(handle, CURLINFO_CAPATH, &folder) == CURLE_OK) {
    setting->library_folder = NonEmpty(folder);
  }
#else
  (void)handle;
  (void)setting;
#endif
}

// The roots of the transfers of this process; the TLS library reads them during a
// transfer, so they live as long as the process.
TrustRoots g_roots;

}  // namespace

TrustRoots ChooseTrustRoots(const TrustRootsSetting& setting) {
  TrustRoots roots;
  if (setting.cert_file != nullptr || setting.cert_dir != nullptr) {
    if (setting.cert_file != nullptr) roots.file = setting.cert_file;
    if (setting.cert_dir != nullptr) roots.folder = setting.cert_dir;
    return roots;
  }
  if (setting.library_folder != nullptr) {
    roots.folder = setting.library_folder;
    return roots;
  }
  if (setting.library_file != nullptr) {
    roots.file = setting.library_file;
    return roots;
  }
  for (const char* place : kTrustRootsFallbacks) {
    if (setting.is_file(place)) {
      roots.file = place;
      return roots;
    }
    if (setting.is_folder(place)) {
      roots.folder = place;
      return roots;
    }
  }
  return roots;
}

bool InstallTrustRoots(CURL* handle, const TrustRoots* roots) {
  // Neither libcurl's default bundle nor its default folder: PrepareTlsContext reads the
  // roots.
  return curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, PrepareTlsContext) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, roots) == CURLE_OK;
}

bool SetTrustRoots(CURL* handle) {
  TrustRootsSetting setting;
  setting.cert_file = NonEmptyEnvironment("SSL_CERT_FILE");
  setting.cert_dir = NonEmptyEnvironment("SSL_CERT_DIR");
  ReadLibraryDefaults(handle, &setting);
  setting.is_file = IsReadableFile;
  setting.is_folder = IsFolder;
  g_roots = ChooseTrustRoots(setting);
  return InstallTrustRoots(handle, &g_roots);
}

}  // namespace repowatch
