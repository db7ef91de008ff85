/*
 * Checks XmlPullReader against small documents written in the code, mostly by turning the whole
 * event sequence into one string and comparing it with the expected one. The table-driven suites
 * feed such documents to Trace, which reads each one whole and then again through streams cut into
 * small pieces, so a case also shows that chunk borders change nothing. Tests of single operations
 * step a reader by hand and look at its event, names, depth, position, scopes and base after each
 * call. The last groups cut or damage a sample at every byte and nest elements 100,000 deep, to
 * show that reading comes to an end. A reader only views its document, so the string or stream has
 * to stay alive as long as the reader does.
 */
#include "feed/xml/xml_pull_reader.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

namespace repowatch {
namespace {

// Names a parameterised case by its `name` field.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param_info) {
  // GoogleTest makes this string a part of the test's name, so names must be unique within a suite
  // and hold only letters, digits and underscores.
  return param_info.param.name;
}

// Renders every event of a document until its end or the first failure:
// <{space}local attr=value> for start tags, </local> for end tags, T[...] text,
// C[...] comment, P[...] instruction, D[...] directive, "." end of document, "!msg" failure.
std::string TraceReader(XmlPullReader& reader) {
  // Names and texts go in unescaped, so a trace is meant for comparing, not for parsing back. A
  // "!" or "." inside a text looks just like the marks for failure and end.
  std::string out;
  for (;;) {
    auto event = reader.NextToken();
    // What was delivered before the failure stays in front of the message, so one string checks
    // both how far the reader came and why it stopped.
    if (!event) return out + "!" + event.error().message;
    switch (*event) {
      case XmlEvent::kStartTag:
        out += "<";
        // The braces hold the namespace name, not the written prefix. A prefix that nothing
        // declares stands for itself: `<q:b>` without a declaration for q comes out as `<{q}b>`.
        if (!reader.space().empty()) out += "{" + reader.space() + "}";
        out += reader.local();
        for (const XmlAttribute& a : reader.attributes()) {
          out += " ";
          if (!a.space.empty()) out += "{" + a.space + "}";
          out += a.local + "=" + a.value;
        }
        out += ">";
        break;
      case XmlEvent::kEndTag: out += "</" + reader.local() + ">"; break;
      case XmlEvent::kText: out += "T[" + reader.text() + "]"; break;
      case XmlEvent::kComment: out += "C[" + reader.text() + "]"; break;
      case XmlEvent::kProcessingInstruction: out += "P[" + reader.text() + "]"; break;
      case XmlEvent::kDirective: out += "D[" + reader.text() + "]"; break;
      case XmlEvent::kEndDocument: return out + ".";
      // The reader holds this event only before its first step, and no step sets it. If it did
      // come back, the "?" would match none of the expected traces, and returning keeps the loop
      // from running on.
      case XmlEvent::kStartDocument: return out + "?";
    }
  }
}

// Reads the document through a stream handing it out `chunk_size` bytes at a time.
std::string TraceStream(std::string_view document, std::optional<std::string> stream_error,
                        size_t chunk_size) {
  // Declared before the reader because the reader keeps a pointer to it; locals are destroyed in
  // reverse order, so the stream outlives its user.
  MemoryDocumentStream stream(document, std::move(stream_error), chunk_size);
  XmlPullReader reader(stream);
  return TraceReader(reader);
}

// The trace of the document handed over whole; handed out in small pieces, the document
// must give the same trace.
std::string Trace(std::string_view document,
                  std::optional<std::string> stream_error = std::nullopt) {
  // The error text is copied here, not moved, since each pass of the loop below needs it again.
  XmlPullReader reader(document, stream_error);
  std::string trace = TraceReader(reader);
  // Pieces of one byte split every multi-byte character, "\r\n", reference and "]]>", and force
  // each longer token to be put together from several chunks. The sizes 2, 3 and 7 move the cuts,
  // so that tokens also begin and end inside a chunk, where the input goes back to reading in
  // place.
  for (size_t chunk_size : std::initializer_list<size_t>{1, 2, 3, 7}) {
    // EXPECT and not ASSERT: the function returns a value, and ASSERT macros need a void function.
    // A mismatch is reported with its piece size and the other sizes still run.
    EXPECT_EQ(TraceStream(document, stream_error, chunk_size), trace)
        << "in pieces of " << chunk_size;
  }
  return trace;
}

// One document and the full trace it must give. The strings are std::string, so a document can
// hold any byte, and `name` becomes the test's name through CaseName.
struct TraceCase {
  const char* name;
  std::string document;
  std::string trace;
};
// GoogleTest finds this function by argument lookup and prints the case's name on failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class TraceTest : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceTest, Events) { EXPECT_EQ(Trace(GetParam().document), GetParam().trace); }

// Two cases traced. In `<r><a><b></r>after` the single end tag names r while b is innermost, so it
// stays pending and closes b, a and r in turn, giving three end events before the text. In
// `x<![CDATA[<b>&amp;]]]>y` the section ends at the last "]]>", so its data is `<b>&amp;]` with
// the reference untouched; the second "]" in the trace is the closing bracket of T[...]. The
// section is a text event of its own and is not joined to x or y.
INSTANTIATE_TEST_SUITE_P(
    Reader, TraceTest,
    testing::Values(
        TraceCase{"element_and_text", "<a>hi</a>", "<a>T[hi]</a>."},
        TraceCase{"empty_element", "<a/>", "<a></a>."},
        TraceCase{"attribute_forms", "<a x=\"1\" y='2' z = v-1:_x w q=/>",
                  "<a x=1 y=2 z=v-1:_x w=w q=></a>."},
        TraceCase{"unquoted_value_stops_at_other_bytes", "<a x=a\"b\">",
                  "!XML syntax error on line 1: expected attribute name in element"},
        TraceCase{"duplicate_attributes_kept", "<a x='1' x='2'/>", "<a x=1 x=2></a>."},
        TraceCase{"attribute_without_equals_is_its_local_name", "<a p:flag/>",
                  "<a {p}flag=flag></a>."},
        TraceCase{"cdata_is_its_own_text", "<a>x<![CDATA[<b>&amp;]]]>y</a>",
                  "<a>T[x]T[<b>&amp;]]T[y]</a>."},
        TraceCase{"empty_cdata", "<a><![CDATA[]]></a>", "<a>T[]</a>."},
        TraceCase{"comment_instruction_directive",
                  "<!DOCTYPE a SYSTEM \"x>y\"><?pi  some data ?><a><!----><!-- c --></a>",
                  "D[DOCTYPE a SYSTEM \"x>y\"]P[pi some data ]<a>C[]C[ c ]</a>."},
        TraceCase{"directive_nesting_and_comment", "<!DOCTYPE a [<!ELEMENT a ANY> <!-- > -->]><a/>",
                  "D[DOCTYPE a [<!ELEMENT a ANY>  ]]<a></a>."},
        TraceCase{"line_ends", "<a b='1\r\n2\r3'>x\r\ny\rz\n<![CDATA[\r\r\n]]></a>",
                  "<a b=1\n2\n3>T[x\ny\nz\n]T[\n\n]</a>."},
        TraceCase{"predefined_and_numeric_references",
                  "<a v='&lt;&#x4a;'>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x4A;&#0067;</a>",
                  "<a v=<J>T[<>&'\"ABJC]</a>."},
        TraceCase{"references_kept_as_written",
                  "<a>&#X43; &nbsp; & x &#; &#x; &#1114112; &#99999999999999999999; &#65 &amp "
                  "&e; &;</a>",
                  "<a>T[&#X43; &nbsp; & x &#; &#x; &#1114112; &#99999999999999999999; &#65 &amp "
                  "&e; &;]</a>."},
        TraceCase{"surrogate_reference_gives_replacement", "<a>&#xD800;&#57343;</a>",
                  "<a>T[\xEF\xBF\xBD\xEF\xBF\xBD]</a>."},
        TraceCase{"cr_after_kept_reference", "<a>&#12\r\nx</a>", "<a>T[&#12\nx]</a>."},
        TraceCase{"byte_order_mark_is_text", "\xEF\xBB\xBF<a/>", "T[\xEF\xBB\xBF]<a></a>."},
        TraceCase{"namespaces",
                  "<r xmlns='d' xmlns:p='P' xml:lang='en'><p:a p:x='1' y='2'/><q:b q:z='3'/>"
                  "<xmlns:c/></r>",
                  "<{d}r xmlns=d {xmlns}p=P {http://www.w3.org/XML/1998/namespace}lang=en>"
                  "<{P}a {P}x=1 y=2></a><{q}b {q}z=3></b><{xmlns}c></c></r>."},
        TraceCase{"declaration_applies_to_own_name_and_ends_with_element",
                  "<r><p:a xmlns:p='P'/><p:b/></r>", "<r><{P}a {xmlns}p=P></a><{p}b></b></r>."},
        TraceCase{"element_named_xmlns_takes_default_namespace", "<r xmlns='D'><xmlns/></r>",
                  "<{D}r xmlns=D><{D}xmlns></xmlns></r>."},
        TraceCase{"default_namespace_undeclared", "<r xmlns='D'><a xmlns=''/><b/></r>",
                  "<{D}r xmlns=D><a xmlns=></a><{D}b></b></r>."},
        TraceCase{"colon_at_either_end_is_local_name", "<:a b:=''/>", "<:a b:=></:a>."},
        TraceCase{"stray_end_tag_closes_open_elements", "<r><a><b></r>after",
                  "<r><a><b></b></a></r>T[after]."},
        TraceCase{"stray_end_tag_matching_nothing", "<r><a></x>",
                  "<r><a></a></r>!XML syntax error on line 1: unexpected end element </x>"},
        TraceCase{"end_tag_with_space_before_close", "<a></a \n>", "<a></a>."},
        TraceCase{"content_after_root", "<a/>\n<!--c-->\n<b/>", "<a></a>T[\n]C[c]T[\n]<b></b>."},
        TraceCase{"non_ascii_names", "<\xC3\xA9l\xC3\xA9ment/>",
                  "<\xC3\xA9l\xC3\xA9ment></\xC3\xA9l\xC3\xA9ment>."}),
    CaseName<TraceCase>);

// `message` is all that follows the first "!" of the trace. Events delivered before the failure
// are not compared, so a case that cares about them belongs in TraceCase.
struct ErrorCase {
  const char* name;
  std::string document;
  std::string message;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTest, FailsWithMessage) {
  // Trace repeats the read in small pieces, so the message and its line number must also hold when
  // the failing token is cut by a chunk border.
  const std::string trace = Trace(GetParam().document);
  // The first "!" has to be the failure mark. A document whose events contain one before the
  // failure, such as a directive with a nested `<!ELEMENT`, would be split at the wrong place.
  const size_t bang = trace.find('!');
  // Has to stop the test: without a "!", npos + 1 wraps to 0 and the whole trace would be compared
  // as if it were the message.
  ASSERT_NE(bang, std::string::npos) << trace;
  EXPECT_EQ(trace.substr(bang + 1), GetParam().message);
}

// The line number follows directly. Failures about the version or the charset start with "xml: "
// and carry no line, so their cases spell out the whole text.
const std::string kPrefix = "XML syntax error on line ";

INSTANTIATE_TEST_SUITE_P(
    Reader, ErrorTest,
    testing::Values(
        ErrorCase{"eof_inside_root", "<a>\n<b>x</b>\n", kPrefix + "3: unexpected EOF"},
        ErrorCase{"eof_inside_tag", "<a\n b='1'", kPrefix + "2: unexpected EOF"},
        ErrorCase{"eof_after_lt", "<a><", kPrefix + "1: unexpected EOF"},
        ErrorCase{"eof_in_reference", "<a>&amp", kPrefix + "1: unexpected EOF"},
        ErrorCase{"eof_in_comment", "<a><!-- x -", kPrefix + "1: unexpected EOF"},
        ErrorCase{"eof_in_instruction", "<a><?pi x", kPrefix + "1: unexpected EOF"},
        ErrorCase{"eof_in_quoted_value", "<a b='x", kPrefix + "1: unexpected EOF"},
        ErrorCase{"invalid_utf8_in_text", "<a>\n\xFF</a>", kPrefix + "2: invalid UTF-8"},
        ErrorCase{"invalid_utf8_line_is_end_of_text", "<a>\xFF\n\nb</a>",
                  kPrefix + "3: invalid UTF-8"},
        ErrorCase{"encoded_surrogate_is_invalid_utf8", "<a>\xED\xA0\x80</a>",
                  kPrefix + "1: invalid UTF-8"},
        ErrorCase{"invalid_utf8_in_attribute", "<a b='\xC3'/>", kPrefix + "1: invalid UTF-8"},
        ErrorCase{"control_character", "<a>\x01</a>", kPrefix + "1: illegal character code U+0001"},
        ErrorCase{"leading_nul", std::string("\0<a/>", 5),
                  kPrefix + "1: illegal character code U+0000"},
        ErrorCase{"reference_to_nul", "<a>&#0;</a>", kPrefix + "1: illegal character code U+0000"},
        ErrorCase{"reference_to_fffe_in_attribute", "<a b='&#xFFFE;'/>",
                  kPrefix + "1: illegal character code U+FFFE"},
        ErrorCase{"illegal_character_in_cdata", "<a><![CDATA[\x0B]]></a>",
                  kPrefix + "1: illegal character code U+000B"},
        ErrorCase{"cdata_end_in_text", "<a>x]]>y</a>",
                  kPrefix + "1: unescaped ]]> not in CDATA section"},
        ErrorCase{"eof_in_cdata", "<a>\n<![CDATA[x\n",
                  kPrefix + "3: unexpected EOF in CDATA section"},
        ErrorCase{"bad_cdata_opening", "<a><![CDAT[x]]></a>", kPrefix + "1: invalid <![ sequence"},
        ErrorCase{"lt_in_quoted_value", "<a b='<'/>",
                  kPrefix + "1: unescaped < inside quoted string"},
        ErrorCase{"name_starting_with_digit", "<1a/>", kPrefix + "1: invalid XML name: 1a"},
        ErrorCase{"name_with_invalid_utf8", "<a\xFF/>", kPrefix + "1: invalid XML name: a\xFF"},
        ErrorCase{"space_after_lt", "< a/>", kPrefix + "1: expected element name after <"},
        ErrorCase{"two_colons", "<a:b:c/>", kPrefix + "1: expected element name after <"},
        ErrorCase{"no_end_tag_name", "<a></ a>", kPrefix + "1: expected element name after </"},
        ErrorCase{"bad_attribute_name", "<a 'x'/>",
                  kPrefix + "1: expected attribute name in element"},
        ErrorCase{"attribute_name_two_colons", "<a x:y:z='1'/>",
                  kPrefix + "1: expected attribute name in element"},
        ErrorCase{"no_instruction_target", "<? x?>", kPrefix + "1: expected target name after <?"},
        ErrorCase{"slash_without_gt", "<a/ >", kPrefix + "1: expected /> in element"},
        ErrorCase{"junk_in_end_tag", "<a></a x>",
                  kPrefix + "1: invalid characters between </a and >"},
        ErrorCase{"prefix_mismatch", "<p:a xmlns:p='u' xmlns:q='u'></q:a>",
                  kPrefix + "1: element <a> in space p closed by </a> in space q"},
        ErrorCase{"prefix_missing_in_end_tag", "<p:a></a>",
                  kPrefix + "1: element <a> in space p closed by </a> in space "},
        ErrorCase{"end_tag_with_nothing_open", "<a></a>\n</b>",
                  kPrefix + "2: unexpected end element </b>"},
        ErrorCase{"double_hyphen_in_comment", "<a><!-- x -- y --></a>",
                  kPrefix + "1: invalid sequence \"--\" not allowed in comments"},
        ErrorCase{"bad_comment_opening", "<a><!- x --></a>",
                  kPrefix + "1: invalid sequence <!- not part of <!--"},
        ErrorCase{"crlf_counts_one_line", "<a>\r\n\r\n<b></c d>",
                  kPrefix + "3: invalid characters between </c and >"},
        ErrorCase{"lone_cr_counts_no_line", "<a>\r\r<1b/>", kPrefix + "1: invalid XML name: 1b"},
        ErrorCase{"unsupported_version", "<?xml version=\"1.1\"?><a/>",
                  "xml: unsupported version \"1.1\"; only version 1.0 is supported"},
        ErrorCase{"unsupported_version_after_root", "<a>\n<?xml version='2.0'?></a>",
                  "xml: unsupported version \"2.0\"; only version 1.0 is supported"},
        ErrorCase{"unknown_charset", "<a><?xml version='1.0' encoding='x-bogus'?></a>",
                  "xml: opening charset \"x-bogus\": unsupported charset: \"x-bogus\""},
        ErrorCase{"empty_version_is_present", "<?xml version=''?><a/>",
                  "xml: unsupported version \"\"; only version 1.0 is supported"},
        ErrorCase{"empty_encoding_is_present", "<?xml version='1.0' encoding=\"\"?><a/>",
                  "xml: opening charset \"\": unsupported charset: \"\""},
        ErrorCase{"charset_label_quoted_as_given", "<a/><?xml version='1.0' encoding=' x\\y '?>",
                  "xml: opening charset \" x\\\\y \": unsupported charset: \" x\\\\y \""}),
    CaseName<ErrorCase>);

// Text is decoded a word at a time; references and line ends must come out right wherever
// they fall relative to the word boundaries.
TEST(Reader, DecodingAtEveryAlignment) {
  // Twenty shifts in a row put the moving pieces at every offset within a word of 8 or 16 bytes.
  for (int k = 0; k < 20; ++k) {
    const std::string x(static_cast<size_t>(k), 'x');
    // The two fillers add up to 19 bytes, so `raw` is 61 bytes long for every k while pieces move
    // inside it: `&lt;` starts at k, the "\r\n" at k + 4 and `&amp` at k + 32.
    const std::string y(static_cast<size_t>(19 - k), 'y');
    // The `&amp` has no semicolon and so must come out as written. For k = 19 the second filler is
    // empty and `&quot;` follows it at once, which checks that giving up on one reference does not
    // swallow the next.
    const std::string raw = x + "&lt;\r\n" + y + "&#233;\r" + x + "&amp" + y + "&quot;";
    const std::string decoded = x + "<\n" + y + "\xC3\xA9\n" + x + "&amp" + y + "\"";
    // The same bytes are read as an attribute value and as text, which must decode alike. The
    // CDATA part carries only a line end, since references are not decoded there.
    EXPECT_EQ(Trace("<a b='" + raw + "'>" + raw + "<![CDATA[" + x + "\r\n" + y + "]]></a>"),
              "<a b=" + decoded + ">T[" + decoded + "]T[" + x + "\n" + y + "]</a>.")
        << k;
  }
}

TEST(Reader, FailureIsFinal) {
  // The local names agree but the prefixes do not, so the end tag fails instead of being tried on
  // an outer element.
  XmlPullReader reader("<a></b:a>");
  ASSERT_TRUE(reader.NextToken());
  auto first = reader.NextToken();
  ASSERT_FALSE(first);
  // The stored failure is returned without another step. The end tag is still pending inside the
  // reader, so stepping again would act on a state that was left halfway.
  auto again = reader.NextToken();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, first.error().message);
}

