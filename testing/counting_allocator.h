// Heap accounting for tests and benchmarks: a program that calls these functions links
// replacements of the global operator new and delete that count the bytes in use.
#ifndef REPOWATCH_TESTING_COUNTING_ALLOCATOR_H_
#define REPOWATCH_TESTING_COUNTING_ALLOCATOR_H_

#include <cstdint>

namespace repowatch {

// The bytes allocated through operator new and not yet freed.
int64_t HeapInUse();

// Starts a new high-water mark at the bytes in use now, and returns them.
int64_t ResetHeapPeak();

// The most bytes in use at any time since the last ResetHeapPeak (or since the start).
int64_t HeapPeak();

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_COUNTING_ALLOCATOR_H_
