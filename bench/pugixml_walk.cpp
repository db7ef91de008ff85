// The DOM peer of bench/e2e.sh and bench/callgrind.sh: loads an Atom or RSS file whole with
// pugixml and walks every entry (or item), reading the fields the tool reads, so that the
// tool's time and instruction counts can be set beside a DOM parser's on the same file.
// Usage: pugixml_walk FILE   (prints the number of entries and the bytes of text seen)
#include <cstdio>
#include <cstring>

#include <pugixml.hpp>

namespace {

size_t TextBytes(const pugi::xml_node& node) { return std::strlen(node.child_value()); }

// The fields of one Atom entry or RSS item: title, link, content, dates.
size_t WalkEntry(const pugi::xml_node& entry) {
  size_t bytes = 0;
  for (const pugi::xml_node& child : entry.children()) {
    const char* name = child.name();
    if (std::strcmp(name, "link") == 0) {
      bytes += std::strlen(child.attribute("href").value()) + TextBytes(child);
    } else if (std::strcmp(name, "title") == 0 || std::strcmp(name, "content") == 0 ||
               std::strcmp(name, "content:encoded") == 0 || std::strcmp(name, "description") == 0 ||
               std::strcmp(name, "updated") == 0 || std::strcmp(name, "published") == 0 ||
               std::strcmp(name, "pubDate") == 0) {
      bytes += TextBytes(child);
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pugixml_walk FILE\n");
    return 2;
  }
  pugi::xml_document document;
  pugi::xml_parse_result parsed = document.load_file(argv[1]);
  if (!parsed) {
    std::fprintf(stderr, "pugixml_walk: %s\n", parsed.description());
    return 1;
  }
  size_t entries = 0, bytes = 0;
  const pugi::xml_node root = document.document_element();
  for (const pugi::xml_node& node : root.children()) {
    if (std::strcmp(node.name(), "entry") == 0 || std::strcmp(node.name(), "item") == 0) {
      ++entries;
      bytes += WalkEntry(node);
    } else if (std::strcmp(node.name(), "channel") == 0) {
      for (const pugi::xml_node& item : node.children("item")) {
        ++entries;
        bytes += WalkEntry(item);
      }
    }
  }
  std::printf("%zu entries, %zu bytes of text\n", entries, bytes);
  return 0;
}
