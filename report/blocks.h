// Report blocks: the text of one record, printed on the console and written to its file.
#ifndef REPOWATCH_REPORT_BLOCKS_H_
#define REPOWATCH_REPORT_BLOCKS_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "report/records.h"
#include "report/report_file.h"
#include "util/error.h"

namespace repowatch {

// "发布版本：<Tag>\n发布时间：<time>\n发布说明：<Content>\n版本链接：<URL>\n\n", fields unchanged.
std::string ReleaseBlock(const Release& release);

// "提交说明：<Title>\n提交时间：<time>\n详细链接：<URL>\n\n", fields unchanged.
std::string CommitBlock(const Commit& commit);

// For the first `count` releases (all of them if fewer; none if count <= 0): prints the block
// on `out`, ignoring print failures, then writes it whole to `file`. Stops at the first failed
// write and returns its error; the blocks before it stay written.
Result<void> writeReleaseBlocks(const std::vector<Release>& releases, int32_t count,
                                ReportFile& file, std::ostream& out);

// The same as writeReleaseBlocks for commit blocks.
Result<void> writeCommitBlocks(const std::vector<Commit>& commits, int32_t count, ReportFile& file,
                               std::ostream& out);

}  // namespace repowatch

#endif  // REPOWATCH_REPORT_BLOCKS_H_