TEST(Reader, EndOfDocumentRepeats) {
  XmlPullReader reader("<a/>");
  // The self-closing tag takes two calls, one for its start event and one for its end event.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(reader.NextToken());
  // The first call reaches the end; the other two must return the same event without reading,
  // since a caller may ask again after the end.
  for (int i = 0; i < 3; ++i) {
    auto event = reader.NextToken();
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, XmlEvent::kEndDocument);
  }
}

TEST(Reader, DepthLineAndOffset) {
  XmlPullReader reader("<r>\n <a/>\n</r>");
  // Before the first read the reader stands on an event of its own that NextToken does not
  // deliver.
  EXPECT_EQ(reader.event(), XmlEvent::kStartDocument);
  EXPECT_EQ(reader.depth(), 0);
  ASSERT_TRUE(reader.NextToken());  // <r>
  EXPECT_EQ(reader.depth(), 1);
  // Offsets point just past the current token: `<r>` fills bytes 0 to 2.
  EXPECT_EQ(reader.offset(), 3);
  ASSERT_TRUE(reader.NextToken());  // text
  EXPECT_EQ(reader.line(), 2);
  EXPECT_EQ(reader.offset(), 5);
  ASSERT_TRUE(reader.NextToken());  // <a/>
  // A self-closing element counts as open until its end event is delivered.
  EXPECT_EQ(reader.depth(), 2);
  EXPECT_EQ(reader.offset(), 9);
  // This end event comes from the tag already read. It takes no bytes, so the depth falls while
  // the offset stays at 9.
  ASSERT_TRUE(reader.NextToken());  // </a>
  EXPECT_EQ(reader.depth(), 1);
  EXPECT_EQ(reader.offset(), 9);
  ASSERT_TRUE(reader.NextToken());  // text
  ASSERT_TRUE(reader.NextToken());  // </r>
  EXPECT_EQ(reader.depth(), 0);
  EXPECT_EQ(reader.line(), 3);
  // One byte of text and the four of `</r>` follow offset 9.
  EXPECT_EQ(reader.offset(), 14);
}

