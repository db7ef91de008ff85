// Text decoding on arbitrary markup: the input, wrapped in an Atom content element whose type
// (and xml:base) the first byte chooses, is read with DecodeTextConstruct and with
// DecodeElementText. The string decoders also get the input as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "feed/text/cdata.h"
#include "feed/text/element_text.h"
#include "feed/text/html_links.h"
#include "feed/text/references.h"
#include "feed/text/text_construct.h"
#include "feed/xml/xml_pull_reader.h"
#include "testing/whole_forms.h"

namespace {

const char* const kTypeAttributes[] = {
    "",
    " type=\"text\"",
    " type=\"html\"",
    " type=\"xhtml\"",
    " type=\"text/html\"",
    " type=\"application/xhtml+xml\"",
    " type=\"image/png\"",
    " mode=\"base64\"",
    " type=\"text/plain\" mode=\"escaped\"",
    " mode=\"xml\" type=\"HTML\"",
};
constexpr size_t kTypeCount = sizeof(kTypeAttributes) / sizeof(kTypeAttributes[0]);

void ReadWrapped(const std::string& document, bool construct) {
  repowatch::XmlPullReader reader(document);
  if (!reader.FindRoot()) return;
  if (construct) {
    repowatch::DecodeTextConstruct(reader);
  } else {
    repowatch::DecodeElementText(reader);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  std::string_view markup(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string document = "<content xmlns=\"http://www.w3.org/2005/Atom\"";
  if (choice & 0x80) document += " xml:base=\"https://example.org/dir/page\"";
  document += kTypeAttributes[(choice & 0x7F) % kTypeCount];
  document += ">";
  document += markup;
  document += "</content>";
  ReadWrapped(document, true);
  ReadWrapped(document, false);

  repowatch::DecodeReferences(markup);
  repowatch::UnwrapCdata(markup);
  repowatch::UnwrapSingleDiv(markup);
  static const repowatch::Url base = *repowatch::ParseUrl("https://example.org/a/b/");
  repowatch::ResolveHtmlLinks(&base, markup);
  return 0;
}
