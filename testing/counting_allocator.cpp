/*
 * Replaces the global new and delete with versions over malloc and free that keep two shared
 * atomic counters, the bytes in use and their peak. Each block carries its requested size in
 * front, so a release can subtract what its allocation added. To measure a stretch of code, call
 * ResetHeapPeak before it and compare HeapPeak afterwards with the returned value.
 */
#include "testing/counting_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// The size of each block is kept in a header in front of it.
constexpr size_t kHeader = alignof(std::max_align_t);
std::atomic<int64_t> heap_in_use{0};
std::atomic<int64_t> heap_peak{0};  // invariant: at least heap_in_use since the last reset

void* Allocate(size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  const int64_t now =
      heap_in_use.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
  int64_t peak = heap_peak.load();
  // A failed exchange reloads peak, so the loop ends once this or another thread has stored at
  // least now.
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  heap_in_use.fetch_sub(static_cast<int64_t>(*reinterpret_cast<size_t*>(block)));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }

namespace repowatch {

int64_t HeapInUse() { return heap_in_use.load(); }

int64_t ResetHeapPeak() {
  const int64_t now = heap_in_use.load();
  heap_peak.store(now);
  return now;
}

int64_t HeapPeak() { return heap_peak.load(); }

}  // namespace repowatch