TEST(Reader, WrittenPrefixOfTags) {
  XmlPullReader reader("<p:a xmlns:p='P'></p:a>");
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.written_prefix(), "p");
  EXPECT_EQ(reader.space(), "P");
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.event(), XmlEvent::kEndTag);
  EXPECT_EQ(reader.written_prefix(), "p");
  // Closing clears the namespace name but keeps the prefix, so code that handles end tags can't
  // tell elements apart by namespace.
  EXPECT_EQ(reader.space(), "");
}

// ---- Operations ----

TEST(Reader, NextPassesOverCommentsInstructionsAndDirectives) {
  // Next reads with the same steps as NextToken and goes on while the event is a comment, an
  // instruction or a directive. Four of the eight events here are dropped or come before the
  // root's text, yet only the tags, the text and the end may show.
  XmlPullReader reader("<!DOCTYPE r><r><!--c--><?p x?>t</r>");
  std::string seen;
  for (;;) {
    auto event = reader.Next();
    ASSERT_TRUE(event);
    seen += XmlEventName(*event);
    seen += " ";
    if (*event == XmlEvent::kEndDocument) break;
  }
  EXPECT_EQ(seen, "StartTag Text EndTag EndDocument ");
}

TEST(Reader, FindRoot) {
  // The byte order mark and the line feed are text events, which Next does deliver, so FindRoot
  // itself has to pass over them to reach the tag.
  XmlPullReader reader("\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- c --><feed a='1'/>");
  ASSERT_TRUE(reader.FindRoot());
  EXPECT_EQ(reader.event(), XmlEvent::kStartTag);
  EXPECT_EQ(reader.local(), "feed");

  // None of these has a start tag: nothing at all, white space, a comment alone, and text outside
  // an element. All are well enough formed to reach the end, so the missing root is what gets
  // reported.
  for (const char* document : {"", "  \n", "<!-- only -->", "<?pi?>text"}) {
    XmlPullReader empty(document);
    auto found = empty.FindRoot();
    ASSERT_FALSE(found) << document;
    EXPECT_EQ(found.error().message, "Failed to find root node before document end.");
  }
  // A failure met on the way to the root is handed on with its own text and not replaced by the
  // message about a missing root.
  XmlPullReader unknown_charset("<?xml version='1.0' encoding='bogus'?><feed/>");
  auto charset = unknown_charset.FindRoot();
  ASSERT_FALSE(charset);
  EXPECT_EQ(charset.error().message,
            "xml: opening charset \"bogus\": unsupported charset: \"bogus\"");
  XmlPullReader broken("<1x/>");
  auto found = broken.FindRoot();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message, "XML syntax error on line 1: invalid XML name: 1x");
}

