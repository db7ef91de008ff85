/*
 * Clamps the position to the document, then cuts a narrow and a wide window around it, each
 * shortened at the document's ends.
 */
#include "feed/json/json_failure_tail.h"

#include <charconv>
#include <cstdint>

namespace repowatch {

namespace {

std::string DecimalText(uint64_t value) {
  // The largest uint64_t has 20 digits, so the conversion always fits.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

}  // namespace

std::string JsonFailureTail(std::string_view bytes, size_t position) {
  if (position > bytes.size()) position = bytes.size();
  auto excerpt = [&](size_t reach) {
    // Compared before subtracting, as size_t would wrap below zero: position 1 with reach 10
    // begins at 0.
    size_t begin = position > reach ? position - reach : 0;
    size_t end = bytes.size() - position > reach ? position + reach : bytes.size();
    return bytes.substr(begin, end - begin);
  };
  std::string_view near = excerpt(10);
  std::string tail = ", error found in #";
  tail += DecimalText(position - (position > 10 ? position - 10 : 0));
  tail += " byte of ...|";
  tail += near;
  tail += "|..., bigger context ...|";
  tail += excerpt(50);
  tail += "|...";
  return tail;
}

}  // namespace repowatch
