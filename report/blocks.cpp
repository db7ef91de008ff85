#include "report/blocks.h"

#include "report/time_text.h"

namespace repowatch {

namespace {

// Prints and writes the blocks of the first `count` records (none for count <= 0), each block
// on `out` first, print failures ignored, then whole to `file`; stops at the first failed write.
template <typename Record>
Result<void> WriteBlocks(const std::vector<Record>& records, int32_t count,
                         std::string (*block_of)(const Record&), ReportFile& file,
                         std::ostream& out) {
  if (count <= 0) return {};
  const uint64_t wanted = static_cast<uint64_t>(count);
  for (size_t i = 0; i < records.size() && i < wanted; ++i) {
    const std::string block = block_of(records[i]);
    out << block;
    out.clear();  // a failure to print is ignored, and must not silence later prints
    RW_RETURN_IF_ERROR(file.Write(block));
  }
  return {};
}

}  // namespace

std::string ReleaseBlock(const Release& release) {
  std::string block;
  block.reserve(release.tag.size() + release.content.size() + release.url.size() + 96);
  block += "发布版本：";
  block += release.tag;
  block += "\n发布时间：";
  block += FormatReportTime(release.date);
  block += "\n发布说明：";
  block += release.content;
  block += "\n版本链接：";
  block += release.url;
  block += "\n\n";
  return block;
}

std::string CommitBlock(const Commit& commit) {
  std::string block;
  block.reserve(commit.title.size() + commit.url.size() + 80);
  block += "提交说明：";
  block += commit.title;
  block += "\n提交时间：";
  block += FormatReportTime(commit.date);
  block += "\n详细链接：";
  block += commit.url;
  block += "\n\n";
  return block;
}

Result<void> writeReleaseBlocks(const std::vector<Release>& releases, int32_t count,
                                ReportFile& file, std::ostream& out) {
  return WriteBlocks(releases, count, ReleaseBlock, file, out);
}

Result<void> writeCommitBlocks(const std::vector<Commit>& commits, int32_t count, ReportFile& file,
                               std::ostream& out) {
  return WriteBlocks(commits, count, CommitBlock, file, out);
}

}  // namespace repowatch
