// The tool's own help text, printed when no link is given.
#ifndef REPOWATCH_APP_HELP_TEXT_H_
#define REPOWATCH_APP_HELP_TEXT_H_

#include <ostream>

namespace repowatch {

// Writes the seven lines of the help text to `out`.
void printHelp(std::ostream& out);

}  // namespace repowatch

#endif  // REPOWATCH_APP_HELP_TEXT_H_
