#include "app/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace repowatch {
namespace {

// In a child process, so that the test runner's own descriptors stay as they are.
TEST(KeepStandardDescriptorsOpenTest, LaterFilesDoNotTakeStandardOutput) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(1);
    ::close(2);
    KeepStandardDescriptorsOpen();
    if (::fcntl(1, F_GETFD) < 0 || ::fcntl(2, F_GETFD) < 0) ::_exit(10);
    const int file = ::open("/dev/null", O_RDONLY);
    ::_exit(file > 2 ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace repowatch
