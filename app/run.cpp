#include "app/run.h"

#include <optional>

#include "app/help_text.h"
#include "report/blocks.h"
#include "report/records.h"
#include "report/report_file.h"

namespace repowatch {

namespace {

constexpr std::string_view kReleaseFeedName = "releases.atom";
constexpr std::string_view kCommitFeedName = "commits.atom";

// The report files of one run. Whatever path the run leaves by, the commit report file is
// closed before the release report file.
struct OpenReportFiles {
  std::optional<ReportFile> release;
  std::optional<ReportFile> commit;

  OpenReportFiles() = default;
  OpenReportFiles(const OpenReportFiles&) = delete;
  OpenReportFiles& operator=(const OpenReportFiles&) = delete;
  ~OpenReportFiles() {
    if (commit) commit->Close();
    if (release) release->Close();
  }
};

// Returns false after printing the failure message, when the run must end.
bool RunReleasePass(const std::string& link, const Options& options, const FetchFeedFunction& fetch,
                    OpenReportFiles* files, std::ostream& out) {
  Result<std::vector<Release>> releases = GetReleases(link, options.count, out, fetch);
  if (!releases) {
    out << "解析发布版本时出错: " << LinkForDisplay(link) << " " << releases.error().message
        << "\n";
    return false;
  }
  out << "=== 发布版本信息 ===\n";
  Result<ReportFile> file = openReportFile(options.directory, kReleaseFeedName);
  if (!file) {
    out << "创建或清空发布版本文件时出错: " << file.error().message << "\n";
    return false;
  }
  files->release = std::move(*file);
  Result<void> written = writeReleaseBlocks(*releases, options.count, *files->release, out);
  if (!written) {
    out << "写入发布版本文件时出错: " << written.error().message << "\n";
    return false;
  }
  return true;
}

void RunCommitPass(const std::string& link, const Options& options, const FetchFeedFunction& fetch,
                   OpenReportFiles* files, std::ostream& out) {
  Result<std::vector<Commit>> commits = GetCommits(CommitLink(link), options.count, out, fetch);
  if (!commits) {
    out << "解析提交记录时出错: " << LinkForDisplay(link) << " " << commits.error().message << "\n";
    return;
  }
  out << "=== 提交记录信息 ===\n";
  Result<ReportFile> file = openReportFile(options.directory, kCommitFeedName);
  if (!file) {
    out << "创建或清空提交记录文件时出错: " << file.error().message << "\n";
    return;
  }
  files->commit = std::move(*file);
  Result<void> written = writeCommitBlocks(*commits, options.count, *files->commit, out);
  if (!written) out << "写入提交记录文件时出错: " << written.error().message << "\n";
}

}  // namespace

std::string completeLink(std::string_view link, bool releases_or_all, bool commits) {
  if (link.ends_with("/releases.atom") || link.ends_with("/commits.atom")) return std::string(link);
  std::string_view suffix;
  if (releases_or_all) {
    suffix = "/releases.atom";
  } else if (commits) {
    suffix = "/commits.atom";
  } else {
    return std::string(link);
  }
  if (link.ends_with('/')) link.remove_suffix(1);
  std::string completed(link);
  completed.append(suffix);
  return completed;
}

std::string LinkForDisplay(std::string_view link) {
  const size_t scheme_end = link.find("://");
  if (scheme_end == std::string_view::npos) return std::string(link);
  const size_t authority_start = scheme_end + 3;
  size_t authority_end = link.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = link.size();
  const std::string_view authority = link.substr(authority_start, authority_end - authority_start);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(link);
  const size_t colon = authority.find(':');
  if (colon == std::string_view::npos || colon > at) return std::string(link);
  std::string shown(link.substr(0, authority_start + colon + 1));
  shown += "***";
  shown += link.substr(authority_start + at);
  return shown;
}

std::string CommitLink(std::string_view link) {
  std::string commit_link(link);
  const size_t at = commit_link.find(kReleaseFeedName);
  if (at != std::string::npos) commit_link.replace(at, kReleaseFeedName.size(), kCommitFeedName);
  return commit_link;
}

void Run(Options options, const FetchFeedFunction& fetch, std::ostream& out) {
  if (options.link.empty()) {
    printHelp(out);
    return;
  }
  if (!options.releases && !options.commits && !options.all) options.releases = true;
  const bool release_pass = options.releases || options.all;
  const bool commit_pass = options.commits || options.all;
  const std::string link = completeLink(options.link, release_pass, options.commits);

  OpenReportFiles files;
  if (release_pass && !RunReleasePass(link, options, fetch, &files, out)) return;
  if (commit_pass) RunCommitPass(link, options, fetch, &files, out);
}

}  // namespace repowatch
