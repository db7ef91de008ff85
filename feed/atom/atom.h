// Atom 1.0 and 0.3 documents.
#ifndef REPOWATCH_FEED_ATOM_ATOM_H_
#define REPOWATCH_FEED_ATOM_ATOM_H_

#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Reads the entry elements of an Atom document, in document order.
Result<std::vector<FeedEntry>> ReadAtomEntries(const LoadedDocument& document);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_ATOM_ATOM_H_
