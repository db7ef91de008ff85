// A scan of a PEM certificate bundle for the certificates of one subject, without parsing the
// certificates themselves: each entry is decoded only as far as its subject name.
#ifndef REPOWATCH_FEED_FETCH_PEM_BUNDLE_H_
#define REPOWATCH_FEED_FETCH_PEM_BUNDLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace repowatch {

// Bundles larger than this are refused; the largest in use hold a few hundred roots in well
// under a megabyte.
inline constexpr size_t kMaxPemBundleBytes = 64 * 1024 * 1024;

// The "CERTIFICATE" entries of a bundle, indexed by subject: each entry is decoded once, as
// far as its names, and only the entries asked for are decoded whole.
class PemBundle {
 public:
  // Indexes `text` (the text of a PEM file); entries as FindPemCertificatesBySubject reads.
  explicit PemBundle(std::string text);
  PemBundle(const PemBundle&) = delete;  // entries view text_
  PemBundle& operator=(const PemBundle&) = delete;

  // FindPemCertificatesBySubject over the indexed text.
  std::vector<std::string> FindBySubject(std::string_view subject) const;

 private:
  struct Entry {
    std::string_view body;  // the Base64 text, within text_
    std::string subject;    // DER Name
  };
  std::string text_;
  std::vector<Entry> entries_;  // in file order
};

// The DER of every "CERTIFICATE" entry of `bundle` (the text of a PEM file) whose subject
// equals `subject` (a DER Name, byte for byte), in file order. Text outside entries is
// ignored; an entry that does not decode (bad Base64, no END line, not framed as a
// certificate) is skipped. White space within the Base64 text is ignored.
std::vector<std::string> FindPemCertificatesBySubject(std::string_view bundle,
                                                      std::string_view subject);

// The text of the bundle file at `path`. Fails when it cannot be read or is larger than
// kMaxPemBundleBytes; the message names the file.
Result<std::string> ReadPemBundle(const char* path);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_PEM_BUNDLE_H_
