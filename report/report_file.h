// Report files: created or emptied by a pass, written block by block, closed by the run.
#ifndef REPOWATCH_REPORT_REPORT_FILE_H_
#define REPOWATCH_REPORT_REPORT_FILE_H_

#include <string>
#include <string_view>

#include "util/error.h"

namespace repowatch {

// An open report file. Move-only; the file is closed by Close() or, at the latest, when the
// object is destroyed. A failure to close is ignored.
class ReportFile {
 public:
  ReportFile(int fd, std::string path);
  ReportFile(ReportFile&& other) noexcept;
  ReportFile& operator=(ReportFile&& other) noexcept;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();

  // Writes all of `data`, continuing after short and interrupted writes. Fails with
  // "write <path>: <system description>" at the first failed write.
  Result<void> Write(std::string_view data);

  // Closes the file; later calls do nothing.
  void Close();

  bool is_open() const { return fd_ >= 0; }
  // The cleaned path the file was opened by.
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// The path of report file `name` in `directory`: `name` alone when the directory is empty,
// else directory + "/" + name, lexically cleaned.
std::string ReportFilePath(std::string_view directory, std::string_view name);

// Opens ReportFilePath(directory, name) for reading and writing, creating it (mode 0666
// reduced by the umask) or emptying it. Never creates a directory and never waits: a path
// naming anything but a regular file or a character device (a FIFO, a socket, a block
// device) fails at once with "open <path>: not a regular file". Other failures read
// "open <path>: <system description>" (a directory: "Is a directory").
Result<ReportFile> openReportFile(std::string_view directory, std::string_view name);

}  // namespace repowatch

#endif  // REPOWATCH_REPORT_REPORT_FILE_H_
