// The character decoders on arbitrary bytes: the first byte chooses the encoding, the rest
// is decoded. The output must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "feed/xml/encoding/encoding.h"
#include "testing/whole_forms.h"
#include "util/quote.h"
#include "util/utf8.h"

namespace {

// One label for each encoding of the standard's table.
const char* const kLabels[] = {
    "utf-8",        "ibm866",       "iso-8859-2",   "iso-8859-3",     "iso-8859-4",
    "iso-8859-5",   "iso-8859-6",   "iso-8859-7",   "iso-8859-8",     "iso-8859-8-i",
    "iso-8859-10",  "iso-8859-13",  "iso-8859-14",  "iso-8859-15",    "iso-8859-16",
    "koi8-r",       "koi8-u",       "macintosh",    "windows-874",    "windows-1250",
    "windows-1251", "windows-1252", "windows-1253", "windows-1254",   "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic", "gbk",
    "gb18030",      "big5",         "euc-jp",       "iso-2022-jp",    "shift_jis",
    "euc-kr",       "replacement",  "utf-16be",     "utf-16le",       "x-user-defined",
};
// Taken from the array itself, so adding a label widens the range of the modulo below without
// another edit.
constexpr size_t kLabelCount = sizeof(kLabels) / sizeof(kLabels[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The selector byte must exist before it is read; a lone selector byte passes and decodes an
  // empty body.
  if (size == 0) return 0;
  // With 40 labels, byte 41 gives index 1, ibm866. Reordering the table changes which encoding a
  // saved input exercises.
  const char* label = kLabels[data[0] % kLabelCount];
  auto encoding = repowatch::FindEncoding(label);
  // The label comes from the fixed table, not from the input, so a failed lookup means the table
  // and FindEncoding disagree.
  if (!encoding) {
    std::fprintf(stderr, "label %s not found: %s\n", label, encoding.error().message.c_str());
    std::abort();
  }
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text = repowatch::DecodeToUtf8(*encoding, bytes);
  // A view that shrinks as characters are read, while text stays whole for the failure message.
  std::string_view rest = text;
  while (!rest.empty()) {
    int length = 0;
    if (repowatch::DecodeUtf8(rest, &length) < 0) {
      std::fprintf(stderr, "%s gave invalid UTF-8: %s\n", label, repowatch::Quote(text).c_str());
      std::abort();
    }
    // Progress depends on length: a successful decode that left it at 0 would loop forever.
    rest.remove_prefix(static_cast<size_t>(length));
  }
  return 0;
}
