#include "app/run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/help_text.h"
#include "report/blocks.h"
#include "report/records.h"
#include "testing/temp_dir.h"

namespace repowatch {
namespace {

TEST(CompleteLinkTest, Cases) {
  struct Case {
    const char* link;
    bool releases_or_all;
    bool commits;
    const char* want;
  } cases[] = {
      {"L", true, false, "L/releases.atom"},
      {"L/", true, false, "L/releases.atom"},
      {"L//", true, false, "L//releases.atom"},
      {"L", true, true, "L/releases.atom"},
      {"L", false, true, "L/commits.atom"},
      {"L/", false, true, "L/commits.atom"},
      {"L/releases.atom", true, true, "L/releases.atom"},
      {"L/releases.atom", false, true, "L/releases.atom"},
      {"L/commits.atom", true, false, "L/commits.atom"},
      {"Lxreleases.atom", true, false, "Lxreleases.atom/releases.atom"},
      {"L/Releases.atom", true, false, "L/Releases.atom/releases.atom"},
      {"/", true, false, "/releases.atom"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(completeLink(c.link, c.releases_or_all, c.commits), c.want) << c.link;
}

TEST(LinkForDisplayTest, HidesThePassword) {
  struct Case {
    const char* link;
    const char* want;
  } cases[] = {
      {"https://user:secret@github.com/o/r/releases.atom",
       "https://user:***@github.com/o/r/releases.atom"},
      {"https://user:p@ss:w@h/o", "https://user:***@h/o"},
      {"https://user:@h/o", "https://user:***@h/o"},
      {"https://user@h/o", "https://user@h/o"},
      {"https://h/o@x:y", "https://h/o@x:y"},
      {"https://h:8443/o", "https://h:8443/o"},
      {"host/owner/name", "host/owner/name"},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkForDisplay(c.link), c.want) << c.link;
}

TEST(CommitLinkTest, ReplacesTheFirstReleasesAtom) {
  EXPECT_EQ(CommitLink("L/releases.atom"), "L/commits.atom");
  EXPECT_EQ(CommitLink("https://h/releases.atom/x/releases.atom"),
            "https://h/commits.atom/x/releases.atom");
  EXPECT_EQ(CommitLink("L/xreleases.atom?a"), "L/xcommits.atom?a");
  EXPECT_EQ(CommitLink("L/commits.atom"), "L/commits.atom");
}

const int64_t k20240115T1030Utc = 1705314600;

// Feeds by link for the records operations; a missing link is a fetch failure. Every
// requested link is logged, so tests see which passes asked for what.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    options_.link = "https://github.com/o/r";
    options_.directory = dir_;
    releases_ = {Release{"v2", "two", "R2", Instant{k20240115T1030Utc, 0}},
                 Release{"v1", "", "R1", Instant{k20240115T1030Utc - 86400, 0}}};
    commits_ = {Commit{"fix", "C1", Instant{k20240115T1030Utc, 0}},
                Commit{"add", "C2", Instant{0, 0}}};
  }

  FetchFeedFunction Fetcher() {
    return [this](std::string_view link, size_t dated_limit) -> Result<std::vector<FeedEntry>> {
      requested_.emplace_back(link);
      auto feed = feeds_.find(std::string(link));
      if (feed == feeds_.end()) return Fail("Get \"" + std::string(link) + "\": no such host");
      std::vector<FeedEntry> entries = feed->second;
      KeepFirstDated(&entries, dated_limit);
      return entries;
    };
  }

  void ServeReleases(const std::string& link) {
    std::vector<FeedEntry>& entries = feeds_[link];
    for (const Release& r : releases_)
      entries.push_back(FeedEntry{r.tag, r.content, r.url, r.date});
    entries.insert(entries.begin() + 1, FeedEntry{"undated", "", "", std::nullopt});
  }
  void ServeCommits(const std::string& link) {
    for (const Commit& c : commits_)
      feeds_[link].push_back(FeedEntry{c.title, "ignored", c.url, c.date});
  }

  // Runs and checks that every report file the run opened is closed again.
  std::string RunAndCapture() {
    const int descriptors_before = OpenDescriptorCount();
    std::ostringstream out;
    repowatch::Run(options_, Fetcher(), out);
    EXPECT_EQ(OpenDescriptorCount(), descriptors_before);
    return out.str();
  }

  static int OpenDescriptorCount() {
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      ++count;
    }
    return count;
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }
  bool Exists(const char* name) const {
    struct stat st;
    return ::lstat(Path(name).c_str(), &st) == 0;
  }
  void WriteOld(const char* name) { std::ofstream(Path(name)) << "old"; }

