#include "feed/fetch/certificate_names.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace repowatch {
namespace {

constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kVersionTag = 0xa0;  // [0] EXPLICIT, constructed

// The header of one DER element: its tag, where its contents start and how long they are
// (the length as written, which may run past the bytes at hand).
struct Header {
  uint8_t tag = 0;
  size_t header_size = 0;
  size_t length = 0;
};

// Reads the header at the start of `der`. Definite lengths of at most four length bytes
// only; a high tag number form is malformed here (no field walked uses one).
NamesWalk ReadHeader(std::string_view der, Header* header) {
  if (der.size() < 2) return NamesWalk::kTruncated;
  header->tag = static_cast<uint8_t>(der[0]);
  if ((header->tag & 0x1f) == 0x1f) return NamesWalk::kMalformed;
  uint8_t first = static_cast<uint8_t>(der[1]);
  if (first < 0x80) {
    header->header_size = 2;
    header->length = first;
    return NamesWalk::kFound;
  }
  size_t count = first & 0x7fu;
  if (count == 0 || count > 4) return NamesWalk::kMalformed;  // indefinite, or too long
  if (der.size() < 2 + count) return NamesWalk::kTruncated;
  size_t length = 0;
  for (size_t i = 0; i < count; ++i) {
    length = (length << 8) | static_cast<size_t>(static_cast<uint8_t>(der[2 + i]));
  }
  header->header_size = 2 + count;
  header->length = length;
  return NamesWalk::kFound;
}

// Whether the whole element fits in `room` bytes (without overflow on 32-bit hosts).
bool Fits(const Header& header, size_t room) {
  return header.header_size <= room && header.length <= room - header.header_size;
}

}  // namespace

NamesWalk WalkCertificateNames(std::string_view der, CertificateNames* names) {
  Header outer;
  if (NamesWalk walk = ReadHeader(der, &outer); walk != NamesWalk::kFound) return walk;
  if (outer.tag != kSequence) return NamesWalk::kMalformed;
  // Within the certificate from here on; a length past its end is malformed, one past the
  // bytes at hand only truncated.
  std::string_view rest = der.substr(outer.header_size);
  size_t certificate_left = outer.length;
  Header tbs;
  if (NamesWalk walk = ReadHeader(rest, &tbs); walk != NamesWalk::kFound) return walk;
  if (tbs.tag != kSequence || !Fits(tbs, certificate_left)) return NamesWalk::kMalformed;
  rest = rest.substr(tbs.header_size);
  size_t tbs_left = tbs.length;
  // version (optional), serial, signature algorithm, issuer, validity, subject.
  const uint8_t kFields[] = {kVersionTag, kInteger, kSequence, kSequence, kSequence, kSequence};
  for (size_t field = 0; field < std::size(kFields); ++field) {
    Header header;
    if (NamesWalk walk = ReadHeader(rest, &header); walk != NamesWalk::kFound) return walk;
    if (field == 0 && header.tag != kVersionTag) continue;  // a v1 certificate
    if (header.tag != kFields[field]) return NamesWalk::kMalformed;
    if (!Fits(header, tbs_left)) return NamesWalk::kMalformed;
    size_t size = header.header_size + header.length;
    if (size > rest.size()) return NamesWalk::kTruncated;
    if (field == 3) names->issuer = rest.substr(0, size);
    if (field == 5) names->subject = rest.substr(0, size);
    rest = rest.substr(size);
    tbs_left -= size;
  }
  return NamesWalk::kFound;
}

std::optional<CertificateNames> ReadCertificateNames(std::string_view der) {
  Header outer;
  if (ReadHeader(der, &outer) != NamesWalk::kFound ||
      outer.header_size + outer.length != der.size()) {
    return std::nullopt;
  }
  CertificateNames names;
  if (WalkCertificateNames(der, &names) != NamesWalk::kFound) return std::nullopt;
  return names;
}

}  // namespace repowatch