TEST(Reader, SkipElement) {
  XmlPullReader reader("<r><a><b><c/></b>t<b/></a><d/></r>");
  ASSERT_TRUE(reader.NextToken());
  ASSERT_TRUE(reader.NextToken());  // <a>
  // From the start tag at depth 2 the skip runs until an end event leaves the depth below 2. The
  // end events of both b elements and of c leave it at 2 or more and so don't stop it.
  ASSERT_TRUE(reader.SkipElement());
  EXPECT_EQ(reader.event(), XmlEvent::kEndTag);
  EXPECT_EQ(reader.local(), "a");
  EXPECT_EQ(reader.depth(), 1);
  // Reading resumes directly behind the skipped element, with nothing of its content left over.
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.local(), "d");
}

TEST(Reader, SkipElementClosedByStrayEndTag) {
  XmlPullReader reader("<r><a><b></r>");
  ASSERT_TRUE(reader.NextToken());
  ASSERT_TRUE(reader.NextToken());  // <a>
  // `</r>` first closes b and then a, where the skip stops because a's own level is gone. The end
  // tag is still pending at that point.
  ASSERT_TRUE(reader.SkipElement());
  EXPECT_EQ(reader.local(), "a");
  // The pending tag now closes r, so the skip has not used up an end tag that belongs to the outer
  // element.
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.event(), XmlEvent::kEndTag);
  EXPECT_EQ(reader.local(), "r");
}

TEST(Reader, Expect) {
  // The tag is 46 bytes long, which is the offset in the messages below. The element is not
  // closed, which does no harm because Expect looks only at the current event and reads nothing.
  XmlPullReader reader("<a:Feed xmlns:a='http://www.w3.org/2005/Atom'>");
  ASSERT_TRUE(reader.NextToken());
  EXPECT_TRUE(reader.Expect(XmlEvent::kStartTag, "*", "feed"));
  EXPECT_TRUE(reader.Expect(XmlEvent::kStartTag, "HTTP://www.w3.org/2005/atom", "*"));
  // A failed Expect is not kept in the reader: a caller can try one name after another on the same
  // event, as the next check does.
  auto wrong_name = reader.Expect(XmlEvent::kStartTag, "*", "rss");
  ASSERT_FALSE(wrong_name);
  EXPECT_EQ(wrong_name.error().message,
            "Expected Space:* Name:rss Event:StartTag but got "
            "Space:http://www.w3.org/2005/Atom Name:Feed Event:StartTag at offset: 46");
  auto wrong_event = reader.Expect(XmlEvent::kEndTag, "x", "Feed");
  ASSERT_FALSE(wrong_event);
  EXPECT_EQ(wrong_event.error().message,
            "Expected Space:x Name:Feed Event:EndTag but got "
            "Space:http://www.w3.org/2005/Atom Name:Feed Event:StartTag at offset: 46");
}

// ---- Reading an element whole ----

struct WholeCase {
  const char* name;
  std::string document;  // the element read whole is the root's first child
  std::string inner;
  // Only start and end tags are recorded here. Text that follows is read and checked but left out.
  std::string after;  // trace of the events that follow
};
void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

class WholeTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeTest, InnerMarkup) {
  XmlPullReader reader(GetParam().document);
  ASSERT_TRUE(reader.NextToken());
  // Next and not NextToken, so that a comment or instruction in front of the element would not be
  // taken for it.
  ASSERT_TRUE(reader.Next());
  ASSERT_EQ(reader.event(), XmlEvent::kStartTag);
  // A copy, because local() returns a reference to a string that the reader overwrites as it goes
  // on.
  const std::string name = reader.local();
  auto inner = reader.ReadElementWhole();
  ASSERT_TRUE(inner) << inner.error().message;
  EXPECT_EQ(*inner, GetParam().inner);
  // The reader must look as if the element had been read event by event: on an end tag with the
  // element's own name, even when an outer tag closed it, and with only the root still open.
  EXPECT_EQ(reader.event(), XmlEvent::kEndTag);
  EXPECT_EQ(reader.local(), name);
  EXPECT_EQ(reader.depth(), 1);
  std::string after;
  for (;;) {
    auto event = reader.NextToken();
    // Reading on to the end proves that the capture left the position and any pending end tag in
    // order.
    ASSERT_TRUE(event) << event.error().message;
    if (*event == XmlEvent::kEndDocument) break;
    if (*event == XmlEvent::kStartTag) after += "<" + reader.local() + ">";
    if (*event == XmlEvent::kEndTag) after += "</" + reader.local() + ">";
  }
  EXPECT_EQ(after, GetParam().after);
}

