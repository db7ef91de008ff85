// A document handed out in pieces of any size reads exactly as the same document handed
// out whole: the same events, texts, names, attributes, positions, inner markup and errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "feed/xml/xml_pull_reader.h"
#include "testing/corpus.h"

namespace repowatch {
namespace {

constexpr size_t kOnePiece = std::numeric_limits<size_t>::max();
constexpr size_t kPieceSizes[] = {1, 2, 3, 7, 4096, size_t{64} << 10};

enum class Path { kEvents, kWhole, kSkip };

// Reads the document through a stream of `piece`-byte chunks and records every event with
// where the reader stands; elements at `depth` are taken along `path`.
std::string Walk(std::string_view document, const std::optional<std::string>& error, size_t piece,
                 Path path, int depth) {
  MemoryDocumentStream stream(document, error, piece);
  XmlPullReader reader(stream);
  std::string trace;
  for (size_t steps = 0;; ++steps) {
    if (steps > document.size() + 4) return trace + "no end";
    auto event = reader.NextToken();
    if (!event) return trace + "!" + event.error().message;
    trace += std::to_string(reader.line()) + ":" + std::to_string(reader.offset()) + ":" +
             std::to_string(reader.depth()) + " " + XmlEventName(*event) + " {" + reader.space() +
             "}" + reader.written_prefix() + ":" + reader.local();
    for (const XmlAttribute& a : reader.attributes()) {
      trace += " {" + a.space + "}" + a.local + "=" + a.value;
    }
    trace += " [" + reader.text() + "]";
    if (const Url* base = reader.base()) trace += " base=" + base->String();
    trace += "\n";
    if (*event == XmlEvent::kEndDocument) return trace;
    if (*event != XmlEvent::kStartTag || reader.depth() != depth) continue;
    if (path == Path::kWhole) {
      // Read as a view in pieces and as a copy whole: both hold the same markup.
      Result<std::string> inner = std::string();
      if (piece == kOnePiece) {
        inner = reader.ReadElementWhole();
      } else if (auto view = reader.ReadElementWholeView(); view) {
        inner = std::string(*view);
      } else {
        inner = std::unexpected(view.error());
      }
      if (!inner) return trace + "!" + inner.error().message;
      trace += "whole[" + *inner + "] " + std::to_string(reader.line()) + ":" +
               std::to_string(reader.offset()) + "\n";
    } else if (path == Path::kSkip) {
      auto skipped = reader.SkipElement();
      if (!skipped) return trace + "!" + skipped.error().message;
      trace +=
          "skipped " + std::to_string(reader.line()) + ":" + std::to_string(reader.offset()) + "\n";
    }
  }
}

void ExpectPiecesReadAsWhole(std::string_view document, const std::string& label,
                             bool every_path = true) {
  for (const std::optional<std::string>& error :
       {std::optional<std::string>(), std::optional<std::string>("connection reset")}) {
    for (Path path : {Path::kEvents, Path::kWhole, Path::kSkip}) {
      if (!every_path && path != Path::kEvents) continue;
      for (int depth : {1, 2}) {
        if (path == Path::kEvents && depth == 2) continue;
        const std::string whole = Walk(document, error, kOnePiece, path, depth);
        for (size_t piece : kPieceSizes) {
          ASSERT_EQ(Walk(document, error, piece, path, depth), whole)
              << label << ", pieces of " << piece << ", path " << static_cast<int>(path)
              << ", depth " << depth << (error ? ", broken off" : "");
        }
      }
    }
  }
}

// Documents with every kind of token, declared encodings (stateful and multi-byte ones
// among them, and switches stacked on switches), CR LF line ends, references of every
// form, an element read whole across a switch, and a stray end tag.
const std::vector<std::string>& Samples() {
  static const std::vector<std::string> samples = {
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<!DOCTYPE r [<!ENTITY e \"v\"> <!-- c --> <!ELEMENT x (#PCDATA)>]>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:m=\"urn:m\" xml:base='http://h/d/'>\r\n"
      " <entry a='x &amp; y' b=\"&#x41;&#66;\" c=unquoted d xml:base=\"e/\">\n"
      "  <title>caf\xC3\xA9 \xE4\xB8\xAD &lt;b&gt; &#39;q&#39; &nbsp; &#X41; &#; &amp</title>\n"
      "  <content type=\"html\">&lt;p&gt;text &amp;amp; more&lt;/p&gt;\r\n"
      "line two \xF0\x9F\x98\x80 ]] ] &#x1F600;</content>\n"
      "  <m:x><![CDATA[ <raw> & ]] \r\n ]]><!-- note --><?pi data?><m:y/></m:x>\n"
      " </entry>\n"
      " <entry><id>two</id><p><q>stray</entry>\n"
      " <entry><id>three</id></entry>\n"
      "</feed>\n",
      "<?xml version='1.0' encoding='iso-8859-1'?>\n<r a='\xE9'>t&amp;\xE9<![CDATA[x\xE9]]>"
      "<b>\xE9\r\n</b><c><?xml version='1.0' encoding='windows-1251'?>\xE9\xE0</c></r>\n",
      "<?xml version='1.0' encoding='shift_jis'?><r><e>\x82\xA0\x82\xA2 &lt;</e>"
      "<e x='\x93\xfa'>\x96\x7b</e></r>",
      "<?xml version='1.0' encoding='iso-2022-jp'?><r><e>\x1B$B$\"$$\x1B(B x</e>"
      "<e>\x1B(Jab\\\x1B(B</e></r>",
      "<?xml version='1.0' encoding='gb18030'?><r><e>\x81\x30\x81\x30\xC4\xE3</e></r>",
      "<?xml version='1.0' encoding='utf-16le'?>"
      "<\0r\0>\0h\0\x3D\xD8\x00\xDE<\0/\0r\0>\0",
      // Switches stacked: the second declaration is read through the first decoder.
      "<r><?xml version='1.0' encoding='latin1'?><e>\xE9</e>"
      "<?xml version='1.0' encoding='utf8'?><e>\xC3\xA9</e>"
      "<?xml version='1.0' encoding='windows-1252'?><e>\xC3\xA9</e></r>",
      "<r><e><?xml version='1.0' encoding='latin1'?>\xE9<b>\xE9</b></e><e>\xE9</e></r>",
      "<r><?xml version='1.0' encoding='iso-2022-kr'?>x</r>",
  };
  return samples;
}

TEST(XmlChunkedRead, SamplesReadAlikeInPieces) {
  for (size_t i = 0; i < Samples().size(); ++i) {
    ExpectPiecesReadAsWhole(Samples()[i], "sample " + std::to_string(i));
  }
}

TEST(XmlChunkedRead, TruncatedSamplesReadAlikeInPieces) {
  for (size_t i = 0; i < Samples().size(); ++i) {
    const std::string& sample = Samples()[i];
    for (size_t length = 0; length < sample.size(); ++length) {
      ExpectPiecesReadAsWhole(std::string_view(sample).substr(0, length),
                              "sample " + std::to_string(i) + " cut at " + std::to_string(length));
    }
  }
}

TEST(XmlChunkedRead, DamagedSamplesReadAlikeInPieces) {
  const std::vector<std::string> damages = {
      std::string(1, '\0'),
      "\x80",
      "\xC3",
      "\xE4\xB8",
      "\xED\xA0\x80",
      "<",
      "&",
      "&#",
      "&#x0;",
      "&#12",
      "]]>",
      "\r",
      "'",
      ">",
      "</",
      "<!",
      "<!-",
      "--",
      "<![",
      "?>",
      "\x1B$",
  };
  for (size_t i = 0; i < Samples().size(); ++i) {
    const std::string& sample = Samples()[i];
    for (size_t at = 0; at < sample.size(); at += 3) {
      for (const std::string& damage : damages) {
        std::string damaged = sample;
        damaged.insert(at, damage);
        ExpectPiecesReadAsWhole(damaged,
                                "sample " + std::to_string(i) + " damaged at " + std::to_string(at),
                                /*every_path=*/at % 2 == 0);
      }
    }
  }
}

TEST(XmlChunkedRead, CorpusReadsAlikeInPieces) {
  int files = 0;
  for (const CorpusFile& file : CorpusFiles()) {
    const std::string& document = file.bytes;
    ExpectPiecesReadAsWhole(document, file.path.string());
    // Broken off part-way: the reader fails with the stream's text where it needs more.
    ExpectPiecesReadAsWhole(std::string_view(document).substr(0, document.size() / 2),
                            file.path.string() + " half", /*every_path=*/false);
    ++files;
  }
  EXPECT_GT(files, 0) << "no corpus under " << CorpusDirectory();
}

// Tokens far longer than a piece: a text, an attribute value, a comment and an element
// read whole, each of a few hundred kilobytes.
TEST(XmlChunkedRead, LongTokensReadAlikeInPieces) {
  const std::string long_text(300000, 'x');
  std::string document = "<r a='" + long_text + "'><!--" + long_text + "-->" + long_text +
                         "&amp;\r\n<e>" + long_text + "<b/></e></r>";
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
    for (Path path : {Path::kEvents, Path::kWhole, Path::kSkip}) {
      EXPECT_EQ(Walk(document, std::nullopt, piece, path, 2),
                Walk(document, std::nullopt, kOnePiece, path, 2))
          << piece;
    }
  }
}

// Long texts, character data and comments are taken piece by piece (let go of inside a
// skipped element, decoded onto the text otherwise); whatever they hold and wherever they
// break, the read ends as it does when the whole run is held: the first "]]>" wins over a bad character met before it, the character error
// is reported at the end of the run, a reference cut off by the end of input fails there,
// and a "--" inside a comment fails where it stands.
TEST(XmlChunkedRead, LongSkippedRunsFailAsWhole) {
  // Fillers whose every place is next to a line end, a reference or a multi-byte character,
  // so that the cuts fall beside each of them.
  std::string line_ends, references, characters;
  while (line_ends.size() < 150000) line_ends += "a\r\n\r";
  while (references.size() < 150000) references += "&amp;&#233;&#x1F600;&lt";
  while (characters.size() < 150000) characters += "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80]";
  for (const std::string& filler : {std::string(150000, 'x'), line_ends, references, characters}) {
    const std::vector<std::string> damages = {
        "",
        std::string(1, '\x01'),
        "\xFF",
        "\xE4\xB8",
        "&#0;",
        "&#x41;",
        "&#12",
        "]]>",
        std::string("\x01") + filler + "]]>",
        "\xC3\xA9",
        "&amp;",
        "]",
        "]]",
        "\r\n",
        "&",
        "-",
        "--",
    };
    for (const std::string& damage : damages) {
      for (size_t at : {size_t{0}, size_t{70000}, filler.size()}) {
        std::string run = filler;
        run.insert(at, damage);
        for (const std::string& document :
             {"<r><e>" + run + "</e></r>", "<r><e><![CDATA[" + run + "]]></e></r>",
              "<r><e><!--" + run + "--></e></r>", "<r><e>" + run, "<r><e><![CDATA[" + run,
              "<r><e><!--" + run}) {
          for (Path path : {Path::kSkip, Path::kEvents}) {
            const std::string whole = Walk(document, std::nullopt, kOnePiece, path, 2);
            for (size_t piece : {size_t{7}, size_t{4096}, size_t{64} << 10}) {
              ASSERT_EQ(Walk(document, std::nullopt, piece, path, 2), whole)
                  << "damage " << damage.substr(0, 8) << " at " << at << " in pieces of " << piece
                  << " of " << document.substr(0, 20) << " path " << static_cast<int>(path);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace repowatch
