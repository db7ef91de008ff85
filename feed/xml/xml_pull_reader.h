// A lenient XML 1.0 pull reader with namespaces, declared encodings and xml:base scopes.
// It reads a document event by event in one pass over its bytes, pulling them from a stream
// a chunk at a time and letting go of what it has passed: it holds the token being read (a
// long text, character data section or comment only piece by piece), the event delivered,
// the open elements and their scopes, each bounded (see the limits in xml_reader_state.h,
// element_stack.h and event_scopes.h).
#ifndef REPOWATCH_FEED_XML_XML_PULL_READER_H_
#define REPOWATCH_FEED_XML_XML_PULL_READER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/document.h"
#include "feed/url/url.h"
#include "util/error.h"

namespace repowatch {

enum class XmlEvent {
  kStartDocument,
  kEndDocument,
  kStartTag,
  kEndTag,
  kText,
  kComment,
  kProcessingInstruction,
  kDirective,
};

// The name an event kind carries in expectation messages ("StartTag", "EndTag", ...).
const char* XmlEventName(XmlEvent event);

struct XmlAttribute {
  std::string space;  // namespace name ("" for none)
  std::string local;  // local name
  std::string value;  // decoded value
};

class XmlPullReader {
 public:
  // Reads `document`, which must outlive the reader. When the reader needs bytes past its end
  // and `stream_error` is set, the read fails with that text instead of meeting end of input.
  explicit XmlPullReader(std::string_view document,
                         std::optional<std::string> stream_error = std::nullopt);
  // Reads the document that `stream` hands out, chunk by chunk as it needs them; the stream
  // must outlive the reader. A body that broke off fails a read that needs bytes past its
  // end with the stream's text. Events, texts, positions and errors do not depend on where
  // the chunks are cut.
  explicit XmlPullReader(DocumentStream& stream);
  ~XmlPullReader();
  XmlPullReader(const XmlPullReader&) = delete;
  XmlPullReader& operator=(const XmlPullReader&) = delete;

  // Reads the next event of any kind and makes it current.
  Result<XmlEvent> NextToken();
  // Reads events until a start tag, an end tag, text or end of document.
  Result<XmlEvent> Next();
  // Reads up to the first start tag and stops on it; fails with
  // "Failed to find root node before document end." when the document ends first.
  Result<void> FindRoot();
  // From a start tag: reads up to the end tag that closes it and stops on that end tag.
  Result<void> SkipElement();
  // Succeeds when the current event is `event` and both names equal the current ones without
  // regard to case ("*" matches anything); else fails with the expectation message.
  Result<void> Expect(XmlEvent event, std::string_view space, std::string_view local) const;
  // From a start tag: consumes the element up to and including its end tag and returns its
  // inner markup exactly as it stands (after any encoding switch), up to the "<" of the end
  // tag that closes it (a stray end tag naming an outer element included). Afterwards the
  // reader stands on an end-tag event with the element's name, and the element's scopes have
  // ended. For tests and benchmarks: the readers take the view form below.
  Result<std::string> ReadElementWhole();
  // ReadElementWhole without a copy: the view lasts until the next call on the reader.
  Result<std::string_view> ReadElementWholeView();

  XmlEvent event() const;
  // Start tag: local name, namespace name and attributes; end tag: local name (namespace "").
  const std::string& local() const;
  const std::string& space() const;
  // The prefix written in the current tag's name ("" when none); for an end tag, that of the
  // start tag it closes.
  const std::string& written_prefix() const;
  const std::vector<XmlAttribute>& attributes() const;
  // Text, comment, processing-instruction or directive text of the current event.
  const std::string& text() const;
  // The prefix (lower-cased, trimmed) that the namespace scope table in force maps `space`
  // to, the latest declaration winning; nullopt when the table does not hold `space`.
  std::optional<std::string_view> ScopePrefixFor(std::string_view space) const;
  // IsExtensionElement (feed/xml/extension.h) for the current event, answered once per
  // namespace name and scope table.
  bool IsExtension() const;
  // The xml:base in force (top of the base stack), or nullptr.
  const Url* base() const;
  // Number of open elements.
  int depth() const;
  // Line (from 1) and byte offset of the input read so far.
  int64_t line() const;
  int64_t offset() const;

 private:
  struct State;
  // Sets *result to Expect's failure for the current event.
  RW_FAILURE_PATH void FailExpectation(XmlEvent expected, std::string_view expected_space,
                                       std::string_view expected_local, Result<void>* result) const;
  // The stream over a document handed over whole.
  std::unique_ptr<DocumentStream> owned_stream_;
  std::unique_ptr<State> state_;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_XML_PULL_READER_H_
