#include "report/report_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "report/temp_dir_for_test.h"

namespace repowatch {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(OpenReportFileTest, CreatesWithUmaskAppliedAndEmptiesOldContent) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  const std::string path = dir + "/releases.atom";
  const mode_t old_mask = ::umask(027);
  Result<ReportFile> created = openReportFile(dir + "/", "releases.atom");
  ::umask(old_mask);
  ASSERT_TRUE(created.has_value()) << created.error().message;
  EXPECT_EQ(created->path(), path);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(created->Write("block one\n").has_value());
  created->Close();
  EXPECT_EQ(ReadWholeFile(path), "block one\n");

  Result<ReportFile> reopened = openReportFile(dir, "releases.atom");
  ASSERT_TRUE(reopened.has_value());
  reopened->Close();
  EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(OpenReportFileTest, FailuresNameTheCleanedPath) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();

  Result<ReportFile> missing = openReportFile(dir + "//missing/./", "commits.atom");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "open " + dir + "/missing/commits.atom: No such file or directory");
  EXPECT_FALSE(Exists(dir + "/missing"));

  ASSERT_EQ(::mkdir((dir + "/commits.atom").c_str(), 0755), 0);
  Result<ReportFile> directory = openReportFile(dir, "commits.atom");
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().message, "open " + dir + "/commits.atom: Is a directory");
}

TEST(ReportFileTest, WriteFailureNamesThePath) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  ASSERT_EQ(::symlink("/dev/full", (dir + "/releases.atom").c_str()), 0);
  Result<ReportFile> file = openReportFile(dir, "releases.atom");
  ASSERT_TRUE(file.has_value()) << file.error().message;
  Result<void> written = file->Write("x");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "write " + dir + "/releases.atom: No space left on device");
}

TEST(ReportFileTest, MovedFileKeepsItsDescriptor) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  Result<ReportFile> file = openReportFile(dir, "commits.atom");
  ASSERT_TRUE(file.has_value());
  ReportFile moved = std::move(*file);
  EXPECT_FALSE(file->is_open());
  ASSERT_TRUE(moved.Write("kept").has_value());
  moved.Close();
  EXPECT_FALSE(moved.Write("after close").has_value());
  EXPECT_EQ(ReadWholeFile(dir + "/commits.atom"), "kept");
}

}  // namespace
}  // namespace repowatch
