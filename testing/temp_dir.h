// A fresh temporary directory removed with everything in it, and file reading.
#ifndef REPOWATCH_TESTING_TEMP_DIR_H_
#define REPOWATCH_TESTING_TEMP_DIR_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace repowatch {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/repowatch_test.XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made ? made : "";
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Empty when the directory could not be made.
  const std::string& path() const { return path_; }

  // The path of the file `name` in the directory.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  // Writes `data` to the file `name` in the directory and returns its path.
  std::string Write(const std::string& name, std::string_view data) const {
    const std::string file = Path(name);
    std::ofstream(file, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    return file;
  }

 private:
  std::string path_;
};

// The whole content of a file, or "" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_TEMP_DIR_H_
