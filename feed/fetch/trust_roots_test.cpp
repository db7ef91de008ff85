#include "feed/fetch/trust_roots.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace repowatch {
namespace {

// The places that exist in a case; checked by the fake file system below.
const char* g_file = nullptr;
const char* g_folder = nullptr;
bool FakeIsFile(const char* path) { return g_file != nullptr && std::strcmp(path, g_file) == 0; }
bool FakeIsFolder(const char* path) {
  return g_folder != nullptr && std::strcmp(path, g_folder) == 0;
}

TEST(TrustRootsTest, ChoosesFromEnvironmentLibraryAndPlaces) {
  struct Case {
    const char* name;
    const char* cert_file;
    const char* cert_dir;
    const char* library_file;
    const char* library_folder;
    const char* existing_file;
    const char* existing_folder;
    std::string want_file;
    std::string want_folder;
  };
  const Case cases[] = {
      // The variables win, whatever exists and whatever the library knows.
      {"file variable", "/x/roots.pem", nullptr, nullptr, nullptr, "/etc/ssl/cert.pem", nullptr,
       "/x/roots.pem", ""},
      {"folder variable", nullptr, "/x/certs", "/usr/ca.crt", "/usr/certs", nullptr, nullptr, "",
       "/x/certs"},
      {"both variables", "/x/roots.pem", "/x/certs", nullptr, nullptr, nullptr, nullptr,
       "/x/roots.pem", "/x/certs"},
      // A library with defaults of its own (Debian's): its folder, which holds the roots of
      // its bundle, looked up by hash; its bundle when it names no folder.
      {"library bundle and folder", nullptr, nullptr, "/usr/ca.crt", "/usr/certs",
       "/etc/ssl/certs/ca-certificates.crt", "/etc/ssl/certs", "", "/usr/certs"},
      {"library bundle", nullptr, nullptr, "/usr/ca.crt", nullptr, nullptr, "/etc/ssl/certs",
       "/usr/ca.crt", ""},
      {"library folder", nullptr, nullptr, nullptr, "/usr/certs", nullptr, nullptr, "",
       "/usr/certs"},
      // Otherwise the first place that exists.
      {"Debian bundle", nullptr, nullptr, nullptr, nullptr, "/etc/ssl/certs/ca-certificates.crt",
       "/etc/ssl/certs", "/etc/ssl/certs/ca-certificates.crt", ""},
      {"OpenWrt bundle", nullptr, nullptr, nullptr, nullptr, "/etc/ssl/cert.pem", "/etc/ssl/certs",
       "/etc/ssl/cert.pem", ""},
      {"folder only", nullptr, nullptr, nullptr, nullptr, nullptr, "/etc/ssl/certs", "",
       "/etc/ssl/certs"},
      {"a folder where a bundle is looked for", nullptr, nullptr, nullptr, nullptr, nullptr,
       "/etc/ssl/cert.pem", "", "/etc/ssl/cert.pem"},
      {"nothing anywhere", nullptr, nullptr, nullptr, nullptr, "/elsewhere.pem", "/elsewhere", "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_file = c.existing_file;
    g_folder = c.existing_folder;
    TrustRootsSetting setting;
    setting.cert_file = c.cert_file;
    setting.cert_dir = c.cert_dir;
    setting.library_file = c.library_file;
    setting.library_folder = c.library_folder;
    setting.is_file = FakeIsFile;
    setting.is_folder = FakeIsFolder;
    TrustRoots roots = ChooseTrustRoots(setting);
    EXPECT_EQ(roots.file, c.want_file);
    EXPECT_EQ(roots.folder, c.want_folder);
  }
}

}  // namespace
}  // namespace repowatch
