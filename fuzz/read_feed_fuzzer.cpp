// ReadFeed on arbitrary bytes: any document is read into entries or refused with a message,
// never a crash. The same bytes are read once more as a body whose download broke off.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "feed/detect/read_feed.h"
#include "testing/detect_whole.h"

using repowatch::LoadedDocument;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  repowatch::DetectFeedKind(bytes);

  LoadedDocument whole{bytes, std::nullopt};
  auto entries = repowatch::ReadFeed(whole);
  if (!entries && entries.error().message.empty()) std::abort();

  LoadedDocument broken{bytes, std::string("unexpected EOF")};
  auto partial = repowatch::ReadFeed(broken);
  if (!partial && partial.error().message.empty()) std::abort();
  return 0;
}
