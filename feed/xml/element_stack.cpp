/*
 * Packs the names of all open elements into one string, with an entry per element saying where its
 * part starts and how long its two names are. Push extends both and Pop cuts both back, so the
 * string ends where the innermost entry does and the accessors need only slice that tail.
 */
#include "feed/xml/element_stack.h"

#include "feed/xml/xml_check.h"

namespace repowatch {

bool ElementStack::Push(std::string_view prefix, std::string_view local, const ScopeMarks& marks) {
  if (open_.size() >= kMaxDepth) return false;
  // Read before the appends below, names_.size() is where the new names will start: with 5 bytes
  // held, names_at is 5.
  open_.push_back(Entry{static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(prefix.size()),
                        static_cast<uint32_t>(local.size()), marks});
  names_.append(prefix);
  names_.append(local);
  CheckInvariants();
  return true;
}

std::string_view ElementStack::prefix() const {
  XML_CHECK(!open_.empty());
  const Entry& top = open_.back();
  return std::string_view(names_).substr(top.names_at, top.prefix_size);
}

std::string_view ElementStack::local() const {
  XML_CHECK(!open_.empty());
  const Entry& top = open_.back();
  return std::string_view(names_).substr(top.names_at + top.prefix_size, top.local_size);
}

const ScopeMarks& ElementStack::marks() const {
  XML_CHECK(!open_.empty());
  return open_.back().marks;
}

void ElementStack::Pop() {
  XML_CHECK(!open_.empty());
  // Needs the entry's offset, so it comes before pop_back.
  names_.resize(open_.back().names_at);
  open_.pop_back();
  CheckInvariants();
}

void ElementStack::CheckInvariants() const {
  // The names of the innermost entry end where names_ ends; nothing is held past them.
  XML_CHECK(open_.size() <= kMaxDepth);
  XML_CHECK(open_.empty() ? names_.empty()
                          : size_t{open_.back().names_at} + open_.back().prefix_size +
                                    open_.back().local_size ==
                                names_.size());
}

}  // namespace repowatch
