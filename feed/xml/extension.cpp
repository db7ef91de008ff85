/*
 * Turns a namespace name into a short prefix and decides from that prefix whether an element is an
 * extension. A name is looked up in the fixed table first, then among the document's own
 * declarations, and at last stands for itself. The extension test trims the name before the
 * lookup, while the lookup itself takes it as given. The per-element question goes to the reader,
 * which holds the answer between elements.
 */
#include "feed/xml/extension.h"

#include "feed/xml/xml_chars.h"

namespace repowatch {
namespace {

// Both views point at string literals, so a prefix taken from a row outlives the reader and the
// document.
struct CanonicalPrefix {
  std::string_view space;
  std::string_view prefix;
};

// Namespace names of RSS 1.0 modules and common feed vocabularies, with the prefixes they
// are known by. A row matches by exact text.
constexpr CanonicalPrefix kCanonicalPrefixes[] = {
    {"http://webns.net/mvcb/", "admin"},
    {"http://purl.org/rss/1.0/modules/aggregation/", "ag"},
    {"http://purl.org/rss/1.0/modules/annotate/", "annotate"},
    {"http://media.tangent.org/rss/1.0/", "audio"},
    {"http://backend.userland.com/blogChannelModule", "blogChannel"},
    {"http://web.resource.org/cc/", "cc"},
    {"http://creativecommons.org/ns#", "cc"},
    {"http://backend.userland.com/creativeCommonsRssModule", "creativeCommons"},
    {"http://cyber.law.harvard.edu/rss/creativeCommonsRssModule.html", "creativeCommons"},
    {"http://purl.org/rss/1.0/modules/company", "co"},
    {"http://purl.org/rss/1.0/modules/content/", "content"},
    {"http://my.theinfo.org/changed/1.0/rss/", "cp"},
    {"http://purl.org/dc/elements/1.1/", "dc"},
    {"http://purl.org/dc/terms/", "dcterms"},
    {"http://purl.org/rss/1.0/modules/email/", "email"},
    {"http://purl.org/rss/1.0/modules/event/", "ev"},
    {"http://rssnamespace.org/feedburner/ext/1.0", "feedburner"},
    {"http://freshmeat.net/rss/fm/", "fm"},
    {"http://xmlns.com/foaf/0.1/", "foaf"},
    {"http://www.w3.org/2003/01/geo/wgs84_pos#", "geo"},
    {"http://www.georss.org/georss", "georss"},
    {"http://www.opengis.net/gml", "gml"},
    {"http://postneo.com/icbm/", "icbm"},
    {"http://purl.org/rss/1.0/modules/image/", "image"},
    {"http://www.itunes.com/DTDs/PodCast-1.0.dtd", "itunes"},
    {"http://www.itunes.com/dtds/podcast-1.0.dtd", "itunes"},
    {"http://purl.org/rss/1.0/modules/link/", "l"},
    {"http://search.yahoo.com/mrss", "media"},
    {"http://search.yahoo.com/mrss/", "media"},
    {"http://madskills.com/public/xml/rss/module/pingback/", "pingback"},
    {"http://prismstandard.org/namespaces/1.2/basic/", "prism"},
    {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf"},
    {"http://www.w3.org/2000/01/rdf-schema#", "rdfs"},
    {"http://purl.org/rss/1.0/modules/reference/", "ref"},
    {"http://purl.org/rss/1.0/modules/richequiv/", "reqv"},
    {"http://purl.org/rss/1.0/modules/search/", "search"},
    {"http://purl.org/rss/1.0/modules/slash/", "slash"},
    {"http://schemas.xmlsoap.org/soap/envelope/", "soap"},
    {"http://purl.org/rss/1.0/modules/servicestatus/", "ss"},
    {"http://hacks.benhammersley.com/rss/streaming/", "str"},
    {"http://purl.org/rss/1.0/modules/subscription/", "sub"},
    {"http://purl.org/rss/1.0/modules/syndication/", "sy"},
    {"http://schemas.pocketsoap.com/rss/myDescModule/", "szf"},
    {"http://purl.org/rss/1.0/modules/taxonomy/", "taxo"},
    {"http://purl.org/rss/1.0/modules/threading/", "thr"},
    {"http://purl.org/rss/1.0/modules/textinput/", "ti"},
    {"http://madskills.com/public/xml/rss/module/trackback/", "trackback"},
    {"http://wellformedweb.org/CommentAPI/", "wfw"},
    {"http://purl.org/rss/1.0/modules/wiki/", "wiki"},
    {"http://www.w3.org/1999/xhtml", "xhtml"},
    {"http://www.w3.org/1999/xlink", "xlink"},
    {"http://www.w3.org/XML/1998/namespace", "xml"},
    {"http://podlove.org/simple-chapters", "psc"},
};

// Adding or dropping a row stops the build until this count is changed with it.
static_assert(sizeof kCanonicalPrefixes / sizeof kCanonicalPrefixes[0] == 53);

}  // namespace

// The table is asked before the document, so a known namespace gets the same prefix whatever the
// feed calls it: with xmlns:x bound to the Dublin Core elements name, the result is "dc", not "x".
std::string_view PrefixViewForNamespace(const XmlPullReader& reader, std::string_view space) {
  for (const CanonicalPrefix& row : kCanonicalPrefixes) {
    if (row.space == space) return row.prefix;
  }
  // An empty prefix is a real answer here: a default namespace gives a present but empty value,
  // which must be returned as "" and not fall through to the name.
  if (auto declared = reader.ScopePrefixFor(space)) return *declared;
  // This also serves undeclared prefixes: for foo:bar without a declaration the reader's namespace
  // is "foo", which comes back unchanged. An empty name gives an empty prefix.
  return space;
}

bool IsExtensionNamespace(const XmlPullReader& reader, std::string_view space) {
  const std::string_view prefix = PrefixViewForNamespace(reader, TrimUnicodeSpace(space));
  // No table row yields "rss", so that prefix comes from a declaration in the document or from the
  // name itself. The empty case covers elements without a namespace and those in a default
  // namespace outside the table.
  return !prefix.empty() && prefix != "rss" && prefix != "rdf" && prefix != "content";
}

bool IsExtensionElement(const XmlPullReader& reader) { return reader.IsExtension(); }

}  // namespace repowatch
