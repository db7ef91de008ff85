/*
 * Splits a path at its slashes and keeps the surviving elements on a stack, then joins them again.
 * The elements are views into the caller's path, and the file system is not consulted, so symlinks
 * are not resolved.
 */
#include "report/clean_path.h"

#include <vector>

namespace repowatch {

std::string CleanPath(std::string_view path) {
  const bool rooted = !path.empty() && path[0] == '/';
  std::vector<std::string_view> elements;
  size_t leading_parents = 0;  // ".." elements at the front, which nothing can cancel
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view element = path.substr(i, end - i);
    i = end;
    if (element == ".") continue;
    if (element == "..") {
      // Pops a real name, not a kept "..": for "../../x/.." the stack holds three elements with
      // two leading parents, so x goes and "../.." remains.
      if (elements.size() > leading_parents) {
        elements.pop_back();
      } else if (!rooted) {
        elements.push_back(element);
        ++leading_parents;
      }
      continue;
    }
    elements.push_back(element);
  }
  std::string cleaned;
  cleaned.reserve(path.size() + 1);
  if (rooted) cleaned.push_back('/');
  for (size_t k = 0; k < elements.size(); ++k) {
    if (k > 0) cleaned.push_back('/');
    cleaned.append(elements[k]);
  }
  if (cleaned.empty()) cleaned.push_back('.');
  return cleaned;
}

}  // namespace repowatch
