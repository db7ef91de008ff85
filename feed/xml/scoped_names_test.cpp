/*
 * Checks that a newer binding hides an older one and that popping to a mark brings the older one
 * back.
 */
#include "feed/xml/scoped_names.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

// Copies the value, since a view from Find ends with the next Push or PopTo.
std::string Value(const ScopedNames& names, std::string_view key) {
  auto found = names.Find(key);
  return found ? std::string(*found) : "none";
}

TEST(ScopedNames, LatestBindingWinsUntilItsScopeEnds) {
  ScopedNames names;
  EXPECT_EQ(Value(names, "k"), "none");
  names.Push("k", "outer");
  const uint32_t outer = names.mark();
  names.Push("k", "inner");
  names.Push("j", "other");
  names.Push("k", "innermost");
  EXPECT_EQ(Value(names, "k"), "innermost");
  EXPECT_EQ(Value(names, "j"), "other");
  // The mark is 1, so bindings 3, 2 and 1 go and "k" falls back to binding 0.
  names.PopTo(outer);
  EXPECT_EQ(Value(names, "k"), "outer");
  EXPECT_EQ(Value(names, "j"), "none");
  names.PopTo(0);
  EXPECT_EQ(Value(names, "k"), "none");
  EXPECT_TRUE(names.empty());
  names.Push("j", "again");  // keys and storage are reused
  EXPECT_EQ(Value(names, "j"), "again");
  EXPECT_EQ(Value(names, "k"), "none");
}

}  // namespace
}  // namespace repowatch
