#include "feed/fetch/pem_bundle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "feed/fetch/certificate_names.h"
#include "util/base64.h"

namespace repowatch {
namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// Bytes decoded first from each entry; they hold the names of most certificates, so that
// most entries are never decoded whole.
constexpr size_t kPrefixBytes = 512;

bool IsPemSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Decodes the start of `body` (at least `max_bytes` bytes, or all of it). The decoder skips
// line ends itself; other white space (trailing blanks) is dropped through a copy in
// `scratch`, which only bodies holding some need.
std::optional<std::string> DecodeBody(std::string_view body, size_t max_bytes,
                                      std::string* scratch) {
  std::optional<std::string> decoded = DecodeBase64Prefix(body, max_bytes);
  if (decoded || body.find_first_of(" \t") == std::string_view::npos) return decoded;
  scratch->clear();
  for (char c : body) {
    if (!IsPemSpace(c)) scratch->push_back(c);
  }
  return DecodeBase64Prefix(*scratch, max_bytes);
}

// Whether `marker` at `at` starts a line and nothing but white space follows it on that line.
// Sets `*line_end` to the index just past the line (its LF, or the end of the text).
bool IsMarkerLine(std::string_view text, size_t at, std::string_view marker, size_t* line_end) {
  if (at != 0 && text[at - 1] != '\n') return false;
  size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  *line_end = end == text.size() ? end : end + 1;
  for (size_t i = at + marker.size(); i < end; ++i) {
    if (!IsPemSpace(text[i])) return false;
  }
  return true;
}

// The subject of the entry whose Base64 text is `body`; nullopt when the entry does not
// decode as far as its names, or frames no certificate there.
std::optional<std::string> SubjectOf(std::string_view body, std::string* scratch) {
  std::optional<std::string> decoded = DecodeBody(body, kPrefixBytes, scratch);
  if (!decoded) return std::nullopt;
  CertificateNames names;
  NamesWalk walk = WalkCertificateNames(*decoded, &names);
  if (walk == NamesWalk::kTruncated && decoded->size() >= kPrefixBytes) {
    decoded = DecodeBody(body, std::string::npos, scratch);
    if (!decoded) return std::nullopt;
    walk = WalkCertificateNames(*decoded, &names);
  }
  if (walk != NamesWalk::kFound) return std::nullopt;
  return std::string(names.subject);
}

}  // namespace

PemBundle::PemBundle(std::string text) : text_(std::move(text)) {
  std::string_view bundle = text_;
  std::string scratch;
  size_t at = 0;
  while ((at = bundle.find(kBegin, at)) != std::string_view::npos) {
    size_t body_start = 0;
    if (!IsMarkerLine(bundle, at, kBegin, &body_start)) {
      at += kBegin.size();
      continue;
    }
    // The body runs to the next marker line; an entry whose next marker is not its END line
    // is skipped, and the scan goes on from that marker.
    size_t marker = bundle.find("-----", body_start);
    if (marker == std::string_view::npos) break;
    size_t after = 0;
    if (bundle.compare(marker, kEnd.size(), kEnd) != 0 ||
        !IsMarkerLine(bundle, marker, kEnd, &after)) {
      at = marker;
      continue;
    }
    std::string_view body = bundle.substr(body_start, marker - body_start);
    if (std::optional<std::string> subject = SubjectOf(body, &scratch)) {
      entries_.push_back(Entry{body, std::move(*subject)});
    }
    at = after;
  }
}

std::vector<std::string> PemBundle::FindBySubject(std::string_view subject) const {
  std::vector<std::string> found;
  std::string scratch;
  for (const Entry& entry : entries_) {
    if (entry.subject != subject) continue;
    // The entry as a whole must decode and frame its names: one cut short is skipped.
    std::optional<std::string> der = DecodeBody(entry.body, std::string::npos, &scratch);
    if (der && ReadCertificateNames(*der)) found.push_back(std::move(*der));
  }
  return found;
}

std::vector<std::string> FindPemCertificatesBySubject(std::string_view bundle,
                                                      std::string_view subject) {
  return PemBundle(std::string(bundle)).FindBySubject(subject);
}

Result<std::string> ReadPemBundle(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return Fail(std::string(path) + ": " + std::strerror(errno));
  std::string text;
  char buffer[16384];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (text.size() + got > kMaxPemBundleBytes) {
      std::fclose(file);
      return Fail(std::string(path) + ": certificate bundle larger than 64 MiB");
    }
    text.append(buffer, got);
  }
  bool failed = std::ferror(file) != 0;
  int error = errno;
  std::fclose(file);
  if (failed) return Fail(std::string(path) + ": " + std::strerror(error));
  return text;
}

}  // namespace repowatch
