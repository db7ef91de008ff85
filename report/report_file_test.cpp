/*
 * Exercises report files against the real file system: how they are opened, which kinds of file
 * are refused, and how writes, moves and closing behave. Each test builds what it needs inside its
 * own temporary directory and compares full error messages, including the cleaned path. FIFOs, a
 * bound socket and symlinks to devices provide the unusual cases.
 */
#include "report/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <sstream>
#include <string>

#include "testing/temp_dir.h"

namespace repowatch {
namespace {

// Uses lstat, so a symlink counts as present even when its target is missing.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(OpenReportFileTest, CreatesWithUmaskAppliedAndEmptiesOldContent) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  const std::string path = dir + "/releases.atom";
  // Mask 027 clears group write and all bits for others: 0666 becomes 0640. The mask belongs to
  // the whole process, so it is put back before the first assertion that could leave the test
  // early.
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

  // Nothing is written this time; the open alone must have removed "block one".
  Result<ReportFile> reopened = openReportFile(dir, "releases.atom");
  ASSERT_TRUE(reopened.has_value());
  reopened->Close();
  EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(OpenReportFileTest, FailuresNameTheCleanedPath) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();

  // The doubled slash and the "." vanish from the message because the path is cleaned before it is
  // opened.
  Result<ReportFile> missing = openReportFile(dir + "//missing/./", "commits.atom");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message,
            "open " + dir + "/missing/commits.atom: No such file or directory");
  // O_CREAT makes the file but not its parent, so the missing directory must still be missing.
  EXPECT_FALSE(Exists(dir + "/missing"));

  ASSERT_EQ(::mkdir((dir + "/commits.atom").c_str(), 0755), 0);
  Result<ReportFile> directory = openReportFile(dir, "commits.atom");
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().message, "open " + dir + "/commits.atom: Is a directory");
}

// Binds a Unix socket at `path`; returns its descriptor, or -1.
int BindUnixSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, since the copy below includes the terminating zero
  // byte.
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whatever stands at the path, opening returns at once: a FIFO (with or without a reader)
// and a socket are refused by what they are; a character device is written like a file.
TEST(OpenReportFileTest, OnlyRegularFilesAndCharacterDevicesAreOpened) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  const std::string fifo = dir + "/fifo.atom";
  const std::string fifo_with_reader = dir + "/read-fifo.atom";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(fifo_with_reader.c_str(), 0644), 0);
  // Opened without blocking, because a plain read-only open of a FIFO waits for a writer. The
  // reader stays open to the end so that stray bytes would remain to be seen.
  const int reader = ::open(fifo_with_reader.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int socket = BindUnixSocket(dir + "/socket.atom");
  ASSERT_GE(socket, 0);
  ASSERT_EQ(::symlink("/dev/null", (dir + "/null.atom").c_str()), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), (dir + "/link-to-fifo.atom").c_str()), 0);

  // A null second member means that the open must succeed. The link to a FIFO is refused like the
  // FIFO itself, since open and fstat follow links. The socket gets the same message by another
  // route: its open fails with ENXIO and a stat then identifies it.
  const std::pair<const char*, const char*> cases[] = {
      {"fifo.atom", "not a regular file"},
      {"read-fifo.atom", "not a regular file"},
      {"link-to-fifo.atom", "not a regular file"},
      {"socket.atom", "not a regular file"},
      {"null.atom", nullptr},
  };
  for (const auto& [name, failure] : cases) {
    Result<ReportFile> file = openReportFile(dir, name);
    if (failure == nullptr) {
      ASSERT_TRUE(file.has_value()) << name << ": " << file.error().message;
      EXPECT_TRUE(file->Write(std::string(100000, 'x')).has_value()) << name;
    } else {
      ASSERT_FALSE(file.has_value()) << name;
      EXPECT_EQ(file.error().message, "open " + dir + "/" + name + ": " + failure);
    }
  }
  char byte;
  // End of file, 0, also needs every writing descriptor to be closed: one left open would make
  // this non-blocking read return -1 instead.
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // nothing reached the FIFO
  ::close(reader);
  ::close(socket);
}

TEST(ReportFileTest, WriteFailureNamesThePath) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& dir = temp.path();
  // Opening /dev/full succeeds, as it is a character device; the error appears at the first write.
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
  // The move leaves -1 behind, so destroying the source cannot close the descriptor that the new
  // owner uses.
  EXPECT_FALSE(file->is_open());
  ASSERT_TRUE(moved.Write("kept").has_value());
  moved.Close();
  // A closed file fails with the EBADF text before any system call is made, so the content stays
  // "kept".
  EXPECT_FALSE(moved.Write("after close").has_value());
  EXPECT_EQ(ReadWholeFile(dir + "/commits.atom"), "kept");
}

}  // namespace
}  // namespace repowatch
