// The command line: six options, their syntax, and the usage listing.
#ifndef REPOWATCH_APP_OPTIONS_H_
#define REPOWATCH_APP_OPTIONS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace repowatch {

struct Options {
  std::string link;       // -u: repository page or feed link
  bool releases = false;  // -r: release pass
  bool commits = false;   // -c: commit pass
  bool all = false;       // -all: both passes
  int32_t count = 1;      // -n: records written per pass
  std::string directory;  // -o: directory of the report files, empty for the current one
};

enum class ParseStatus {
  kParsed,         // options holds the values
  kHelpRequested,  // -h or -help was given
  kFailed,         // error holds the message
};

struct ParsedCommandLine {
  ParseStatus status = ParseStatus::kParsed;
  Options options;
  std::string error;
};

// Parses the arguments after argument zero. Parsing stops at the first argument that is not
// an option ("-" alone, or one not starting with "-") and after "--"; the rest is ignored.
// Options take one or two dashes; text and integer options take "=value" or the next
// argument; switches take only "=value". The last occurrence of an option wins.
ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments);

// The usage listing, headed "Usage of <program_name>:", one entry per option in byte order of
// the names, each with its usage text and its default when that is not the zero value.
std::string UsageListing(std::string_view program_name);

}  // namespace repowatch

#endif  // REPOWATCH_APP_OPTIONS_H_