  std::string ReleaseBlocks(size_t n) const {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += ReleaseBlock(releases_[i]);
    return text;
  }
  std::string CommitBlocks(size_t n) const {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += CommitBlock(commits_[i]);
    return text;
  }

  TempDir temp_;
  std::string dir_;
  Options options_;
  std::map<std::string, std::vector<FeedEntry>> feeds_;
  std::vector<std::string> requested_;
  std::vector<Release> releases_;
  std::vector<Commit> commits_;
};

const char kReleaseHeading[] = "=== 发布版本信息 ===\n";
const char kCommitHeading[] = "=== 提交记录信息 ===\n";

TEST_F(RunTest, EmptyLinkPrintsHelpAndFetchesNothing) {
  options_.link = "";
  options_.all = true;
  std::ostringstream help;
  printHelp(help);
  EXPECT_EQ(RunAndCapture(), help.str());
  EXPECT_TRUE(requested_.empty());
  EXPECT_FALSE(Exists("releases.atom"));
}

TEST_F(RunTest, NoModeSwitchRunsOnlyTheReleasePass) {
  ServeReleases("https://github.com/o/r/releases.atom");
  options_.count = 5;
  EXPECT_EQ(RunAndCapture(), kReleaseHeading + ReleaseBlocks(2));
  EXPECT_EQ(requested_, std::vector<std::string>{"https://github.com/o/r/releases.atom"});
  EXPECT_EQ(ReadWholeFile(Path("releases.atom")), ReleaseBlocks(2));
  EXPECT_FALSE(Exists("commits.atom"));
}

TEST_F(RunTest, AllRunsBothPassesInOrder) {
  options_.link = "https://github.com/o/r/releases.atom";
  options_.all = true;
  options_.count = 1;
  ServeReleases("https://github.com/o/r/releases.atom");
  ServeCommits("https://github.com/o/r/commits.atom");
  EXPECT_EQ(RunAndCapture(), kReleaseHeading + ReleaseBlocks(1) + kCommitHeading + CommitBlocks(1));
  EXPECT_EQ(requested_, (std::vector<std::string>{"https://github.com/o/r/releases.atom",
                                                  "https://github.com/o/r/commits.atom"}));
  EXPECT_EQ(ReadWholeFile(Path("releases.atom")), ReleaseBlocks(1));
  EXPECT_EQ(ReadWholeFile(Path("commits.atom")), CommitBlocks(1));
}

TEST_F(RunTest, CommitSwitchAloneLeavesTheReleaseFileUntouched) {
  options_.link = "https://github.com/o/r/";
  options_.commits = true;
  options_.count = 2;
  ServeCommits("https://github.com/o/r/commits.atom");
  WriteOld("releases.atom");
  EXPECT_EQ(RunAndCapture(), kCommitHeading + CommitBlocks(2));
  EXPECT_EQ(requested_, std::vector<std::string>{"https://github.com/o/r/commits.atom"});
  EXPECT_EQ(ReadWholeFile(Path("releases.atom")), "old");
  EXPECT_EQ(ReadWholeFile(Path("commits.atom")), CommitBlocks(2));
}

TEST_F(RunTest, ReleaseFeedFailureEndsTheRunBeforeAnyFile) {
  options_.all = true;
  ServeCommits("https://github.com/o/r/commits.atom");
  WriteOld("releases.atom");
  WriteOld("commits.atom");
  const std::string error = "Get \"https://github.com/o/r/releases.atom\": no such host";
  EXPECT_EQ(RunAndCapture(),
            error + "\n解析发布版本时出错: https://github.com/o/r/releases.atom " + error + "\n");
  EXPECT_EQ(requested_, std::vector<std::string>{"https://github.com/o/r/releases.atom"});
  EXPECT_EQ(ReadWholeFile(Path("releases.atom")), "old");
  EXPECT_EQ(ReadWholeFile(Path("commits.atom")), "old");
}

TEST_F(RunTest, CommitFeedFailureNamesTheReleaseLinkAndKeepsTheReleaseFile) {
  options_.all = true;
  ServeReleases("https://github.com/o/r/releases.atom");
  WriteOld("commits.atom");
  const std::string error = "Get \"https://github.com/o/r/commits.atom\": no such host";
  EXPECT_EQ(RunAndCapture(), kReleaseHeading + ReleaseBlocks(1) + error +
                                 "\n解析提交记录时出错: https://github.com/o/r/releases.atom " +
                                 error + "\n");
  EXPECT_EQ(ReadWholeFile(Path("releases.atom")), ReleaseBlocks(1));
  EXPECT_EQ(ReadWholeFile(Path("commits.atom")), "old");
}

TEST_F(RunTest, MissingDirectoryFailsTheReleaseFileAndCreatesNothing) {
  options_.all = true;
  options_.directory = dir_ + "/missing/";
  ServeReleases("https://github.com/o/r/releases.atom");
  ServeCommits("https://github.com/o/r/commits.atom");
  EXPECT_EQ(RunAndCapture(), std::string(kReleaseHeading) + "创建或清空发布版本文件时出错: open " +
                                 dir_ + "/missing/releases.atom: No such file or directory\n");
  EXPECT_EQ(requested_.size(), 1u);
  EXPECT_FALSE(Exists("missing"));
}

TEST_F(RunTest, CommitFileFailureLeavesTheWrittenReleaseFile) {
  options_.all = true;
  ServeReleases("https://github.com/o/r/releases.atom");
  ServeCommits("https://github.com/o/r/commits.atom");
  ASSERT_EQ(::mkdir(Path("commits.atom").c_str(), 0755), 0);
  EXPECT_EQ(RunAndCapture(), kReleaseHeading + ReleaseBlocks(1) + kCommitHeading +
                                 "创建或清空提交记录文件时出错: open " + Path("commits.atom") +
                                 ": Is a directory\n");
  EXPECT_EQ(ReadWholeFile(Path("releases.atom")), ReleaseBlocks(1));
}

TEST_F(RunTest, ReleaseWriteFailureStopsBeforeTheCommitPass) {
  options_.all = true;
  options_.count = 2;
  ServeReleases("https://github.com/o/r/releases.atom");
  ServeCommits("https://github.com/o/r/commits.atom");
  ASSERT_EQ(::symlink("/dev/full", Path("releases.atom").c_str()), 0);
  EXPECT_EQ(RunAndCapture(), kReleaseHeading + ReleaseBlocks(1) + "写入发布版本文件时出错: write " +
                                 Path("releases.atom") + ": No space left on device\n");
  EXPECT_EQ(requested_.size(), 1u);
  EXPECT_FALSE(Exists("commits.atom"));
}

TEST_F(RunTest, CommitWriteFailureIsReportedAfterTheFailedBlock) {
  options_.all = true;
  options_.count = 2;
  ServeReleases("https://github.com/o/r/releases.atom");
  ServeCommits("https://github.com/o/r/commits.atom");
  ASSERT_EQ(::symlink("/dev/full", Path("commits.atom").c_str()), 0);
  EXPECT_EQ(RunAndCapture(), kReleaseHeading + ReleaseBlocks(2) + kCommitHeading + CommitBlocks(1) +
                                 "写入提交记录文件时出错: write " + Path("commits.atom") +
                                 ": No space left on device\n");
  EXPECT_EQ(ReadWholeFile(Path("releases.atom")), ReleaseBlocks(2));
}

TEST_F(RunTest, ZeroCountPrintsHeadingsAndEmptiesTheFiles) {
  options_.all = true;
  options_.count = 0;
  ServeReleases("https://github.com/o/r/releases.atom");
  ServeCommits("https://github.com/o/r/commits.atom");
  WriteOld("releases.atom");
  WriteOld("commits.atom");
  EXPECT_EQ(RunAndCapture(), std::string(kReleaseHeading) + kCommitHeading);
  EXPECT_EQ(ReadWholeFile(Path("releases.atom")), "");
  EXPECT_EQ(ReadWholeFile(Path("commits.atom")), "");
}

TEST_F(RunTest, ReleaseSwitchOnACommitFeedWritesReleaseBlocks) {
  options_.link = "https://github.com/o/r/commits.atom";
  ServeReleases("https://github.com/o/r/commits.atom");
  EXPECT_EQ(RunAndCapture(), kReleaseHeading + ReleaseBlocks(1));
  EXPECT_EQ(requested_, std::vector<std::string>{"https://github.com/o/r/commits.atom"});
  EXPECT_FALSE(Exists("commits.atom"));
}

}  // namespace
}  // namespace repowatch
