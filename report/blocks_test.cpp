/*
 * Checks the text of report blocks and the loop that sends them to a console stream and a report
 * file. The loop tests write through real files in a fresh temporary directory and read them back,
 * so openReportFile and ReportFile take part as well. Symlinks to a device and a stream put into a
 * failed state stand in for a full disk and a dead console.
 */
#include "report/blocks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "testing/temp_dir.h"

namespace repowatch {
namespace {

// 10:30:00 UTC; the blocks show 18:30:00, because report times are printed eight hours ahead of
// UTC.
const int64_t k20240115T1030Utc = 1705314600;

TEST(BlockTest, ReleaseAndCommitFormats) {
  EXPECT_EQ(ReleaseBlock(Release{"v1.2.0", "line one\nline two", "https://x/r/v1.2.0",
                                 Instant{k20240115T1030Utc, 0}}),
            "发布版本：v1.2.0\n发布时间：2024-01-15 18:30:00\n发布说明：line one\nline two\n"
            "版本链接：https://x/r/v1.2.0\n\n");
  // Empty fields keep their labels and line breaks, and second 0 appears as 08:00:00 for the same
  // eight-hour shift.
  EXPECT_EQ(ReleaseBlock(Release{"", "", "", Instant{0, 0}}),
            "发布版本：\n发布时间：1970-01-01 08:00:00\n发布说明：\n版本链接：\n\n");
  // The title is appended, not used as a format, so "%s", quotes and outer spaces come through as
  // they are.
  EXPECT_EQ(CommitBlock(Commit{"  fix: keep %s and \"quotes\"  ", "https://x/c/1",
                               Instant{k20240115T1030Utc, 0}}),
            "提交说明：  fix: keep %s and \"quotes\"  \n提交时间：2024-01-15 "
            "18:30:00\n详细链接：https://x/c/1\n\n");
}

std::vector<Release> FiveReleases() {
  std::vector<Release> releases;
  for (int i = 0; i < 5; ++i)
    releases.push_back(Release{"v" + std::to_string(i), "", "", Instant{i, 0}});
  return releases;
}

TEST(WriteBlocksTest, WritesTheFirstCountRecordsToConsoleAndFile) {
  // A count above the number of records is capped by the list: {5, 2, 2} gives two blocks, and
  // 2147483647 gives five. Zero and -1 give none.
  struct Case {
    int32_t count;
    size_t records;
    size_t want_blocks;
  } cases[] = {{2, 5, 2}, {5, 2, 2}, {0, 5, 0}, {-1, 5, 0}, {2147483647, 5, 5}, {3, 0, 0}};
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  for (const Case& c : cases) {
    std::vector<Release> releases = FiveReleases();
    releases.resize(c.records);
    std::string want;
    for (size_t i = 0; i < c.want_blocks; ++i) want += ReleaseBlock(releases[i]);

    // The same name is opened for each case; opening empties the file, so blocks of the previous
    // case cannot leak into this comparison.
    Result<ReportFile> file = openReportFile(dir, "releases.atom");
    ASSERT_TRUE(file.has_value());
    std::ostringstream out;
    ASSERT_TRUE(writeReleaseBlocks(releases, c.count, *file, out).has_value());
    file->Close();
    EXPECT_EQ(out.str(), want) << c.count << " of " << c.records;
    EXPECT_EQ(ReadWholeFile(dir + "/releases.atom"), want) << c.count << " of " << c.records;
  }
}

TEST(WriteBlocksTest, FailedWriteStopsAfterPrintingTheFailedBlock) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  // /dev/full opens like a file but refuses each write with ENOSPC, so the failure arises in Write
  // and not in the open.
  ASSERT_EQ(::symlink("/dev/full", (dir + "/commits.atom").c_str()), 0);
  Result<ReportFile> file = openReportFile(dir, "commits.atom");
  ASSERT_TRUE(file.has_value());
  std::vector<Commit> commits = {Commit{"a", "A", Instant{1, 0}}, Commit{"b", "B", Instant{2, 0}}};
  std::ostringstream out;
  Result<void> written = writeCommitBlocks(commits, 2, *file, out);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "write " + dir + "/commits.atom: No space left on device");
  // The first block was printed before its write failed; the second was neither printed nor
  // written.
  EXPECT_EQ(out.str(), CommitBlock(commits[0]));
}

TEST(WriteBlocksTest, ConsoleFailureDoesNotStopTheFile) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  Result<ReportFile> file = openReportFile(dir, "commits.atom");
  ASSERT_TRUE(file.has_value());
  std::vector<Commit> commits = {Commit{"a", "A", Instant{1, 0}}, Commit{"b", "B", Instant{2, 0}}};
  std::ostringstream out;
  // With badbit set the first block is lost to the console, yet the file must still receive both.
  out.setstate(std::ios::badbit);
  ASSERT_TRUE(writeCommitBlocks(commits, 2, *file, out).has_value());
  file->Close();
  EXPECT_EQ(ReadWholeFile(dir + "/commits.atom"),
            CommitBlock(commits[0]) + CommitBlock(commits[1]));
}

}  // namespace
}  // namespace repowatch
