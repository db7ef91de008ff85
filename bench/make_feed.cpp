// Writes a generated feed document to standard output, for bench/e2e.sh and
// bench/callgrind.sh. Usage: make_feed SHAPE SIZE
//   atom|rss|json BYTES   a GitHub-shaped release feed of at least BYTES bytes
// and the hostile shapes, each inside the 64 MiB body cap (COUNT items or BYTES bytes):
//   nested COUNT          an Atom feed with COUNT nested elements, never closed
//   json-empty-items COUNT  a JSON Feed with COUNT empty items
//   attributes COUNT      an Atom entry carrying COUNT attributes
//   empty-entries COUNT   an Atom feed: one dated entry, then COUNT empty entries
//   small-dated COUNT     an Atom feed of COUNT small dated entries
//   text-node BYTES       an Atom entry whose content is one text node of BYTES bytes
//   long-name BYTES       an Atom entry holding an element whose name is BYTES bytes long
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/feed_generator.h"

namespace {

constexpr char kAtomStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
constexpr char kDatedEntry[] =
    "<entry><title>v1</title><link href=\"https://github.com/o/r/releases/tag/v1\"/>"
    "<updated>2024-05-01T12:30:00Z</updated><content>notes</content></entry>\n";

// Writes `piece` `count` times, in blocks, without holding the document.
void Repeat(const std::string& piece, long long count, std::FILE* out) {
  std::string block;
  for (int i = 0; i < 4096; ++i) block += piece;
  for (; count >= 4096; count -= 4096) std::fwrite(block.data(), 1, block.size(), out);
  for (; count > 0; --count) std::fwrite(piece.data(), 1, piece.size(), out);
}

// A short distinct attribute name for each number: letters in base 26.
std::string AttributeName(long long number) {
  std::string name = "a";
  do {
    name += static_cast<char>('a' + number % 26);
    number /= 26;
  } while (number > 0);
  return name;
}

bool WriteHostile(const char* shape, long long size, std::FILE* out) {
  if (std::strcmp(shape, "nested") == 0) {
    std::fputs(kAtomStart, out);
    Repeat("<a>", size, out);
  } else if (std::strcmp(shape, "json-empty-items") == 0) {
    std::fputs("{\"version\": \"https://jsonfeed.org/version/1.1\", \"items\": [", out);
    Repeat("{},", size - 1, out);
    std::fputs("{}]}\n", out);
  } else if (std::strcmp(shape, "attributes") == 0) {
    std::fputs(kAtomStart, out);
    std::fputs("<entry", out);
    std::string block;
    for (long long i = 0; i < size; ++i) {
      block += " " + AttributeName(i) + "=''";
      if (block.size() > 65536) {
        std::fwrite(block.data(), 1, block.size(), out);
        block.clear();
      }
    }
    std::fwrite(block.data(), 1, block.size(), out);
    std::fputs("><title>t</title><updated>2024-05-01T12:30:00Z</updated></entry>\n</feed>\n", out);
  } else if (std::strcmp(shape, "empty-entries") == 0) {
    std::fputs(kAtomStart, out);
    std::fputs(kDatedEntry, out);
    Repeat("<entry/>", size, out);
    std::fputs("</feed>\n", out);
  } else if (std::strcmp(shape, "small-dated") == 0) {
    std::fputs(kAtomStart, out);
    Repeat("<entry><updated>2024-05-01T12:30:00Z</updated></entry>", size, out);
    std::fputs("</feed>\n", out);
  } else if (std::strcmp(shape, "text-node") == 0) {
    std::fputs(kAtomStart, out);
    std::fputs("<entry><title>v1</title><updated>2024-05-01T12:30:00Z</updated><content>", out);
    Repeat("x", size, out);
    std::fputs("</content></entry>\n</feed>\n", out);
  } else if (std::strcmp(shape, "long-name") == 0) {
    std::fputs(kAtomStart, out);
    std::fputs("<entry><title>v1</title><updated>2024-05-01T12:30:00Z</updated><", out);
    Repeat("n", size, out);
    std::fputs("/></entry>\n</feed>\n", out);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using repowatch::GeneratedKind;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_feed SHAPE SIZE (see the source for the shapes)\n");
    return 2;
  }
  const long long size = std::strtoll(argv[2], nullptr, 10);
  GeneratedKind kind;
  if (std::strcmp(argv[1], "atom") == 0) {
    kind = GeneratedKind::kAtom;
  } else if (std::strcmp(argv[1], "rss") == 0) {
    kind = GeneratedKind::kRss;
  } else if (std::strcmp(argv[1], "json") == 0) {
    kind = GeneratedKind::kJson;
  } else if (WriteHostile(argv[1], size, stdout)) {
    return std::fflush(stdout) == 0 ? 0 : 1;
  } else {
    std::fprintf(stderr, "make_feed: unknown shape %s\n", argv[1]);
    return 2;
  }
  const std::string document = repowatch::GenerateFeed(kind, size);
  return std::fwrite(document.data(), 1, document.size(), stdout) == document.size() ? 0 : 1;
}
