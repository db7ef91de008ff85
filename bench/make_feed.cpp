// Writes a generated GitHub-shaped feed document to standard output, for bench/e2e.sh.
// Usage: make_feed atom|rss|json BYTES
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/feed_generator.h"

int main(int argc, char** argv) {
  using repowatch::GeneratedKind;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_feed atom|rss|json BYTES\n");
    return 2;
  }
  GeneratedKind kind;
  if (std::strcmp(argv[1], "atom") == 0) {
    kind = GeneratedKind::kAtom;
  } else if (std::strcmp(argv[1], "rss") == 0) {
    kind = GeneratedKind::kRss;
  } else if (std::strcmp(argv[1], "json") == 0) {
    kind = GeneratedKind::kJson;
  } else {
    std::fprintf(stderr, "make_feed: unknown kind %s\n", argv[1]);
    return 2;
  }
  const std::string document = repowatch::GenerateFeed(kind, std::strtoll(argv[2], nullptr, 10));
  return std::fwrite(document.data(), 1, document.size(), stdout) == document.size() ? 0 : 1;
}
