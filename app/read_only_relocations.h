// The last step of full RELRO for a static executable: the data that the start-up code
// relocates (vtables, tables of pointers, the global offset table) made read-only.
#ifndef REPOWATCH_APP_READ_ONLY_RELOCATIONS_H_
#define REPOWATCH_APP_READ_ONLY_RELOCATIONS_H_

#include <cstddef>

#include "util/error.h"

namespace repowatch {

// Makes the pages of the program's PT_GNU_RELRO segment read-only and returns how many bytes
// that covers (0 when the program has no such segment, as a position-dependent one may not).
// A dynamically linked program's loader has done this already, and doing it again changes
// nothing; musl's start-up code of a static program never does it. Call it first in main.
Result<size_t> ProtectRelocatedData();

}  // namespace repowatch

#endif  // REPOWATCH_APP_READ_ONLY_RELOCATIONS_H_
