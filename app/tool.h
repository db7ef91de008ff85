// The whole tool behind main: command line, help, and the run.
#ifndef REPOWATCH_APP_TOOL_H_
#define REPOWATCH_APP_TOOL_H_

#include <ostream>
#include <string>
#include <vector>

#include "report/fetch_feed.h"

namespace repowatch {

// Runs the tool on `arguments` (argument zero first) and returns the exit status: 2 after a
// parse error (message and usage listing on `err`), 0 after a help request (listing on `err`)
// and 0 after every run, failed passes included (output on `out`; feeds fetched with `fetch`).
int RunTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const FetchFeedFunction& fetch);

}  // namespace repowatch

#endif  // REPOWATCH_APP_TOOL_H_
