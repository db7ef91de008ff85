// The document excerpts that close every JSON Feed failure message.
#ifndef REPOWATCH_FEED_JSON_JSON_FAILURE_TAIL_H_
#define REPOWATCH_FEED_JSON_JSON_FAILURE_TAIL_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace repowatch {

// The document excerpts that close every failure message: ", error found in #N byte of
// ...|NEAR|..., bigger context ...|WIDE|...", NEAR being up to 10 bytes on each side of
// `position` and N the count of those before it, WIDE up to 50 bytes on each side.
std::string JsonFailureTail(std::string_view bytes, size_t position);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_JSON_JSON_FAILURE_TAIL_H_