// References and "\r\n" come back undecoded, since the markup is cut from the input and not
// rebuilt from events. When `</r>` closes a, the inner markup ends before its "<", giving `<b>`,
// and the tag still closes r afterwards. In the encoding case the part up to the declaration is
// set aside when the switch happens and the rest is added behind it, so x stays as it was and the
// byte E9 appears as C3 A9.
INSTANTIATE_TEST_SUITE_P(
    Reader, WholeTest,
    testing::Values(
        WholeCase{"markup_as_written",
                  "<r><a x='1'>t &amp; <b c='&lt;'>c</b><!--c--><![CDATA[<&>]]>\r\n&nbsp;"
                  "<?p?></a><n/></r>",
                  "t &amp; <b c='&lt;'>c</b><!--c--><![CDATA[<&>]]>\r\n&nbsp;<?p?>", "<n></n></r>"},
        WholeCase{"self_closing", "<r><a/><n/></r>", "", "<n></n></r>"},
        WholeCase{"empty", "<r><a></a></r>", "", "</r>"},
        WholeCase{"nested_same_name", "<r><a><a>x</a></a></r>", "<a>x</a>", "</r>"},
        WholeCase{"closed_by_stray_end_tag", "<r><a><b></r>", "<b>", "</r>"},
        WholeCase{"encoding_switch_inside",
                  "<r><a>x<?xml version='1.0' encoding='latin1'?>\xE9</a>\xE9</r>",
                  "x<?xml version='1.0' encoding='latin1'?>\xC3\xA9", "</r>"}),
    CaseName<WholeCase>);

TEST(Reader, ReadElementWholeChecksContent) {
  // Each failure lies inside the element, so capturing must check its content just as event by
  // event reading does. The messages are matched in part because their line numbers differ.
  for (auto [document, message] : {
           std::pair{"<r><a><b></c d></a></r>", "invalid characters between </c and >"},
           std::pair{"<r><a>\n&#0;</a></r>", "illegal character code U+0000"},
           std::pair{"<r><a><b>", "unexpected EOF"},
       }) {
    XmlPullReader reader(document);
    ASSERT_TRUE(reader.NextToken());
    ASSERT_TRUE(reader.NextToken());
    auto inner = reader.ReadElementWhole();
    ASSERT_FALSE(inner) << document;
    EXPECT_NE(inner.error().message.find(message), std::string::npos) << inner.error().message;
    // rfind with start 0 can match only at the very beginning, so this tests for a prefix without
    // searching the whole message.
    EXPECT_EQ(inner.error().message.rfind("XML syntax error on line ", 0), 0u);
  }
}

// ---- Namespace scope table ----

TEST(Reader, ScopeTableFollowsElements) {
  XmlPullReader reader(
      "<r xmlns:A=' P ' xmlns='D'><s xmlns:b='P'><t/></s><u xmlns:x='Q'/><v/></r>");
  // The brackets keep two answers apart: "[]" is the empty prefix of a default namespace, "none"
  // means that the table does not hold the name.
  auto prefix = [&](std::string_view space) {
    auto found = reader.ScopePrefixFor(space);
    return found ? "[" + std::string(*found) + "]" : std::string("none");
  };
  ASSERT_TRUE(reader.NextToken());  // <r>: values trimmed, prefixes lower-cased
  EXPECT_EQ(prefix("P"), "[a]");
  EXPECT_EQ(prefix("D"), "[]");
  // Only the declared values are trimmed; the name asked for is looked up exactly as given.
  EXPECT_EQ(prefix(" P "), "none");
  ASSERT_TRUE(reader.NextToken());  // <s>: the latest declaration wins
  // The inner declaration hides the outer one without removing it, which is why [a] comes back
  // after `</s>`.
  EXPECT_EQ(prefix("P"), "[b]");
  ASSERT_TRUE(reader.NextToken());  // <t>
  EXPECT_EQ(prefix("P"), "[b]");
  ASSERT_TRUE(reader.NextToken());  // </t>
  ASSERT_TRUE(reader.NextToken());  // </s>
  EXPECT_EQ(prefix("P"), "[a]");
  ASSERT_TRUE(reader.NextToken());  // <u>
  EXPECT_EQ(prefix("Q"), "[x]");
  // This takes a path of its own: the end event is already pending, so nothing is captured, but
  // the element's scope still has to be closed.
  auto inner = reader.ReadElementWhole();  // a self-closing element read whole
  ASSERT_TRUE(inner);
  EXPECT_EQ(prefix("Q"), "none");
  ASSERT_TRUE(reader.NextToken());  // <v>
  EXPECT_EQ(prefix("Q"), "none");
  EXPECT_EQ(prefix("P"), "[a]");
  ASSERT_TRUE(reader.NextToken());  // </v>
  ASSERT_TRUE(reader.NextToken());  // </r>
  // Closing the root undoes its declarations too, so the table is empty again before anything that
  // follows it.
  EXPECT_EQ(prefix("P"), "none");
}

TEST(Reader, ScopeOfElementReadWholeEnds) {
  XmlPullReader reader("<r><a xmlns:p='P'><b xmlns:q='Q'/></a><c/></r>");
  ASSERT_TRUE(reader.NextToken());
  ASSERT_TRUE(reader.NextToken());  // <a>
  EXPECT_TRUE(reader.ScopePrefixFor("P"));
  // The content is passed over without delivering events, yet the scopes must balance: neither the
  // declaration of a nor the one inside b may last beyond this call.
  ASSERT_TRUE(reader.ReadElementWhole());
  EXPECT_FALSE(reader.ScopePrefixFor("P"));
  EXPECT_FALSE(reader.ScopePrefixFor("Q"));
  ASSERT_TRUE(reader.NextToken());  // <c>
  EXPECT_FALSE(reader.ScopePrefixFor("P"));
}

// ---- Base stack ----

std::string BaseText(const XmlPullReader& reader) {
  // A missing base is a null pointer, which must be told apart from a base before its text is
  // asked for.
  return reader.base() == nullptr ? "none" : reader.base()->String();
}

