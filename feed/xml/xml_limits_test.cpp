// The bounds that keep a hostile document's memory small: each fails the read with a
// message naming it, on the path that delivers events and on the one that skips, and a
// document just inside a bound reads as any other.
#include <gtest/gtest.h>

#include <string>

#include "feed/xml/xml_pull_reader.h"

namespace repowatch {
namespace {

// How reading `document` ends: "end", or the failure's text. With `skip`, the root's
// children are skipped.
std::string ReadToEnd(const std::string& document, bool skip) {
  XmlPullReader reader(document);
  for (;;) {
    auto event = reader.NextToken();
    if (!event) return event.error().message;
    if (*event == XmlEvent::kEndDocument) return "end";
    if (skip && *event == XmlEvent::kStartTag && reader.depth() == 2) {
      if (auto skipped = reader.SkipElement(); !skipped) return skipped.error().message;
    }
  }
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Nested(size_t depth) {
  return "<r><e>" + Repeat("<a>", depth - 2) + Repeat("</a>", depth - 2) + "</e></r>";
}

std::string Attributes(size_t count) {
  std::string tag = "<e";
  for (size_t i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=''";
  return "<r>" + tag + "/></r>";
}

std::string Declarations(size_t depth, size_t value_size) {
  const std::string value(value_size, 'u');
  return "<r><e>" + Repeat("<a xmlns:p='" + value + "' xmlns='" + value + "'>", depth) +
         Repeat("</a>", depth) + "</e></r>";
}

TEST(XmlLimits, EachBoundFailsWithItsMessage) {
  const std::string name(65536, 'n');
  struct Case {
    const char* name;
    std::string document;
    std::string events;  // how reading event by event ends
    std::string skip;    // how skipping the root's children ends
  };
  const std::string depth = "xml: more than 200000 levels of nested elements";
  const std::string attributes = "xml: more than 10000 attributes on one element";
  const std::string long_name = "xml: a name longer than 65536 bytes";
  const std::string held =
      "xml: open elements hold more than 16 MiB of names, namespace declarations and bases";
  for (const Case& c : {
           Case{"deepest", Nested(200000), "end", "end"},
           Case{"too_deep", Nested(200001), depth, depth},
           Case{"most_attributes", Attributes(10000), "end", "end"},
           Case{"too_many_attributes", Attributes(10001), attributes, attributes},
           Case{"longest_name", "<r><" + name + " " + name + "=''/></r>", "end", "end"},
           Case{"long_element_name", "<r><" + name + "n/></r>", long_name, long_name},
           Case{"long_attribute_name", "<r><e " + name + "n=''/></r>", long_name, long_name},
           Case{"long_end_tag_name", "<r><e></" + name + "n></e></r>", long_name, long_name},
           Case{"long_target", "<r><?" + name + "n?></r>", long_name, long_name},
           Case{"unending_name", "<r><" + name + name, long_name, long_name},
           // Declarations are held only for elements that are delivered.
           Case{"declarations_held", Declarations(2000, 1000), "end", "end"},
           Case{"too_many_declarations", Declarations(4500, 1000), held, "end"},
           Case{"long_names_held", "<r>" + Repeat("<" + name + ">", 300), held, held},
       }) {
    EXPECT_EQ(ReadToEnd(c.document, false), c.events) << c.name;
    EXPECT_EQ(ReadToEnd(c.document, true), c.skip) << c.name;
  }
}

}  // namespace
}  // namespace repowatch
