/*
 * Takes the first significant byte, has an XML reader look for the root when that byte is "<", and
 * rewinds the DocumentStart so that the reader chosen later gets the whole document.
 */
#include "feed/detect/detect.h"

#include "feed/xml/xml_pull_reader.h"
#include "util/strings.h"

namespace repowatch {

FeedKind KindOfRoot(std::string_view local) {
  std::string root = LowerAscii(local);
  if (root == "rss" || root == "rdf") return FeedKind::kRSS;
  if (root == "feed") return FeedKind::kAtom;
  return FeedKind::kUnknown;
}

Result<FeedKind> DetectFeedKind(DocumentStart& start) {
  RW_ASSIGN_OR_RETURN(const std::optional<char> first, start.FirstSignificantByte());
  FeedKind kind = FeedKind::kUnknown;
  if (first == '{') {
    kind = FeedKind::kJSON;
  } else if (first == '<') {
    // The reader is dropped before the replay starts: it holds views into the kept bytes.
    XmlPullReader reader(start);
    // Other errors, such as the one for a lone "<", are dropped and leave kUnknown.
    Result<void> root = reader.FindRoot();
    if (root) {
      kind = KindOfRoot(reader.local());
    } else if (start.over_limit() && root.error().message == kDocumentStartTooLong) {
      return std::unexpected(std::move(root.error()));
    }
  }
  start.Replay();
  return kind;
}

}  // namespace repowatch