TEST(Reader, BaseStackFollowsElements) {
  // Relative values build on the base in force, so sub/ extends the root's base. A value that
  // can't be parsed (e) and an empty one (f) leave the outer base in force instead of clearing it.
  XmlPullReader reader(
      "<r xml:base='http://h/d/'><a xml:base='sub/'><b/></a><c xml:base='x'/>"
      "<e xml:base='http://[bad'/><f xml:base=''/><g/></r>");
  std::string trace;
  for (;;) {
    auto event = reader.NextToken();
    ASSERT_TRUE(event) << event.error().message;
    if (*event == XmlEvent::kEndDocument) break;
    // For an end tag the base printed is the one after the element's scope has closed, so /a
    // already shows the root's base and /r shows none.
    trace +=
        (*event == XmlEvent::kEndTag ? "/" : "") + reader.local() + "=" + BaseText(reader) + " ";
  }
  EXPECT_EQ(trace,
            "r=http://h/d/ a=http://h/d/sub/ b=http://h/d/sub/ /b=http://h/d/sub/ "
            "/a=http://h/d/ c=http://h/d/x /c=http://h/d/ e=http://h/d/ /e=http://h/d/ "
            "f=http://h/d/ /f=http://h/d/ g=http://h/d/ /g=http://h/d/ /r=none ");
}

// Which attribute of a start tag sets its base: the first one named base in the XML
// namespace, whatever prefix binds that namespace, and only with a non-empty value.
TEST(Reader, BaseAttributeOfAStartTag) {
  struct Case {
    std::string tag;
    std::string base;
  };
  // The name is matched with regard to case, so xml:Base is ignored, and the prefix counts only by
  // the namespace it is bound to. An empty or unusable first value does not let a second base
  // attribute take over.
  for (const Case& c : {
           Case{"<a base='http://x/'>", "none"},
           Case{"<a p:base='http://x/' xmlns:p='urn:p'>", "none"},
           Case{"<a xml:Base='http://x/'>", "none"},
           Case{"<a n:base='http://x/' xmlns:n='http://www.w3.org/XML/1998/namespace'>",
                "http://x/"},
           Case{"<a xml:base='http://x/' xml:base='http://y/'>", "http://x/"},
           Case{"<a xml:base='' xml:base='http://y/'>", "none"},
           Case{"<a xml:base='http://[bad' xml:base='http://y/'>", "none"},
       }) {
    // Kept in a named string because the reader views it; a temporary passed to the constructor
    // would be gone before the first read.
    const std::string document = c.tag + "</a>";
    XmlPullReader reader(document);
    ASSERT_TRUE(reader.NextToken()) << c.tag;
    EXPECT_EQ(BaseText(reader), c.base) << c.tag;
  }
}

TEST(Reader, BaseIsResolvedByPlainReferenceResolution) {
  XmlPullReader reader("<r xml:base='http://h/dir'><a xml:base='x/y'/></r>");
  ASSERT_TRUE(reader.NextToken());
  ASSERT_TRUE(reader.NextToken());
  // The outer base has no slash at its end, so its last segment, dir, is replaced and not
  // extended.
  EXPECT_EQ(BaseText(reader), "http://h/x/y");
}

TEST(Reader, BaseOfElementReadWholeEnds) {
  XmlPullReader reader("<r><a xml:base='http://h/'><b xml:base='http://i/'/></a><c/></r>");
  ASSERT_TRUE(reader.NextToken());
  ASSERT_TRUE(reader.NextToken());  // <a>
  EXPECT_EQ(BaseText(reader), "http://h/");
  // Both bases are dropped, that of the element itself and that of the b inside it, although no
  // end event for b was delivered.
  ASSERT_TRUE(reader.ReadElementWhole());
  EXPECT_EQ(BaseText(reader), "none");
  ASSERT_TRUE(reader.NextToken());  // <c>
  EXPECT_EQ(BaseText(reader), "none");
}

// Bases are resolved when asked for: a deep chain of relative bases that nobody asks about
// costs no more than its text (resolving each as it is pushed stores bases that grow with
// the depth, quadratic in all).
TEST(Reader, DeepChainOfRelativeBases) {
  // Well under the reader's limit of 200,000 levels, so the test measures the bases and not the
  // depth check. Every level lengthens the resolved base by two bytes; storing all of them
  // resolved would take about 2 x (1 + 2 + ... + 100,000), or ten billion bytes.
  constexpr int kDepth = 100000;
  std::string chain;
  for (int i = 0; i < kDepth; ++i) chain += "<a xml:base='x/'>";
  for (int i = 0; i < kDepth; ++i) chain += "</a>";
  const std::string document =
      "<r xml:base='http://h/'><s xml:base='y/'><t xml:base='z'>" + chain + "</t></s><u/></r>";
  XmlPullReader reader(document);
  ASSERT_TRUE(reader.NextToken());
  ASSERT_TRUE(reader.NextToken());  // <s>
  ASSERT_TRUE(reader.NextToken());  // <t>, asked about before its content is read
  // Asking here resolves three levels: the root's base, then y/, then z. Later answers must stay
  // right when elements are pushed above this one and removed again.
  EXPECT_EQ(BaseText(reader), "http://h/y/z");
  ASSERT_TRUE(reader.NextToken());  // the chain's first element
  ASSERT_TRUE(reader.SkipElement());
  ASSERT_TRUE(reader.NextToken());  // </t>
  // The answer must come from the level of s and not from the one worked out for t, which has just
  // ended.
  EXPECT_EQ(BaseText(reader), "http://h/y/");
  ASSERT_TRUE(reader.NextToken());  // </s>
  ASSERT_TRUE(reader.NextToken());  // <u>
  EXPECT_EQ(BaseText(reader), "http://h/");
}

// ---- Declared encodings ----

struct EncodingCase {
  const char* name;
  std::string document;
  // Always in UTF-8, whatever the document declares, because decoding comes before the events are
  // made.
  std::string trace;
};
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, Events) { EXPECT_EQ(Trace(GetParam().document), GetParam().trace); }

