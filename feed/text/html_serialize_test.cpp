/*
 * Parses HTML text, serialises the tree and compares the result with an exact string, so the tests
 * cover the parser's tree building and the writer together. Most cases look at the body's content
 * through a helper that strips the empty wrapper; tests of the document type and of plaintext
 * compare the whole document. The last two tests work at the start-tag bound: one serialises the
 * deepest accepted nesting on a small thread stack, the other checks where parsing is refused.
 */
#include "feed/text/html_serialize.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "feed/text/html_document.h"

namespace repowatch {
namespace {

std::string SerializeDocument(const std::string& html) {
  std::unique_ptr<HtmlDocument> document = HtmlDocument::Parse(html);
  // The marker turns a refused text into a readable mismatch instead of a null dereference.
  if (document == nullptr) return "(not parsed)";
  std::string out;
  SerializeHtmlChildren(document->document(), document->source(), &out);
  return out;
}

// The serialisation of the body's children.
std::string SerializeBody(const std::string& html) {
  std::string out = SerializeDocument(html);
  const std::string prefix = "<html><head></head><body>";
  const std::string suffix = "</body></html>";
  // The two ends are checked separately, so a document whose start differs, through a title for
  // example, still loses its tail.
  if (out.starts_with(prefix)) out.erase(0, prefix.size());
  if (out.ends_with(suffix)) out.erase(out.size() - suffix.size());
  return out;
}

struct SerializeCase {
  const char* input;
  const char* want;
};

class SerializeBodyTest : public testing::TestWithParam<SerializeCase> {};

TEST_P(SerializeBodyTest, Writes) { EXPECT_EQ(SerializeBody(GetParam().input), GetParam().want); }

// In the title case, &nbsp; comes back as the character U+00A0 because the writer has no
// replacement for it, and the raw CR comes back as a line feed because the parser normalises line
// ends. In the first case the hr closes the open p, so it lands after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerializeBodyTest,
    testing::Values(
        SerializeCase{"<p>a<br>b<img src=x><hr>", "<p>a<br/>b<img src=\"x\"/></p><hr/>"},
        SerializeCase{"<P Class=A>x", "<p class=\"A\">x</p>"},
        SerializeCase{"<p title='a\"b&amp;c'>1 &lt; 2 &gt; 0 &amp; 'q' \"d\"&nbsp;\r</p>",
                      "<p title=\"a&#34;b&amp;c\">1 &lt; 2 &gt; 0 &amp; &#39;q&#39; "
                      "&#34;d&#34;\u00A0\n</p>"},
        // Text of raw-text elements is written as it stands.
        SerializeCase{"<p>x</p><script>if (a<b && c>d) {}</script><style>a>b{}</style>",
                      "<p>x</p><script>if (a<b && c>d) {}</script><style>a>b{}</style>"},
        SerializeCase{"<xmp>a<b>&amp;</xmp>", "<xmp>a<b>&amp;</xmp>"},
        SerializeCase{"<textarea>a<b></textarea>", "<textarea>a&lt;b&gt;</textarea>"},
        // The parser drops one line break after <pre>; a second one needs writing back.
        SerializeCase{"<pre>\n\nx</pre>", "<pre>\n\nx</pre>"},
        SerializeCase{"<pre>\nx</pre>", "<pre>x</pre>"},
        SerializeCase{"<listing>\n\n</listing>", "<listing>\n\n</listing>"},
        SerializeCase{"<p>a<!--b<c-->d</p>", "<p>a<!--b&lt;c-->d</p>"},
        SerializeCase{"<MyTag Data-X=1>x</MyTag>", "<mytag data-x=\"1\">x</mytag>"},
        SerializeCase{"<p>x</p><template><b>t</b></template>",
                      "<p>x</p><template><b>t</b></template>"},
        // Foreign content: SVG names in mixed case, namespaced attributes with their prefix,
        // CDATA as text.
        SerializeCase{"<svg viewbox=\"0 0 1 1\" xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\"/>"
                      "<foreignobject></foreignobject><![CDATA[a<b]]></svg>",
                      "<svg viewBox=\"0 0 1 1\" xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\"></use>"
                      "<foreignObject></foreignObject>a&lt;b</svg>"},
        SerializeCase{"<svg><text xml:lang=\"en\">t</text><source></source></svg>",
                      "<svg><text xml:lang=\"en\">t</text><source></source></svg>"},
        // A style inside SVG is no raw-text element: its text is escaped, so escaped markup
        // in it cannot turn into real markup when the output is parsed again.
        SerializeCase{"<svg><style>&lt;img src=x&gt;</style></svg>",
                      "<svg><style>&lt;img src=x&gt;</style></svg>"},
        SerializeCase{"<math definitionurl=\"u\"><mi>x</mi></math>",
                      "<math definitionURL=\"u\"><mi>x</mi></math>"}));

TEST(SerializeHtml, WritesTheDocumentType) {
  EXPECT_EQ(SerializeDocument("<!DOCTYPE html><p>x"),
            "<!DOCTYPE html><html><head></head><body><p>x</p></body></html>");
  EXPECT_EQ(SerializeDocument("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                              "\"http://www.w3.org/TR/html4/strict.dtd\">"),
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
            "\"http://www.w3.org/TR/html4/strict.dtd\"><html><head></head><body></body></html>");
  // The identifier holds a double quote, so it must be written back between single quotes.
  EXPECT_EQ(SerializeDocument("<!DOCTYPE html SYSTEM 'a\"b'>"),
            "<!DOCTYPE html SYSTEM 'a\"b'><html><head></head><body></body></html>");
  // The declaration has to land between the two comments, which depends on their positions in the
  // source and not on the tree alone.
  EXPECT_EQ(SerializeDocument("<!--c--><!DOCTYPE html><!--d-->"),
            "<!--c--><!DOCTYPE html><!--d--><html><head></head><body></body></html>");
}

TEST(SerializeHtml, OutputEndsInsidePlaintext) {
  // Everything after the plaintext tag is text, including "</b>" and "&amp;", and it is written
  // unescaped. The output then stops: plaintext, body and html get no end tags.
  EXPECT_EQ(SerializeDocument("<p>x<plaintext>a</b>&amp;"),
            "<html><head></head><body><p>x</p><plaintext>a</b>&amp;");
}

// Runs `work` on a thread with a small stack, so that recursion over nesting depth fails.
void RunOnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 256 KiB over 5000 levels leaves about 52 bytes a level, too little for a call frame that holds
  // a name and a few pointers.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  // pthread_create takes a plain function pointer, so the lambda captures nothing and receives the
  // work through its void pointer argument.
  auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // If the thread cannot start, this returns from the helper at once, so an unset thread is not
  // joined. The caller runs on and fails its own comparison.
  ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)),
            0);
  // Joining before returning keeps work and what it captures alive while the thread uses them, and
  // makes its result visible to the caller.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(SerializeHtml, DeepNestingNeedsNoDeepStack) {
  std::string html;
  // Exactly at the bound: Parse refuses only counts above it, so this is the deepest nesting of
  // start tags it accepts.
  const int depth = kMaxHtmlStartTags;
  for (int i = 0; i < depth; ++i) html += "<span>";
  html += "x";
  std::string want = html;
  for (int i = 0; i < depth; ++i) want += "</span>";
  std::string got;
  RunOnSmallStack([&] { got = SerializeBody(html); });
  EXPECT_EQ(got, want);
}

TEST(HtmlDocument, RefusesTextsWithTooManyStartTags) {
  std::string html;
  // The "<=" gives 5001 tags, one too many. Erasing the first three characters removes one "<b>"
  // and leaves 5000, which must parse.
  for (int i = 0; i <= kMaxHtmlStartTags; ++i) html += "<b>";
  EXPECT_EQ(HtmlDocument::Parse(html), nullptr);
  html.erase(0, 3);
  EXPECT_NE(HtmlDocument::Parse(html), nullptr);
}

}  // namespace
}  // namespace repowatch
