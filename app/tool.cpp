/*
 * Strips the program name from the arguments, parses the rest, and starts a run only when parsing
 * asked for neither help nor an error exit.
 */
#include "app/tool.h"

#include <span>

#include "app/options.h"
#include "app/run.h"

namespace repowatch {

int RunTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const FetchFeedFunction& fetch) {
  const std::string program_name = arguments.empty() ? std::string() : arguments[0];
  std::span<const std::string> options_text(arguments);
  // Taking subspan(1) of an empty span is undefined, so an empty vector goes to the parser as it
  // is.
  if (!options_text.empty()) options_text = options_text.subspan(1);

  ParsedCommandLine parsed = ParseCommandLine(options_text);
  if (parsed.status == ParseStatus::kHelpRequested) {
    err << UsageListing(program_name);
    return 0;
  }
  if (parsed.status == ParseStatus::kFailed) {
    err << parsed.error << "\n" << UsageListing(program_name);
    return 2;
  }
  Run(std::move(parsed.options), fetch, out);
  return 0;
}

}  // namespace repowatch
