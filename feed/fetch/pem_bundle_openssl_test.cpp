// The bundle scan against OpenSSL's own reading of the machine's whole bundle: for every
// subject in it, the scan finds exactly the certificates that OpenSSL reads with that subject.
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feed/fetch/pem_bundle.h"

namespace repowatch {
namespace {

std::string Der(X509* certificate) {
  unsigned char* out = nullptr;
  int size = i2d_X509(certificate, &out);
  std::string der(reinterpret_cast<char*>(out), static_cast<size_t>(size));
  OPENSSL_free(out);
  return der;
}

std::string SubjectDer(X509* certificate) {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  X509_NAME_get0_der(X509_get_subject_name(certificate), &bytes, &size);
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

TEST(PemBundleOpenSslTest, FindsWhatOpenSslReadsForEverySubject) {
  const char* path = "/etc/ssl/certs/ca-certificates.crt";
  Result<std::string> text = ReadPemBundle(path);
  if (!text) GTEST_SKIP() << text.error().message;
  BIO* bio = BIO_new_mem_buf(text->data(), static_cast<int>(text->size()));
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  ASSERT_NE(infos, nullptr);
  std::map<std::string, std::vector<std::string>> by_subject;
  int certificates = 0;
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    X509* certificate = sk_X509_INFO_value(infos, i)->x509;
    if (certificate == nullptr) continue;
    ++certificates;
    by_subject[SubjectDer(certificate)].push_back(Der(certificate));
  }
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  ASSERT_GT(certificates, 10);
  for (const auto& [subject, want] : by_subject) {
    EXPECT_EQ(FindPemCertificatesBySubject(*text, subject), want);
  }
}

}  // namespace
}  // namespace repowatch
