#include "app/read_only_relocations.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace repowatch {
namespace {

struct Segment {
  uintptr_t start = 0;
  uintptr_t end = 0;
};

// The first object dl_iterate_phdr reports is the program itself.
int FindRelro(dl_phdr_info* info, size_t, void* data) {
  auto* segment = static_cast<Segment*>(data);
  for (size_t i = 0; i < info->dlpi_phnum; ++i) {
    const auto& header = info->dlpi_phdr[i];
    if (header.p_type == PT_GNU_RELRO) {
      segment->start = info->dlpi_addr + header.p_vaddr;
      segment->end = segment->start + header.p_memsz;
    }
  }
  return 1;  // stop after the program
}

}  // namespace

Result<size_t> ProtectRelocatedData() {
  Segment segment;
  dl_iterate_phdr(FindRelro, &segment);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) return Fail("relro: no page size");
  const uintptr_t page_mask = ~(static_cast<uintptr_t>(page_size) - 1);
  // As the loaders do: whole pages only, the partial last page stays writable (the linker
  // ends the segment on a page boundary).
  const uintptr_t start = segment.start & page_mask;
  const uintptr_t end = segment.end & page_mask;
  if (end <= start) return 0;
  if (mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ) != 0) {
    return Fail(std::string("relro: mprotect: ") + std::strerror(errno));
  }
  return static_cast<size_t>(end - start);
}

}  // namespace repowatch
