// The whole tool behind main: command line, help, and the run.
#ifndef REPOWATCH_APP_TOOL_H_
#define REPOWATCH_APP_TOOL_H_

#include <ostream>
#include <string>
#include <vector>

#include "app/run.h"

namespace repowatch {

// Runs the tool on `arguments` (argument zero first) and returns the exit status: 2 after a
// parse error (message and usage listing on `err`), 0 after a help request (listing on `err`)
// and 0 after every run, failed passes included (output on `out`).
int RunTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const RecordSources& sources = {});

}  // namespace repowatch

#endif  // REPOWATCH_APP_TOOL_H_
