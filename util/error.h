// The error value every operation returns: one message text, shown to the user unchanged.
#ifndef REPOWATCH_UTIL_ERROR_H_
#define REPOWATCH_UTIL_ERROR_H_

#include <expected>
#include <string>
#include <utility>

namespace repowatch {

struct Error {
  std::string message;
};

template <typename T>
using Result = std::expected<T, Error>;

// Makes a failed Result from a message: `return Fail("http: no Host in request URL");`.
inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

}  // namespace repowatch

// Returns the error of a failed Result (of any value type) from the enclosing function, whose
// own result type must be a Result.
#define RW_RETURN_IF_ERROR(expr)                          \
  do {                                                    \
    if (auto rw_status_ = (expr); !rw_status_) {          \
      return std::unexpected(std::move(rw_status_.error())); \
    }                                                     \
  } while (0)

#endif  // REPOWATCH_UTIL_ERROR_H_
