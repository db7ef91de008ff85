// The run sequence: the release pass, then the commit pass, with headings and failure lines.
#ifndef REPOWATCH_APP_RUN_H_
#define REPOWATCH_APP_RUN_H_

#include <ostream>
#include <string>
#include <string_view>

#include "app/options.h"
#include "report/fetch_feed.h"

namespace repowatch {

// Completes a repository link to a feed link. A link ending in "/releases.atom" or
// "/commits.atom" is kept; otherwise one trailing "/" is dropped and "/releases.atom" is
// appended when `releases_or_all`, else "/commits.atom" when `commits`, else it is kept.
std::string completeLink(std::string_view link, bool releases_or_all, bool commits);

// The commit feed link: `link` with its first "releases.atom" replaced by "commits.atom".
std::string CommitLink(std::string_view link);

// `link` as shown in the failure lines: a password in its user information is written as
// "***" (scheme://user:***@host...); any other link is shown as given.
std::string LinkForDisplay(std::string_view link);

// Runs the tool on parsed options, printing on `out` and fetching with `fetch`. An empty link
// prints the help text. Otherwise the mode defaults to -r, the link is completed, and the
// release and commit passes run in turn (GetReleases, GetCommits); the first failure prints its message and ends the run. Report files
// are closed before returning, the commit report file first.
void Run(Options options, const FetchFeedFunction& fetch, std::ostream& out);

}  // namespace repowatch

#endif  // REPOWATCH_APP_RUN_H_
