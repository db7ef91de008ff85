/*
 * Checks which lists TlsChoicesFor picks from a version text alone, with no transfer or TLS
 * library involved.
 */
#include "feed/fetch/tls_options.h"

#include <gtest/gtest.h>

#include <string_view>

namespace repowatch {
namespace {

// Position of the first suite of `list` that names `cipher`; npos when none does.
size_t FirstWith(const char* list, std::string_view cipher) {
  return std::string_view(list).find(cipher);
}

TEST(TlsOptionsTest, WolfSslOffersChaChaBeforeAesAndX25519First) {
  TlsChoices choices = TlsChoicesFor("wolfSSL/5.7.2");
  for (const char* list : {choices.tls12_ciphers, choices.tls13_ciphers}) {
    ASSERT_NE(list, nullptr);
    size_t chacha = FirstWith(list, "CHACHA20-POLY1305");
    ASSERT_NE(chacha, std::string_view::npos) << list;
    // A missing suite gives npos, the largest size_t, so these comparisons check the order and not
    // that AES is offered.
    EXPECT_LT(chacha, FirstWith(list, "AES128-GCM")) << list;
    EXPECT_LT(chacha, FirstWith(list, "AES256-GCM")) << list;
  }
  ASSERT_NE(choices.groups, nullptr);
  // The colon in the prefix makes sure that X25519 is a whole name and that another group follows
  // it.
  EXPECT_TRUE(std::string_view(choices.groups).starts_with("X25519:")) << choices.groups;
}

TEST(TlsOptionsTest, OtherLibrariesKeepTheirDefaults) {
  // "wolfSSL" without the slash does not match the prefix, and the empty text is what
  // SetTlsOptions passes when libcurl names no library.
  for (std::string_view version : {"OpenSSL/3.0.11", "mbedTLS/3.6.0", "", "wolfSSL"}) {
    TlsChoices choices = TlsChoicesFor(version);
    EXPECT_EQ(choices.tls12_ciphers, nullptr) << version;
    EXPECT_EQ(choices.tls13_ciphers, nullptr) << version;
    EXPECT_EQ(choices.groups, nullptr) << version;
  }
}

}  // namespace
}  // namespace repowatch
