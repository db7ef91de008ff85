// Command-line parsing on arbitrary arguments: the input split at NUL bytes is the argument
// list. Parsing settles on one outcome; a failure always has a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  auto parsed = repowatch::ParseCommandLine(arguments);
  if (parsed.status == repowatch::ParseStatus::kFailed && parsed.error.empty()) std::abort();
  if (parsed.status == repowatch::ParseStatus::kParsed && !parsed.error.empty()) std::abort();
  return 0;
}
