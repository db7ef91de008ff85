// Namespace prefixes and the extension element test.
#ifndef REPOWATCH_FEED_XML_EXTENSION_H_
#define REPOWATCH_FEED_XML_EXTENSION_H_

#include <string>
#include <string_view>

#include "feed/xml/xml_pull_reader.h"

namespace repowatch {

// The prefix of namespace `space` (used as given, not trimmed): the canonical prefix table's
// prefix, else the prefix the reader's namespace scope table maps it to, else `space` itself.
// The view points into the canonical table, the reader's scope table (valid until the reader
// moves on) or `space`.
std::string_view PrefixViewForNamespace(const XmlPullReader& reader, std::string_view space);

// Whether the reader's current start tag is an extension element: the prefix of its
// namespace (trimmed of white space) is not empty and none of "rss", "rdf", "content".
// The reader keeps the answer for as long as the namespace and its scope table stay the
// same, so a run of elements in one namespace is looked up once.
bool IsExtensionElement(const XmlPullReader& reader);

// The test behind IsExtensionElement, for namespace name `space`, found afresh.
bool IsExtensionNamespace(const XmlPullReader& reader, std::string_view space);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_EXTENSION_H_
