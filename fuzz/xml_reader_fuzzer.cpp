// The XML pull reader on arbitrary bytes: events are read to the end of the document or the
// first error. Every step either moves forward or ends the walk, so the loop is bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "feed/xml/xml_pull_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view document(reinterpret_cast<const char*>(data), size);
  repowatch::XmlPullReader reader(document);
  // More events than bytes (plus the two document events) would mean a step that did not
  // consume input.
  const int64_t limit = static_cast<int64_t>(size) + 4;
  for (int64_t steps = 0;; ++steps) {
    if (steps > limit) std::abort();
    auto event = reader.NextToken();
    if (!event) {
      if (event.error().message.empty()) std::abort();
      break;
    }
    if (*event == repowatch::XmlEvent::kEndDocument) break;
    if (*event == repowatch::XmlEvent::kStartTag) {
      reader.ScopePrefixFor(reader.space());
      reader.base();
    }
  }
  return 0;
}
