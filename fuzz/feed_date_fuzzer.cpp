// ParseFeedDate on arbitrary text: an instant with nanoseconds in range, or a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "feed/date/date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto instant = repowatch::ParseFeedDate(text);
  if (instant) {
    if (instant->nanos < 0 || instant->nanos > 999999999) std::abort();
  } else if (instant.error().message.empty()) {
    std::abort();
  }
  return 0;
}
