// Certificates for tests of the DER and PEM scans: framed like real ones, signed by nobody.
#ifndef REPOWATCH_TESTING_DER_H_
#define REPOWATCH_TESTING_DER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "util/base64.h"

namespace repowatch::testing {

// One DER element: tag, definite length (short or long form), contents.
inline std::string Tlv(unsigned char tag, std::string_view contents) {
  std::string out(1, static_cast<char>(tag));
  size_t size = contents.size();
  if (size < 0x80) {
    out.push_back(static_cast<char>(size));
  } else {
    std::string length;
    for (; size > 0; size >>= 8) length.insert(length.begin(), static_cast<char>(size & 0xff));
    out.push_back(static_cast<char>(0x80 | length.size()));
    out += length;
  }
  out.append(contents);
  return out;
}

// A Name holding one common name.
inline std::string Name(std::string_view common_name) {
  std::string oid = Tlv(0x06, "\x55\x04\x03");
  return Tlv(0x30, Tlv(0x31, Tlv(0x30, oid + Tlv(0x0c, common_name))));
}

// A v3 certificate of `subject` issued by `issuer` (two DER Names); `padding` bytes of
// extension-like filler make it as long as a test needs.
inline std::string Certificate(std::string_view issuer, std::string_view subject,
                               size_t padding = 0, std::string_view serial = "\x01") {
  std::string algorithm = Tlv(0x30, Tlv(0x06, "\x2a\x86\x48\xce\x3d\x04\x03\x02"));
  std::string validity = Tlv(0x30, Tlv(0x17, "240101000000Z") + Tlv(0x17, "340101000000Z"));
  std::string key = Tlv(0x30, algorithm + Tlv(0x03, std::string(66, '\x04')));
  std::string tbs = Tlv(0xa0, Tlv(0x02, "\x02")) + Tlv(0x02, serial) + algorithm +
                    std::string(issuer) + validity + std::string(subject) + key;
  if (padding > 0) tbs += Tlv(0xa3, Tlv(0x04, std::string(padding, 'x')));
  return Tlv(0x30, Tlv(0x30, tbs) + algorithm + Tlv(0x03, std::string(72, '\x01')));
}

// The PEM entry of a DER certificate, 64 characters a line, with `eol` after each line.
inline std::string Pem(std::string_view der, std::string_view eol = "\n") {
  std::string text = EncodeBase64(der);
  std::string out = "-----BEGIN CERTIFICATE-----" + std::string(eol);
  for (size_t at = 0; at < text.size(); at += 64) {
    out += text.substr(at, 64);
    out += eol;
  }
  out += "-----END CERTIFICATE-----" + std::string(eol);
  return out;
}

}  // namespace repowatch::testing

#endif  // REPOWATCH_TESTING_DER_H_
