#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "report/clean_path.h"

namespace repowatch {

ReportFile::ReportFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

ReportFile::ReportFile(ReportFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

ReportFile& ReportFile::operator=(ReportFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

ReportFile::~ReportFile() { Close(); }

void ReportFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);  // after close, the descriptor is gone even on EINTR; nothing to retry
  fd_ = -1;
}

Result<void> ReportFile::Write(std::string_view data) {
  if (fd_ < 0) return Fail("write " + path_ + ": " + std::strerror(EBADF));
  while (!data.empty()) {
    const ssize_t written = ::write(fd_, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail("write " + path_ + ": " + std::strerror(errno));
    }
    if (written == 0) return Fail("write " + path_ + ": " + std::strerror(EIO));
    data.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

std::string ReportFilePath(std::string_view directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string joined(directory);
  joined.push_back('/');
  joined.append(name);
  return CleanPath(joined);
}

namespace {

constexpr char kNotARegularFile[] = "not a regular file";

// What a report file may be: a regular file, or a character device such as /dev/null.
bool IsWritableKind(mode_t mode) { return S_ISREG(mode) || S_ISCHR(mode); }

}  // namespace

Result<ReportFile> openReportFile(std::string_view directory, std::string_view name) {
  std::string path = ReportFilePath(directory, name);
  // Opened without waiting (a FIFO or a device would otherwise hold the open), then checked
  // for what it is before anything is written to it. A terminal named as the report never
  // becomes the run's controlling terminal.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int open_errno = errno;
    // A socket cannot be opened at all; say what it is rather than "No such device".
    struct stat st;
    if (open_errno == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      return Fail("open " + path + ": " + kNotARegularFile);
    }
    return Fail("open " + path + ": " + std::strerror(open_errno));
  }
  ReportFile file(fd, std::move(path));
  struct stat st;
  if (::fstat(fd, &st) != 0) return Fail("open " + file.path() + ": " + std::strerror(errno));
  if (!IsWritableKind(st.st_mode)) return Fail("open " + file.path() + ": " + kNotARegularFile);
  // Writes wait as usual: a device that is slow to take a block is written in full.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Fail("open " + file.path() + ": " + std::strerror(errno));
  }
  return file;
}

}  // namespace repowatch
