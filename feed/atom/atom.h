// Atom 1.0 and 0.3 documents.
#ifndef REPOWATCH_FEED_ATOM_ATOM_H_
#define REPOWATCH_FEED_ATOM_ATOM_H_

#include <cstddef>
#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Reads the entry elements of an Atom document, in document order, up to and including the
// `dated_limit`-th dated one (kAllEntries: all of them). The rest of the document is only
// validated: it fails the read exactly where reading it whole would, with the same text.
Result<std::vector<FeedEntry>> ReadAtomFeed(DocumentStream& document, size_t dated_limit);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_ATOM_ATOM_H_
