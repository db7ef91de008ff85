// The trusted roots over wolfSSL (the router builds): no root is loaded before the handshake.
// wolfSSL checks the presented chain from its top certificate down; when it finds no signer
// for a certificate, the callback below loads the roots named as that certificate's issuer
// (the bundle's through a scan for the subject, the folder's by subject hash) into the
// context's certificate manager, and wolfSSL verifies the certificate once more against them
// (patches/wolfssl-5-missing-signer-callback.patch). Every verdict, names and addresses
// included, stays wolfSSL's own.
#include <wolfssl/options.h>
#include <wolfssl/ssl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "feed/fetch/certificate_names.h"
#include "feed/fetch/pem_bundle.h"
#include "feed/fetch/trust_store.h"

namespace repowatch {
namespace {

// Files SUBJECTHASH.0 to SUBJECTHASH.(kMaxFolderSuffix - 1) of a hashed folder are read, as
// many as exist in a row; a folder holds one or two per hash.
constexpr int kMaxFolderSuffix = 10;

// The bundle of `path`, read and indexed at its first use and kept for the process (the roots
// of one run do not change; every connection of `-all` shares it). An unreadable bundle holds
// no roots.
const PemBundle& BundleAt(const std::string& path) {
  static std::map<std::string, std::unique_ptr<PemBundle>> bundles;
  std::unique_ptr<PemBundle>& bundle = bundles[path];
  if (!bundle) {
    Result<std::string> text = ReadPemBundle(path.c_str());
    bundle = std::make_unique<PemBundle>(text ? std::move(*text) : std::string());
  }
  return *bundle;
}

// Loads into `manager` the bundle's roots whose subject is `issuer` (a DER Name); returns how
// many. An entry that wolfSSL does not take is skipped, as when it reads a whole bundle.
int LoadBundleRoots(const std::string& path, std::string_view issuer,
                    WOLFSSL_CERT_MANAGER* manager) {
  int loaded = 0;
  for (const std::string& der : BundleAt(path).FindBySubject(issuer)) {
    if (wolfSSL_CertManagerLoadCABuffer(manager, reinterpret_cast<const unsigned char*>(der.data()),
                                        static_cast<long>(der.size()),
                                        WOLFSSL_FILETYPE_ASN1) == WOLFSSL_SUCCESS) {
      ++loaded;
    }
  }
  return loaded;
}

bool IsRegularFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// Loads into `manager` the folder's files named by the hash of the issuer of `der` (a
// certificate of `size` bytes), as c_rehash-style names give it: wolfSSL's
// OpenSSL-compatible hash of the canonical name. Returns how many loaded; a file that does
// not load is skipped.
int LoadFolderRoots(const std::string& folder, const unsigned char* der, int size,
                    WOLFSSL_CERT_MANAGER* manager) {
  WOLFSSL_X509* certificate = wolfSSL_X509_d2i(nullptr, der, size);
  if (certificate == nullptr) return 0;
  unsigned long hash = wolfSSL_X509_issuer_name_hash(certificate);
  wolfSSL_X509_free(certificate);
  int loaded = 0;
  for (int suffix = 0; suffix < kMaxFolderSuffix; ++suffix) {
    char name[32];
    std::snprintf(name, sizeof name, "/%08lx.%d", hash, suffix);
    std::string path = folder + name;
    if (!IsRegularFile(path.c_str())) break;
    if (wolfSSL_CertManagerLoadCA(manager, path.c_str(), nullptr) == WOLFSSL_SUCCESS) ++loaded;
  }
  return loaded;
}

// wolfSSL found no signer for `der` (`size` bytes), a certificate of the presented chain:
// loads the roots named as its issuer into `manager`. Returns 1 when one was loaded, so that
// wolfSSL verifies the certificate again, itself and with all its checks.
int OnMissingSigner(WOLFSSL_CERT_MANAGER* manager, const unsigned char* der, int size, void* data) {
  const auto* roots = static_cast<const TrustRoots*>(data);
  if (roots == nullptr || der == nullptr || size <= 0) return 0;
  std::optional<CertificateNames> names = ReadCertificateNames(
      std::string_view(reinterpret_cast<const char*>(der), static_cast<size_t>(size)));
  if (!names) return 0;
  int loaded = 0;
  if (!roots->file.empty()) loaded += LoadBundleRoots(roots->file, names->issuer, manager);
  if (!roots->folder.empty()) loaded += LoadFolderRoots(roots->folder, der, size, manager);
  return loaded > 0 ? 1 : 0;
}

}  // namespace

CURLcode PrepareTlsContext(CURL*, void* ssl_context, void* data) {
  wolfSSL_CTX_SetMissingSignerCb(static_cast<WOLFSSL_CTX*>(ssl_context), OnMissingSigner, data);
  return CURLE_OK;
}

}  // namespace repowatch