// A switch affects only what follows the declaration's "?>": in the case inside the root, C3 A9 is
// read as UTF-8 before it and E9 as windows-1252 after it, and both give the same letter. The
// label utf8 goes through a decoder that replaces bad bytes, while UTF-8 adds no decoder and bad
// bytes fail the read. The iso-2022-kr label turns all that follows into one replacement
// character, so `</a>` is lost and the document ends inside the root.
INSTANTIATE_TEST_SUITE_P(
    Reader, EncodingTest,
    testing::Values(
        EncodingCase{"iso_8859_1_is_windows_1252",
                     "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9\x80</a>",
                     "P[xml version='1.0' encoding='ISO-8859-1']<a>T[\xC3\xA9\xE2\x82\xAC]</a>."},
        EncodingCase{"latin1", "<?xml version=\"1.0\" encoding=\"latin1\"?><a b='\xE9'/>",
                     "P[xml version=\"1.0\" encoding=\"latin1\"]<a b=\xC3\xA9></a>."},
        EncodingCase{"us_ascii", "<?xml version='1.0' encoding='us-ascii'?><a>\x93</a>",
                     "P[xml version='1.0' encoding='us-ascii']<a>T[\xE2\x80\x9C]</a>."},
        EncodingCase{"utf8_label_replaces", "<?xml version='1.0' encoding='utf8'?><a>\xFFx</a>",
                     "P[xml version='1.0' encoding='utf8']<a>T[\xEF\xBF\xBDx]</a>."},
        EncodingCase{"utf_8_in_any_case_is_strict",
                     "<?xml version='1.0' encoding='UtF-8'?><a>\xFF</a>",
                     "P[xml version='1.0' encoding='UtF-8']<a>!XML syntax error on line 1: "
                     "invalid UTF-8"},
        EncodingCase{"spaces_around_equals_declare_nothing",
                     "<?xml version = '1.1' encoding = 'iso-8859-1'?>\n<a>\xE9</a>",
                     "P[xml version = '1.1' encoding = 'iso-8859-1']T[\n]<a>!XML syntax error "
                     "on line 2: invalid UTF-8"},
        EncodingCase{"first_name_followed_by_quote_counts",
                     "<?xml encoding=x encoding='latin1'?><a>\xE9</a>",
                     "P[xml encoding=x encoding='latin1']<a>T[\xC3\xA9]</a>."},
        EncodingCase{"declaration_inside_root",
                     "<a>\xC3\xA9<?xml version='1.0' encoding='windows-1252'?>\xE9</a>",
                     "<a>T[\xC3\xA9]P[xml version='1.0' encoding='windows-1252']T[\xC3\xA9]</a>."},
        EncodingCase{"replacement_encoding", "<a><?xml version='1.0' encoding='iso-2022-kr'?>x</a>",
                     "<a>P[xml version='1.0' encoding='iso-2022-kr']T[\xEF\xBF\xBD]!XML syntax "
                     "error on line 1: unexpected EOF"},
        EncodingCase{"shift_jis_in_any_case",
                     "<?xml version='1.0' encoding='SHIFT_jis'?><a>\x82\xA0</a>",
                     "P[xml version='1.0' encoding='SHIFT_jis']<a>T[\xE3\x81\x82]</a>."},
        EncodingCase{"other_targets_not_examined", "<?xml-stylesheet encoding='x'?><a/>",
                     "P[xml-stylesheet encoding='x']<a></a>."}),
    CaseName<EncodingCase>);

TEST(Reader, LinesAndOffsetsCountDecodedText) {
  const std::string declaration = "<?xml version='1.0' encoding='latin1'?>";
  const std::string document = declaration + "\n<a>\xE9\xE9\n</b>";
  XmlPullReader reader(document);
  ASSERT_TRUE(reader.NextToken());  // the declaration
  // The switch drops the bytes passed so far and decodes the rest anew, but their count is kept,
  // so offsets go on rising across it.
  EXPECT_EQ(reader.offset(), static_cast<int64_t>(declaration.size()));
  ASSERT_TRUE(reader.NextToken());  // "\n"
  ASSERT_TRUE(reader.NextToken());  // <a>
  ASSERT_TRUE(reader.NextToken());  // "éé\n", four bytes of UTF-8 and a line feed
  // The text took three bytes in the source and takes five once decoded; the offset counts the
  // latter.
  EXPECT_EQ(reader.offset(), static_cast<int64_t>(declaration.size()) + 1 + 3 + 5);
  auto end = reader.NextToken();  // </b>: closes <a>, then fails for lack of an open element
  ASSERT_TRUE(end);
  auto failed = reader.NextToken();
  ASSERT_FALSE(failed);
  // Two line feeds were passed, one after the declaration and one in the text, and the line count
  // too continues over the switch.
  EXPECT_EQ(failed.error().message, "XML syntax error on line 3: unexpected end element </b>");
}

TEST(Reader, EncodingSwitchesAreBounded) {
  // Every switch adds one more decoder behind those in place. Plain ASCII passes through each of
  // them unchanged, so the later declarations can still be read.
  const std::string declaration = "<?xml version='1.0' encoding='ascii'?>";
  std::string document = "<r>";
  for (int i = 0; i < 8; ++i) document += declaration;
  EXPECT_EQ(Trace(document + "</r>").back(), '.');
  // The ninth declaration is the first over the bound. Going through Trace also shows that the
  // count does not depend on how often a cut token has to be read again.
  const std::string trace = Trace(document + declaration + "</r>");
  EXPECT_EQ(trace.substr(trace.find('!')), "!xml: more than 8 declarations switch the encoding");
  // Declarations that keep UTF-8 switch nothing and are not counted.
  std::string utf8 = "<r>";
  for (int i = 0; i < 100; ++i) utf8 += "<?xml version='1.0' encoding='UTF-8'?>";
  EXPECT_EQ(Trace(utf8 + "</r>").back(), '.');
}

// ---- A stream that broke off ----

TEST(Reader, StreamErrorSurfacesPastTheLoadedBytes) {
  struct Case {
    std::string document;
    std::string trace;
  };
  // The error stands in for "unexpected EOF" and is reported without a line. Whole events before
  // the break are still delivered, but a token that the break cuts off is not, as with the half
  // reference in `<a>&am`. Even a document whose root is closed fails, since the reader has to ask
  // for more bytes before it can report the end.
  for (const Case& c : {
           Case{"<a>text", "<a>T[text]!connection reset"},
           Case{"<a/>", "<a></a>!connection reset"},
           Case{"<a b='1", "!connection reset"},
           Case{"<a><![CDATA[x", "<a>!connection reset"},
           Case{"<a>&am", "<a>!connection reset"},
           Case{"<a><!-- x", "<a>!connection reset"},
       }) {
    EXPECT_EQ(Trace(c.document, "connection reset"), c.trace) << c.document;
  }
}

TEST(Reader, StreamReadsAsTheWholeDocument) {
  const std::string document =
      "<?xml version='1.0' encoding='iso-8859-1'?><r a='\xE9'>t&amp;<![CDATA[x]]><b/></r>";
  // Both kinds of ending are tried, because a chunk border must not change whether a read ends
  // cleanly or with the stream's error.
  for (const std::optional<std::string>& error :
       {std::optional<std::string>(), std::optional<std::string>("connection reset")}) {
    for (size_t chunk_size :
         {size_t{1}, size_t{3}, size_t{7}, MemoryDocumentStream::kDefaultChunkSize}) {
      EXPECT_EQ(TraceStream(document, error, chunk_size), Trace(document, error)) << chunk_size;
      // The first 30 bytes end right after the opening quote of the encoding value, so the
      // declaration stays unfinished and must not switch anything, however it is cut.
      EXPECT_EQ(TraceStream(document.substr(0, 30), error, chunk_size),
                Trace(document.substr(0, 30), error))
          << chunk_size;
    }
  }
}

// ---- Damaged input ----

