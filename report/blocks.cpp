#include "report/blocks.h"

#include "report/time_text.h"

namespace repowatch {

namespace {

// Number of leading records a pass writes: min(count, size), and none for count <= 0.
size_t BlocksToWrite(int32_t count, size_t size) {
  if (count <= 0) return 0;
  const uint64_t wanted = static_cast<uint64_t>(count);
  return wanted < size ? static_cast<size_t>(wanted) : size;
}

Result<void> PrintAndWrite(const std::string& block, ReportFile& file, std::ostream& out) {
  out << block;
  out.clear();  // a failure to print is ignored, and must not silence later prints
  return file.Write(block);
}

}  // namespace

std::string ReleaseBlock(const Release& release) {
  std::string block;
  block.reserve(release.Tag.size() + release.Content.size() + release.URL.size() + 96);
  block += "发布版本：";
  block += release.Tag;
  block += "\n发布时间：";
  block += FormatReportTime(release.Date);
  block += "\n发布说明：";
  block += release.Content;
  block += "\n版本链接：";
  block += release.URL;
  block += "\n\n";
  return block;
}

std::string CommitBlock(const Commit& commit) {
  std::string block;
  block.reserve(commit.Title.size() + commit.URL.size() + 80);
  block += "提交说明：";
  block += commit.Title;
  block += "\n提交时间：";
  block += FormatReportTime(commit.Date);
  block += "\n详细链接：";
  block += commit.URL;
  block += "\n\n";
  return block;
}

Result<void> writeReleaseBlocks(const std::vector<Release>& releases, int32_t count, ReportFile& file,
                                std::ostream& out) {
  const size_t n = BlocksToWrite(count, releases.size());
  for (size_t i = 0; i < n; ++i) {
    Result<void> written = PrintAndWrite(ReleaseBlock(releases[i]), file, out);
    if (!written) return written;
  }
  return {};
}

Result<void> writeCommitBlocks(const std::vector<Commit>& commits, int32_t count, ReportFile& file,
                               std::ostream& out) {
  const size_t n = BlocksToWrite(count, commits.size());
  for (size_t i = 0; i < n; ++i) {
    Result<void> written = PrintAndWrite(CommitBlock(commits[i]), file, out);
    if (!written) return written;
  }
  return {};
}

}  // namespace repowatch
