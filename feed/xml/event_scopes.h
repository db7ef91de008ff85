// The scopes of the elements XmlPullReader delivers: the prefix bindings that resolve
// names, the namespace scope table, and the xml:base stack. Elements inside one that is
// read whole or skipped open none of them. The scopes also count what the open elements
// hold, so that a hostile document cannot make them grow without bound.
#ifndef REPOWATCH_FEED_XML_EVENT_SCOPES_H_
#define REPOWATCH_FEED_XML_EVENT_SCOPES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/url/url.h"
#include "feed/xml/element_stack.h"
#include "feed/xml/scoped_names.h"
#include "feed/xml/xml_pull_reader.h"

namespace repowatch {

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// The most bytes the open elements may hold in names, namespace declarations and xml:base
// references, each counted with kHeldOverhead bytes more for its bookkeeping.
inline constexpr size_t kMaxHeldBytes = size_t{16} << 20;  // fits ScopeMarks::held_before
inline constexpr size_t kHeldOverhead = 32;

class EventScopes {
 public:
  // Opens an element named `prefix`:`local` with `attributes` (names as written): counts
  // what it holds, and returns false, opening nothing, when that would pass kMaxHeldBytes
  // (the reader fails with "xml: open elements hold more than 16 MiB of names, namespace
  // declarations and bases"); then, when it is delivered (`deliver`), opens its scopes: its
  // declarations, its names resolved (*space from `prefix`, the attributes' prefixes
  // replaced in place), its scope table entries and its xml:base. Sets *marks to the marks
  // to close it with. (A bool, not a Result: it runs for every element.)
  bool Open(std::string_view prefix, std::string_view local, std::vector<XmlAttribute>* attributes,
            bool deliver, std::string* space, ScopeMarks* marks);
  // Ends what the element opened with `marks` opened.
  void Close(const ScopeMarks& marks);

  // The prefix (lower-cased, trimmed) the scope table maps `space` to, the latest
  // declaration winning; nullopt when it holds none.
  std::optional<std::string_view> ScopePrefixFor(std::string_view space) const {
    return space_to_prefix_.Find(space);
  }
  // Changes whenever the scope table does.
  uint64_t scope_generation() const { return space_to_prefix_.generation(); }
  // The resolved top of the base stack, resolving the entries that are not yet; nullptr
  // when no base is in force.
  const Url* ResolvedBase();

 private:
  // Open and the functions below run for every element delivered; what builds strings or
  // parses is kept out of line (see xml_reader_state.h on the stack protector).
  void ResolveNames(std::string_view prefix, std::string* space,
                    std::vector<XmlAttribute>* attributes) const;
  // The scope table entry of a declaration of `prefix` (as written) for `space`.
  [[gnu::noinline]] void PushScopeEntry(std::string_view space, std::string_view prefix);
  bool PushBase(const std::vector<XmlAttribute>& attributes);
  // Pushes the xml:base `value` (not empty); false when it does not parse.
  [[gnu::noinline]] bool PushBaseValue(const std::string& value);
  void CheckInvariants() const;

  ScopedNames prefix_to_space_;  // written prefix -> namespace name, for resolving names
  ScopedNames space_to_prefix_;  // the namespace scope table of delivered elements
  // The base stack: each entry holds the xml:base reference as written and, once asked for,
  // the base it resolves to against the entry below. Resolving only on demand keeps a deep
  // chain of relative bases inside elements nobody asks about as cheap as its text;
  // resolving every entry as it is pushed would store bases that grow with the depth.
  struct Base {
    Url reference;
    std::optional<Url> resolved;
  };
  std::vector<Base> bases_;  // entries below a resolved one are resolved
  // What the open elements hold, counted as Open does; at most kMaxHeldBytes.
  size_t held_bytes_ = 0;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_EVENT_SCOPES_H_
