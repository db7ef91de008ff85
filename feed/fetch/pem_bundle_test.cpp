#include "feed/fetch/pem_bundle.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/der.h"

namespace repowatch {
namespace {

using testing::Certificate;
using testing::Name;
using testing::Pem;

TEST(PemBundleTest, FindsTheEntriesOfOneSubject) {
  const std::string root_a = Certificate(Name("Root A"), Name("Root A"));
  const std::string root_b = Certificate(Name("Root B"), Name("Root B"));
  // Same subject, another key: both are candidates, in file order.
  const std::string root_b2 = Certificate(Name("Root B"), Name("Root B"), 0, "\x02");
  // Names far into a long certificate: the first decoded part does not hold them.
  const std::string long_issuer = Name(std::string(900, 'L'));
  const std::string root_long = Certificate(long_issuer, long_issuer, 2000);
  const std::string big = Certificate(Name("Root A"), Name("Big"), 5000);
  std::string bad_base64 = Pem(root_a);
  bad_base64.replace(bad_base64.find('\n') + 5, 1, "$");
  std::string cut_short = Pem(root_a.substr(0, root_a.size() - 3));
  std::string not_a_certificate = Pem("\x31\x03\x02\x01\x01");
  std::string no_end = "-----BEGIN CERTIFICATE-----\n" + Pem(root_a).substr(28, 20) + "\n";
  std::string trailing_spaces = Pem(root_b);
  for (size_t at = 0; (at = trailing_spaces.find('\n', at)) != std::string::npos; at += 3) {
    trailing_spaces.insert(at, " \t");
  }
  struct Case {
    const char* name;
    std::string bundle;
    std::string subject;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"one of several", Pem(root_a) + Pem(root_b), Name("Root B"), {root_b}},
      {"first of several", Pem(root_a) + Pem(root_b), Name("Root A"), {root_a}},
      {"not there", Pem(root_a) + Pem(root_b), Name("Root C"), {}},
      {"empty file", "", Name("Root A"), {}},
      {"duplicate subjects",
       Pem(root_b) + Pem(root_a) + Pem(root_b2),
       Name("Root B"),
       {root_b, root_b2}},
      {"CRLF lines", Pem(root_a, "\r\n") + Pem(root_b, "\r\n"), Name("Root B"), {root_b}},
      {"trailing white space", Pem(root_a) + trailing_spaces, Name("Root B"), {root_b}},
      {"one line of Base64",
       "-----BEGIN CERTIFICATE-----\n" + EncodeBase64(root_b) + "\n-----END CERTIFICATE-----\n",
       Name("Root B"),
       {root_b}},
      {"no final line feed",
       Pem(root_a) + Pem(root_b).substr(0, Pem(root_b).size() - 1),
       Name("Root B"),
       {root_b}},
      {"junk between entries",
       "# Root A\nSubject: CN=Root A\n" + Pem(root_a) + "\n\njunk -----BEGIN CERTIFICATE-----\n" +
           "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n" + Pem(root_b) +
           "trailing junk",
       Name("Root B"),
       {root_b}},
      {"bad Base64 entry skipped", bad_base64 + Pem(root_b) + bad_base64, Name("Root A"), {}},
      {"bad Base64 entry among good ones", bad_base64 + Pem(root_b), Name("Root B"), {root_b}},
      {"entry cut short skipped", cut_short + Pem(root_b), Name("Root A"), {}},
      {"entry that is no certificate", not_a_certificate + Pem(root_a), Name("Root A"), {root_a}},
      {"entry without END line", no_end + Pem(root_b), Name("Root B"), {root_b}},
      {"names past the first part", Pem(root_a) + Pem(root_long), long_issuer, {root_long}},
      {"match in a long certificate", Pem(big) + Pem(root_a), Name("Big"), {big}},
      {"issuer is not subject", Pem(big), Name("Root A"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindPemCertificatesBySubject(c.bundle, c.subject), c.want);
  }
}

TEST(PemBundleTest, ReadsAFileAndNamesItWhenItCannot) {
  std::string path = ::testing::TempDir() + "pem_bundle_test.pem";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string text = Pem(Certificate(Name("R"), Name("R")));
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  Result<std::string> read = ReadPemBundle(path.c_str());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, text);
  std::remove(path.c_str());
  Result<std::string> missing = ReadPemBundle(path.c_str());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, path + ": No such file or directory");
}

}  // namespace
}  // namespace repowatch
