// XML_CHECK(condition): the invariants of the XML reader's structures, checked in debug
// builds and in the sanitizer build (which defines REPOWATCH_CHECK_INVARIANTS); nothing in
// a release build.
#ifndef REPOWATCH_FEED_XML_XML_CHECK_H_
#define REPOWATCH_FEED_XML_XML_CHECK_H_

#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(REPOWATCH_CHECK_INVARIANTS)
#define XML_CHECK(condition)                                                                 \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)
#else
#define XML_CHECK(condition) \
  do {                       \
  } while (0)
#endif

#endif  // REPOWATCH_FEED_XML_XML_CHECK_H_