// Reads every event; returns whether the read ended with end of document (false: failure).
// Fails the test if the reader does not come to an end.
bool ReadsToTheEnd(std::string_view document) {
  XmlPullReader reader(document);
  // The bound turns an endless loop into a test failure. An element yields at most two events and
  // takes at least three bytes, and a text takes at least one, so a reader that moves forward is
  // done before the count runs out.
  for (size_t events = 0; events <= document.size() + 2; ++events) {
    auto event = reader.NextToken();
    if (!event) return false;
    if (*event == XmlEvent::kEndDocument) return true;
    // This one element is read through the capturing path, which makes the result comparable with
    // Trace, where the same element is read token by token. The reader is then on its end tag and
    // the loop simply continues.
    if (*event == XmlEvent::kStartTag && reader.depth() == 2 && reader.local() == "whole") {
      if (!reader.ReadElementWhole()) return false;
    }
  }
  ADD_FAILURE() << "no end: " << document;
  return false;
}

// Short enough to be read many times over, yet it has each kind of token, both line ends, a
// comment inside a directive, several forms of reference, a multi-byte character and "]]" close to
// the end of a text. It contains no NUL, so making a std::string from it takes all of it.
const char kSample[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<!DOCTYPE r [<!ENTITY e \"v\"> <!-- c -->]>\n"
    "<r xmlns=\"urn:d\" xmlns:p='urn:p' xml:base=\"http://h/d/\">"
    "<p:a x=\"1 &amp; 2\" y='&#233;' z=u flag/>\r\n"
    "<!-- note --><?pi data?>"
    "<whole xml:base=\"w/\">t &lt; <b>x</b><![CDATA[<&>]]></whole>"
    "<c>caf\xC3\xA9 &#x1F600; &nbsp; ]]</c>\n"
    "</r>\n";

TEST(Reader, EveryTruncationEnds) {
  const std::string sample = kSample;
  // The sample itself has to read cleanly, or the failures expected below would prove nothing.
  ASSERT_TRUE(ReadsToTheEnd(sample));
  // The index just past the root's end tag, which is four bytes long.
  const size_t root_end = sample.rfind("</r>") + 4;
  for (size_t length = 0; length < sample.size(); ++length) {
    const std::string cut = sample.substr(0, length);
    const bool ended = ReadsToTheEnd(cut);
    // Cut inside the root, the read fails; after it, the document ends.
    if (length > sample.find("<r ") && length < root_end) {
      // Cuts before the root are read but not judged, since they can go either way: length 0 is a
      // document that ends, while a cut inside the declaration fails.
      EXPECT_FALSE(ended) << length;
    } else if (length >= root_end) {
      EXPECT_TRUE(ended) << length;
    }
  }
}

// Whatever byte is damaged, reading ends, at the end of the document or with a syntax
// failure; the outcome is the same whether the document comes whole or in pieces (Trace),
// and whether an element's inner markup is read whole or token by token.
TEST(Reader, EveryDamagedByteEnds) {
  const std::string sample = kSample;
  for (size_t at = 0; at < sample.size(); ++at) {
    for (char damage : {'<', '>', '&', ']', '"', '/', '\r', '\0', '\xFF', ' '}) {
      std::string damaged = sample;
      // The byte is replaced, not inserted, so everything else keeps its place and each position
      // is tried with ten values.
      damaged[at] = damage;
      // Here the element named whole is read in one call; the trace below reads it by tokens and
      // in pieces. Comparing the two outcomes ties all these paths together.
      const bool ended = ReadsToTheEnd(damaged);
      const std::string trace = Trace(damaged);
      // Relies on failure messages not ending in a full stop; one that did would count as a clean
      // end here.
      const bool traced_to_end = trace.ends_with(".");
      EXPECT_EQ(ended, traced_to_end) << "damaged at " << at << ": " << trace;
      if (!traced_to_end) {
        // Messages have one of two beginnings, depending on whether they carry a line. Anything
        // else would mean that a failure got out without being given its proper form.
        EXPECT_TRUE(trace.find("!XML syntax error on line ") != std::string::npos ||
                    trace.find("!xml: ") != std::string::npos)
            << "damaged at " << at << ": " << trace;
      }
      // Happens where the byte already had the value put in, such as "<" at position 0; the sample
      // is then unchanged and must read to its end.
      if (damaged == sample) {
        EXPECT_TRUE(ended) << "undamaged at " << at;
      }
    }
  }
}

// ---- Deep nesting ----

TEST(Reader, DeepNestingDoesNotExhaustTheStack) {
  // Deep enough to overflow the call stack if each level took a nested call. The reader keeps open
  // elements in a stack of its own and passes over content in a loop.
  constexpr int kDepth = 100000;
  std::string open, close;
  for (int i = 0; i < kDepth; ++i) {
    // Seven prefixes are declared over and over, each time for a new namespace name, so
    // declarations hide one another while every name stays in the table.
    open += "<a xmlns:p" + std::to_string(i % 7) + "='u" + std::to_string(i) + "'>";
    close += "</a>";
  }
  const std::string balanced = open + close;
  {
    XmlPullReader reader(balanced);
    int max_depth = 0;
    for (;;) {
      auto event = reader.NextToken();
      ASSERT_TRUE(event) << event.error().message;
      if (*event == XmlEvent::kEndDocument) break;
      max_depth = std::max(max_depth, reader.depth());
      if (*event == XmlEvent::kStartTag) {
        // The element at depth d declares the name with number d - 1: at depth 9 it is u8, bound
        // to p1, since 8 % 7 is 1.
        ASSERT_TRUE(reader.ScopePrefixFor("u" + std::to_string(reader.depth() - 1)));
      }
    }
    EXPECT_EQ(max_depth, kDepth);
  }
  {
    XmlPullReader reader(balanced);
    ASSERT_TRUE(reader.NextToken());
    auto inner = reader.ReadElementWhole();
    ASSERT_TRUE(inner) << inner.error().message;
    // Taken off are the root's own tags. The first ">" is at index 16, so the start tag is 16 + 1
    // = 17 bytes long, and the end tag takes 4.
    EXPECT_EQ(inner->size(), open.size() + close.size() - open.find("><") - 1 - 4);
  }
  {
    XmlPullReader reader(balanced);
    ASSERT_TRUE(reader.NextToken());
    ASSERT_TRUE(reader.SkipElement());
    // Skipping the root leaves nothing open, so all the levels inside were closed on the way.
    EXPECT_EQ(reader.depth(), 0);
  }
  {
    const std::string stray = open + "<b></x>";
    XmlPullReader reader(stray);  // the stray end tag closes all 100,001 elements
    int ends = 0;
    for (;;) {
      auto event = reader.NextToken();
      // The way out of this loop: once the tag has closed every element, it matches nothing and
      // the next step fails.
      if (!event) {
        EXPECT_EQ(event.error().message, "XML syntax error on line 1: unexpected end element </x>");
        break;
      }
      if (*event == XmlEvent::kEndTag) ++ends;
    }
    // Each element gets an end event of its own, one per call, so the count is that of the chain
    // plus one for b.
    EXPECT_EQ(ends, kDepth + 1);
  }
  // Reaching the end with everything still open must fail in the same way whole and in pieces, and
  // dropping the reader must cope with all the levels left open.
  const std::string unterminated = Trace(open);
  EXPECT_EQ(unterminated.substr(unterminated.rfind('!')),
            "!XML syntax error on line 1: unexpected EOF");
}

}  // namespace
}  // namespace repowatch
