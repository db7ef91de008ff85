#include "util/error.h"

#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace repowatch {
namespace {

// Values with tail padding that the compiler may reuse (member initializers make them
// non-POD for layout): a standard library that lays the has-value flag of a Result into that
// padding loses it whenever a value is built or copied in. libc++ 16 does so (cross.sh builds
// with a patched copy); on 32-bit MIPS a Result of the first, shaped like a feed date, then
// reads as an error. The types are here rather than the real ones so that util stays below.
struct Wide {
  int64_t seconds = 0;
  int32_t nanos = 0;
};
struct Narrow {
  int32_t number = 0;
  char mark = 0;
};

template <typename T>
class ResultLayoutTest : public testing::Test {};
using PaddedValues = testing::Types<Wide, Narrow>;
TYPED_TEST_SUITE(ResultLayoutTest, PaddedValues);

template <typename T>
T Sample(int n) {
  T value{};
  if constexpr (std::is_same_v<T, Wide>) {
    value = Wide{-1 - n, -1};  // every padding-adjacent byte set
  } else {
    value = Narrow{-1 - n, '\xff'};
  }
  return value;
}

template <typename T>
bool SameValue(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, Wide>) {
    return a.seconds == b.seconds && a.nanos == b.nanos;
  } else {
    return a.number == b.number && a.mark == b.mark;
  }
}

// Every way a value gets into a Result keeps both the flag and the value.
TYPED_TEST(ResultLayoutTest, ValueStaysAValue) {
  using T = TypeParam;
  const T first = Sample<T>(1);
  const T second = Sample<T>(2);

  Result<T> built(first);
  ASSERT_TRUE(built.has_value());
  EXPECT_TRUE(SameValue(*built, first));

  Result<T> copied(built);
  ASSERT_TRUE(copied.has_value());
  EXPECT_TRUE(SameValue(*copied, first));

  Result<T> assigned = Fail("no value yet");
  ASSERT_FALSE(assigned.has_value());
  assigned = second;
  ASSERT_TRUE(assigned.has_value());
  EXPECT_TRUE(SameValue(*assigned, second));

  assigned = built;
  ASSERT_TRUE(assigned.has_value());
  EXPECT_TRUE(SameValue(*assigned, first));

  Result<T> emplaced = Fail("no value yet");
  emplaced.emplace(second);
  ASSERT_TRUE(emplaced.has_value());
  EXPECT_TRUE(SameValue(*emplaced, second));

  // A value copied over the value of another Result.
  *emplaced = first;
  ASSERT_TRUE(emplaced.has_value());
  EXPECT_TRUE(SameValue(*emplaced, first));

  // Returned from a function, as every reader's result is.
  auto make = [](const T& v) -> Result<T> { return v; };
  Result<T> returned = make(second);
  ASSERT_TRUE(returned.has_value());
  EXPECT_TRUE(SameValue(*returned, second));
}

// And an error stays an error, with its text.
TYPED_TEST(ResultLayoutTest, ErrorStaysAnError) {
  using T = TypeParam;
  Result<T> failed = Fail("date: no form reads the text");
  Result<T> copied = failed;
  Result<T> assigned(Sample<T>(3));
  assigned = failed;
  for (const Result<T>* r : {&failed, &copied, &assigned}) {
    ASSERT_FALSE(r->has_value());
    EXPECT_EQ(r->error().message, "date: no form reads the text");
  }
}

}  // namespace
}  // namespace repowatch
