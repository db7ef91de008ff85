// repowatch: prints the newest releases and commits of a GitHub repository as text blocks
// and writes them into report files.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/read_only_relocations.h"
#include "app/standard_descriptors.h"
#include "app/tool.h"
#include "feed/fetch/feed_client_limits.h"
#include "report/fetch_feed.h"

int main(int argc, char** argv) {
  repowatch::KeepStandardDescriptorsOpen();
  // A static router build has no loader to do this; the run goes on without it if it fails.
  if (auto relro = repowatch::ProtectRelocatedData(); !relro) {
    std::cerr << relro.error().message << "\n";
  }
  // A console that went away must not kill the run before its report files are written;
  // failed console writes are ignored instead.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv, argv + argc);
  const int status =
      repowatch::RunTool(arguments, std::cout, std::cerr,
                         repowatch::FetchWithNewReaders(repowatch::LimitsFromEnvironment()));
  std::cout.flush();
  std::cerr.flush();
  return status;
}
