#include "report/report_file.h"

#include <fcntl.h>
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

Result<ReportFile> openReportFile(std::string_view directory, std::string_view name) {
  std::string path = ReportFilePath(directory, name);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail("open " + path + ": " + std::strerror(errno));
  return ReportFile(fd, std::move(path));
}

}  // namespace repowatch
