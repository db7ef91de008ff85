// The issuer and subject names of a DER certificate, found without parsing the rest of it.
#ifndef REPOWATCH_FEED_FETCH_CERTIFICATE_NAMES_H_
#define REPOWATCH_FEED_FETCH_CERTIFICATE_NAMES_H_

#include <optional>
#include <string_view>

namespace repowatch {

// Two views into the certificate's bytes, each a whole DER Name (tag and length included).
struct CertificateNames {
  std::string_view issuer;
  std::string_view subject;
};

// How a walk over the start of a certificate ended.
enum class NamesWalk {
  kFound,      // both names lie within the bytes given
  kTruncated,  // the bytes given stop before the end of the subject; more may complete it
  kMalformed,  // not the start of a certificate
};

// Walks the DER of a certificate (SEQUENCE { tbsCertificate SEQUENCE { [0] version
// (optional), serial, signature algorithm, issuer, validity, subject, ... } ... }) as far as
// the subject. `der` may be only the first bytes of the certificate. Fills `names` on kFound.
// Only the framing of those fields is checked (definite lengths, tags of the kinds above).
NamesWalk WalkCertificateNames(std::string_view der, CertificateNames* names);

// The names of a whole certificate: `der` holds it exactly, nothing before or after. nullopt
// when it is malformed, cut short or followed by other bytes.
std::optional<CertificateNames> ReadCertificateNames(std::string_view der);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_CERTIFICATE_NAMES_H_
