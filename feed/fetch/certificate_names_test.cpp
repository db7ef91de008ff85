/*
 * Builds small certificates out of DER elements and checks which names the walk finds and how it
 * ends on bytes that are cut short or wrongly framed. The expected names are the very strings put
 * into the certificate, so a match shows that each view includes its tag and length. The views
 * point into the parsed string, which has to outlive the comparisons.
 */
#include "feed/fetch/certificate_names.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/der.h"

namespace repowatch {
namespace {

using testing::Certificate;
using testing::Name;
using testing::Tlv;

TEST(CertificateNamesTest, FindsIssuerAndSubject) {
  const std::string issuer = Name("Root CA");
  const std::string subject = Name("leaf");
  // Short and long length forms: the padding pushes the outer lengths past 127 and 65535.
  for (size_t padding : {0u, 300u, 70000u}) {
    SCOPED_TRACE(padding);
    std::string der = Certificate(issuer, subject, padding);
    std::optional<CertificateNames> names = ReadCertificateNames(der);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->issuer, issuer);
    EXPECT_EQ(names->subject, subject);
  }
}

TEST(CertificateNamesTest, VersionOneCertificateHasNoVersionField) {
  std::string algorithm = Tlv(0x30, Tlv(0x06, "\x2a\x86\x48\xce\x3d\x04\x03\x02"));
  std::string validity = Tlv(0x30, Tlv(0x17, "240101000000Z") + Tlv(0x17, "340101000000Z"));
  // The serial comes first here, so the walk passes over its version slot and matches the same
  // header against the integer tag.
  std::string tbs = Tlv(0x02, "\x07") + algorithm + Name("i") + validity + Name("s");
  std::string der = Tlv(0x30, Tlv(0x30, tbs) + algorithm + Tlv(0x03, "\x00"));
  std::optional<CertificateNames> names = ReadCertificateNames(der);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->subject, Name("s"));
}

TEST(CertificateNamesTest, WalkOverAPrefixTellsTruncatedFromMalformed) {
  const std::string der = Certificate(Name("Root CA"), Name("leaf"), 500);
  CertificateNames names;
  // Every prefix that stops inside the walked fields is truncated, none malformed.
  size_t subject_end = 0;
  {
    std::optional<CertificateNames> whole = ReadCertificateNames(der);
    ASSERT_TRUE(whole);
    // The subject view points into `der`, so the pointer difference is its offset; adding its size
    // gives the shortest prefix that holds both names.
    subject_end = static_cast<size_t>(whole->subject.data() - der.data()) + whole->subject.size();
  }
  for (size_t size = 0; size < subject_end; ++size) {
    ASSERT_EQ(WalkCertificateNames(std::string_view(der).substr(0, size), &names),
              NamesWalk::kTruncated)
        << size;
  }
  // The outer lengths still promise more bytes than this prefix has, which the walk accepts once
  // the subject is complete.
  EXPECT_EQ(WalkCertificateNames(std::string_view(der).substr(0, subject_end), &names),
            NamesWalk::kFound);
  EXPECT_EQ(names.subject, Name("leaf"));
  // A prefix is not a whole certificate.
  EXPECT_FALSE(ReadCertificateNames(std::string_view(der).substr(0, subject_end)));
}

TEST(CertificateNamesTest, RejectsWhatIsNotFramedAsACertificate) {
  const std::string good = Certificate(Name("i"), Name("s"));
  std::string wrong_outer_tag = good;
  wrong_outer_tag[0] = '\x31';
  std::string indefinite = good;
  // 0x80 announces a long form with zero length bytes, the indefinite length that the header
  // reader refuses.
  indefinite[1] = '\x80';
  struct Case {
    const char* name;
    std::string der;
  };
  // In the case of the overlong field, two bytes of the tbs remain after the serial, while the
  // header found there claims 127 bytes of contents.
  const Case cases[] = {
      {"empty", ""},
      {"outer tag", wrong_outer_tag},
      {"indefinite length", indefinite},
      {"trailing byte", good + "x"},
      {"cut short", good.substr(0, good.size() - 1)},
      {"field longer than the tbs", Tlv(0x30, Tlv(0x30, Tlv(0x02, "\x01") + "\x30\x7f"))},
      {"a name that is not a sequence",
       Tlv(0x30, Tlv(0x30, Tlv(0x02, "\x01") + Tlv(0x30, "") + Tlv(0x04, "i") + Tlv(0x30, "") +
                               Name("s")))},
      {"high tag number", Tlv(0x30, Tlv(0x30, "\x1f\x01\x00"))},
      {"five length bytes", std::string("\x30\x85\x00\x00\x00\x00\x01\x00", 8)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadCertificateNames(c.der)) << c.name;
  }
}

}  // namespace
}  // namespace repowatch
