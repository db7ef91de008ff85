// Reading the environment variables that configure a run.
#ifndef REPOWATCH_UTIL_ENVIRONMENT_H_
#define REPOWATCH_UTIL_ENVIRONMENT_H_

#include <cstdlib>

namespace repowatch {

// `text` itself, or nullptr when it is null or empty.
inline const char* NonEmpty(const char* text) {
  return text != nullptr && *text != '\0' ? text : nullptr;
}

// The value of environment variable `name`, or nullptr when it is unset or set to "" (both
// mean "not configured" to every variable but TZ).
inline const char* NonEmptyEnvironment(const char* name) { return NonEmpty(std::getenv(name)); }

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_ENVIRONMENT_H_
