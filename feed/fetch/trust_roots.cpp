#include "feed/fetch/trust_roots.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace repowatch {

namespace {

const char* NonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool IsReadableFile(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, R_OK) == 0;
}

bool IsFolder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// libcurl 7.84 and later tell the bundle and folder they were built with.
bool LibraryHasDefault(CURL* handle) {
#if LIBCURL_VERSION_NUM >= 0x075400  // 7.84.0
  char* file = nullptr;
  char* folder = nullptr;
  curl_easy_getinfo(handle, CURLINFO_CAINFO, &file);
  curl_easy_getinfo(handle, CURLINFO_CAPATH, &folder);
  return (file != nullptr && *file != '\0') || (folder != nullptr && *folder != '\0');
#else
  (void)handle;
  return true;
#endif
}

}  // namespace

TrustRoots ChooseTrustRoots(const TrustRootsSetting& setting) {
  TrustRoots roots;
  if (setting.cert_file != nullptr || setting.cert_dir != nullptr) {
    if (setting.cert_file != nullptr) roots.file = setting.cert_file;
    if (setting.cert_dir != nullptr) roots.folder = setting.cert_dir;
    return roots;
  }
  if (setting.library_has_default) return roots;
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

bool SetTrustRoots(CURL* handle) {
  TrustRootsSetting setting;
  setting.cert_file = NonEmptyEnvironment("SSL_CERT_FILE");
  setting.cert_dir = NonEmptyEnvironment("SSL_CERT_DIR");
  setting.library_has_default = LibraryHasDefault(handle);
  setting.is_file = IsReadableFile;
  setting.is_folder = IsFolder;
  TrustRoots roots = ChooseTrustRoots(setting);
  bool ok = true;
  if (!roots.file.empty()) ok = curl_easy_setopt(handle, CURLOPT_CAINFO, roots.file.c_str()) == CURLE_OK;
  if (ok && !roots.folder.empty()) {
    ok = curl_easy_setopt(handle, CURLOPT_CAPATH, roots.folder.c_str()) == CURLE_OK;
  }
  return ok;
}

}  // namespace repowatch
