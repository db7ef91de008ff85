// The trusted roots over OpenSSL: the store looks issuers up on demand. A lookup method of
// our own serves both places: the folder through OpenSSL's by-hash directory lookup, the
// bundle through a scan for the subject asked for, whose matches alone are parsed and added.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feed/fetch/pem_bundle.h"
#include "feed/fetch/trust_store.h"

namespace repowatch {
namespace {

// What one store's lookup reads; owned by the lookup (freed with it).
struct Places {
  std::string file;                   // empty: no bundle
  std::unique_ptr<PemBundle> bundle;  // the file's entries once read; none when unreadable
  X509_LOOKUP* folder = nullptr;      // the store's by-hash lookup, or null: no folder
};

Places* PlacesOf(X509_LOOKUP* lookup) {
  return static_cast<Places*>(X509_LOOKUP_get_method_data(lookup));
}

void FreePlaces(X509_LOOKUP* lookup) {
  delete PlacesOf(lookup);
  X509_LOOKUP_set_method_data(lookup, nullptr);
}

// Parses and adds to `store` each certificate of the bundle whose subject is `name`. Returns
// whether one was added (or was there already).
bool AddBundleMatches(Places* places, X509_STORE* store, const X509_NAME* name) {
  if (places->file.empty()) return false;
  if (!places->bundle) {
    Result<std::string> text = ReadPemBundle(places->file.c_str());
    places->bundle = std::make_unique<PemBundle>(text ? std::move(*text) : std::string());
  }
  const unsigned char* encoded = nullptr;
  size_t encoded_size = 0;
  if (X509_NAME_get0_der(const_cast<X509_NAME*>(name), &encoded, &encoded_size) != 1) {
    return false;
  }
  std::string_view subject(reinterpret_cast<const char*>(encoded), encoded_size);
  bool added = false;
  for (const std::string& der : places->bundle->FindBySubject(subject)) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* certificate = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (certificate == nullptr) continue;  // skipped like any malformed entry
    if (X509_STORE_add_cert(store, certificate) == 1) added = true;
    X509_free(certificate);
  }
  return added;
}

// The store asks for the certificates whose subject is `name`. The folder's and the bundle's
// all go into the store, so that the verifier picks among them as if it had loaded both; `ret`
// gets one of them without a reference of its own, as the store's protocol wants (it takes
// one itself on return).
int GetBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                 X509_OBJECT* ret) {
  if (type != X509_LU_X509) return 0;
  Places* places = PlacesOf(lookup);
  if (places == nullptr) return 0;
  X509_STORE* store = X509_LOOKUP_get_store(lookup);
  bool found =
      places->folder != nullptr && X509_LOOKUP_by_subject(places->folder, type, name, ret) == 1;
  if (AddBundleMatches(places, store, name) && !found) {
    if (!X509_STORE_lock(store)) return 0;
    X509_OBJECT* object =
        X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), type, name);
    X509* certificate = object != nullptr ? X509_OBJECT_get0_X509(object) : nullptr;
    // set1 takes a reference that the store's own on return would double: drop it.
    found = certificate != nullptr && X509_OBJECT_set1_X509(ret, certificate) == 1;
    if (found) X509_free(certificate);
    X509_STORE_unlock(store);
  }
  return found ? 1 : 0;
}

X509_LOOKUP_METHOD* Method() {
  // Made once and kept for the life of the process, as OpenSSL's own methods are.
  static X509_LOOKUP_METHOD* method = [] {
    X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("repowatch roots on demand");
    X509_LOOKUP_meth_set_free(made, FreePlaces);
    X509_LOOKUP_meth_set_get_by_subject(made, GetBySubject);
    return made;
  }();
  return method;
}

// The host of the link being fetched, without the brackets of an IPv6 address; empty when it
// cannot be told.
std::string HostOf(CURL* handle) {
  char* link = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &link) != CURLE_OK || link == nullptr) {
    return std::string();
  }
  std::string host;
  CURLU* parsed = curl_url();
  char* part = nullptr;
  if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, link, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return host;
}

// Whether `certificate` has a DNS or IP address alternative name; libcurl checks the link's
// host against those itself, and against the common name only when there are none.
bool HasHostNames(X509* certificate) {
  auto* names = static_cast<GENERAL_NAMES*>(
      X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
  bool found = false;
  for (int i = 0; names != nullptr && i < sk_GENERAL_NAME_num(names); ++i) {
    int type = sk_GENERAL_NAME_value(names, i)->type;
    if (type == GEN_DNS || type == GEN_IPADD) found = true;
  }
  GENERAL_NAMES_free(names);
  return found;
}

// The verifier's report on each fault. An address mismatch of a certificate that has DNS or
// IP address names is left to libcurl's own check, which refuses it too, naming the host;
// one without such names stays a failure here, since libcurl would take a common name
// spelling the address.
int OnVerify(int ok, X509_STORE_CTX* context) {
  if (ok == 0 && X509_STORE_CTX_get_error(context) == X509_V_ERR_IP_ADDRESS_MISMATCH &&
      X509_STORE_CTX_get_error_depth(context) == 0) {
    X509* leaf = X509_STORE_CTX_get_current_cert(context);
    if (leaf != nullptr && HasHostNames(leaf)) {
      X509_STORE_CTX_set_error(context, X509_V_OK);
      return 1;
    }
  }
  return ok;
}

// A link to an IP address matches only an iPAddress name of the certificate: the verifier
// is given the address (see OnVerify).
void CheckAddressOnly(CURL* handle, SSL_CTX* context) {
  std::string host = HostOf(handle);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
  if (host.empty() || param == nullptr) return;
  // A name is no address literal: it is left to libcurl's name check.
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
    ERR_clear_error();
    return;
  }
  SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), OnVerify);
}

}  // namespace

CURLcode PrepareTlsContext(CURL* handle, void* ssl_context, void* data) {
  const TrustRoots* roots = static_cast<const TrustRoots*>(data);
  SSL_CTX* context = static_cast<SSL_CTX*>(ssl_context);
  CheckAddressOnly(handle, context);
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  X509_LOOKUP_METHOD* method = Method();
  if (store == nullptr || method == nullptr) return CURLE_OUT_OF_MEMORY;
  // A store already set up (libcurl may share one between transfers) keeps its lookup.
  X509_LOOKUP* lookup = X509_STORE_add_lookup(store, method);
  if (lookup == nullptr) return CURLE_OUT_OF_MEMORY;
  if (PlacesOf(lookup) != nullptr) return CURLE_OK;
  Places* places = new Places;
  places->file = roots->file;
  if (!roots->folder.empty()) {
    places->folder = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
    if (places->folder == nullptr ||
        X509_LOOKUP_add_dir(places->folder, roots->folder.c_str(), X509_FILETYPE_PEM) != 1) {
      delete places;
      return CURLE_OUT_OF_MEMORY;
    }
  }
  X509_LOOKUP_set_method_data(lookup, places);
  return CURLE_OK;
}

}  // namespace repowatch
