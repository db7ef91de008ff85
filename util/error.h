// The error value every operation returns: one message text, shown to the user unchanged.
//
// How errors travel:
// - An operation that can fail returns Result<T> (Result<void> when it gives nothing else),
//   at every module boundary; no exception crosses one.
// - Where an error only passes on, RW_RETURN_IF_ERROR(expr) or
//   RW_ASSIGN_OR_RETURN(lhs, expr) says so; a caller that adds to the message (a prefix
//   such as "Get \"<url>\": ") writes `return Fail(prefix + result.error().message)`.
// - Inside the hot loops of a tokenizer, a step returns a bool (or a small enum) and names
//   the problem through an out parameter or the tokenizer's own state, as
//   JsonStreamTokenizer's reads do; the reader built on it turns that into a Result once, at
//   its edge.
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
#define RW_RETURN_IF_ERROR(expr)                             \
  do {                                                       \
    if (auto rw_status_ = (expr); !rw_status_) {             \
      return std::unexpected(std::move(rw_status_.error())); \
    }                                                        \
  } while (0)

// Evaluates `expr`, a Result; on failure returns its error from the enclosing function (whose
// result type must be a Result), else moves its value into `lhs`, which may declare a
// variable: `RW_ASSIGN_OR_RETURN(std::string host, ParseHost(text));`.
#define RW_ASSIGN_OR_RETURN(lhs, expr) \
  RW_ASSIGN_OR_RETURN_IMPL_(RW_ERROR_CONCAT_(rw_result_, __LINE__), lhs, expr)
#define RW_ASSIGN_OR_RETURN_IMPL_(result, lhs, expr)   \
  auto result = (expr);                                \
  if (!result) {                                       \
    return std::unexpected(std::move(result.error())); \
  }                                                    \
  lhs = std::move(*result)
#define RW_ERROR_CONCAT_(a, b) RW_ERROR_CONCAT_INNER_(a, b)
#define RW_ERROR_CONCAT_INNER_(a, b) a##b

// Marks a function that only builds a failure, called from a hot loop: kept out of line and,
// where that is safe, laid out as rarely run. Not in AddressSanitizer builds: GCC 12 leaves
// the release of a cold function's fake stack frame out of its epilogue, so with
// detect_stack_use_after_return every such call leaks a frame and each later frame of that
// size is found more slowly (a test run ten times slower).
#if defined(__SANITIZE_ADDRESS__)
#define RW_FAILURE_PATH [[gnu::noinline]]
#else
#define RW_FAILURE_PATH [[gnu::cold, gnu::noinline]]
#endif

#endif  // REPOWATCH_UTIL_ERROR_H_
