// The tokenizer of XmlPullReader: one raw token at a time from the input buffer.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "feed/xml/encoding/encoding.h"
#include "feed/xml/xml_chars.h"
#include "feed/xml/xml_reader_state.h"
#include "util/ascii.h"
#include "util/quote.h"
#include "util/strings.h"
#include "util/utf8.h"
#include "util/word_scan.h"

namespace repowatch {
namespace {

// Byte classes, one table lookup per byte in the scanning loops.
enum : unsigned char {
  kNameByte = 1,      // continues a name
  kUnquotedByte = 2,  // may stand in an unquoted attribute value
  kSpaceByte = 4,     // white space between the parts of a tag
  kPlainByte = 8,     // stands for itself in any run and breaks no rule: printable ASCII
                      // other than "&" and "]", tab and LF
};

struct ByteTable {
  unsigned char flags[256];
  constexpr ByteTable() : flags() {
    for (int c = 0; c < 256; ++c) {
      unsigned char f = 0;
      if (IsXmlNameByte(static_cast<unsigned char>(c))) f |= kNameByte;
      if (IsAsciiAlnum(static_cast<char>(c)) || c == '_' || c == ':' || c == '-')
        f |= kUnquotedByte;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') f |= kSpaceByte;
      if ((c >= 0x20 && c < 0x7F && c != '&' && c != ']') || c == '\t' || c == '\n') {
        f |= kPlainByte;
      }
      flags[c] = f;
    }
  }
};
constexpr ByteTable kBytes;

// The texts are scanned a machine word at a time (util/word_scan.h).
using Word = ScanWord;
constexpr size_t kWordBytes = kScanWordBytes;

// Marks the bytes of `word` below 0x20 or at 0x80 and above.
Word ControlOrHighMask(Word word) { return BytesFrom0x80(word) | BytesBelow(word, 0x20); }

// The index of the first byte of the word at `bytes` that `mask` marks: "&" (when
// `references`) or CR.
size_t FirstMarkedTextByte(Word mask, const char* bytes, bool references) {
  if constexpr (std::endian::native == std::endian::little) {
    return FirstMarkedByte(mask);
  } else {
    size_t k = 0;
    while (bytes[k] != '\r' && (!references || bytes[k] != '&')) ++k;
    return k;
  }
}

bool Has(unsigned char byte, unsigned char flag) { return (kBytes.flags[byte] & flag) != 0; }

// The character of a predefined entity, or 0.
char PredefinedEntity(std::string_view name) {
  switch (name.size()) {
    case 2:
      if (name[1] != 't') return 0;
      return name[0] == 'l' ? '<' : name[0] == 'g' ? '>' : 0;
    case 3: return name == "amp" ? '&' : 0;
    case 4: return name == "apos" ? '\'' : name == "quot" ? '"' : 0;
    default: return 0;
  }
}

// "&lt;", "&gt;", "&amp;" and "&quot;", the references that escaped markup is made of, given
// the bytes after the "&", of which at least five may be read: the bytes they take after the
// "&", with *c set to the character they stand for; 0 for any other reference.
[[gnu::always_inline]] inline size_t CommonReference(const char* r, char* c) {
  if (r[1] == 't' && r[2] == ';' && (r[0] == 'l' || r[0] == 'g')) {
    *c = r[0] == 'l' ? '<' : '>';
    return 3;
  }
  if (r[0] == 'a' && r[1] == 'm' && r[2] == 'p' && r[3] == ';') {
    *c = '&';
    return 4;
  }
  if (r[0] == 'q' && r[1] == 'u' && r[2] == 'o' && r[3] == 't' && r[4] == ';') {
    *c = '"';
    return 5;
  }
  return 0;
}

// The value of pseudo-attribute `name` in an XML declaration's content: from the first place
// where the name is followed directly by "=" and a quote, up to the next quote of that kind.
// nullopt when absent; a value written as "" is present and empty.
std::optional<std::string_view> PseudoAttribute(std::string_view content, std::string_view name) {
  size_t from = 0;
  while (from < content.size()) {
    const size_t at = content.find(name, from);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t eq = at + name.size();
    if (eq + 1 >= content.size()) return std::nullopt;
    from = eq + 1;
    const char quote = content[eq + 1];
    if (content[eq] == '=' && (quote == '"' || quote == '\'')) {
      const size_t end = content.find(quote, eq + 2);
      if (end == std::string_view::npos) return std::nullopt;
      return content.substr(eq + 2, end - (eq + 2));
    }
  }
  return std::nullopt;
}

}  // namespace

int64_t XmlPullReader::State::LineAt(size_t at) {
  if (at > size()) at = size();
  if (at < line_scan_pos) {
    line_scan_pos = 0;
    line_scan_count = 0;
  }
  const char* p = data.data() + line_scan_pos;
  const char* end = data.data() + at;
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (lf == nullptr) break;
    ++line_scan_count;
    p = static_cast<const char*>(lf) + 1;
  }
  line_scan_pos = at;
  return 1 + lines_before + line_scan_count;
}

Error XmlPullReader::State::Syntax(size_t at, std::string_view message) {
  std::string text_of_error = "XML syntax error on line ";
  text_of_error += std::to_string(LineAt(at));
  text_of_error += ": ";
  text_of_error += message;
  return Error{std::move(text_of_error)};
}

bool XmlPullReader::State::FailSyntax(size_t at, std::string_view message, std::string_view detail,
                                      std::string_view tail) {
  std::string full(message);
  full += detail;
  full += tail;
  failure = Syntax(at, full);
  return false;
}

bool XmlPullReader::State::FailLimit(std::string_view before, size_t limit,
                                     std::string_view after) {
  std::string message(before);
  message += std::to_string(limit);
  message += after;
  failure = Error{std::move(message)};
  return false;
}

bool XmlPullReader::State::FailWith(const std::string& message) {
  failure = Error{message};
  return false;
}

bool XmlPullReader::State::CutOff() {
  if (input.ended()) return false;
  need_more = true;
  return true;
}

bool XmlPullReader::State::PastEnd() {
  if (CutOff()) return false;
  pos = size();
  if (stream_error()) return FailWith(*stream_error());
  return FailSyntax(pos, "unexpected EOF");
}

void XmlPullReader::State::Dropped(size_t dropped) {
  if (dropped == 0) return;
  lines_before = LineAt(dropped) - 1;
  offset_before += static_cast<int64_t>(dropped);
  line_scan_pos = 0;
  line_scan_count = 0;
  pos -= dropped;
  if (end_tag_pos >= dropped) end_tag_pos -= dropped;
  if (closing_tag_pos >= dropped) closing_tag_pos -= dropped;
  if (capturing) capture_start -= dropped;
}

void XmlPullReader::State::Refill(size_t token_start) {
  // Each read for one token asks for at least half again what it holds, so a token that
  // spans many pieces of input is read again only a few times; a short one is put together
  // from the front of the next piece, which is then read where it stands.
  constexpr size_t kLeastRead = size_t{4} << 10;
  const size_t keep_from = capturing ? std::min(token_start, capture_start) : token_start;
  const size_t held = size() - keep_from;
  pos = token_start;
  Dropped(keep_from);
  input.Refill(keep_from, std::max(kLeastRead, held / 2));
  data = input.data();
}

void XmlPullReader::State::SkipSpace() {
  while (pos < size() && Has(byte(pos), kSpaceByte)) ++pos;
}

XmlAttribute& XmlPullReader::State::AttributeAt(size_t index) {
  while (attrs.size() <= index) {
    if (spare_attrs.empty()) {
      attrs.emplace_back();
    } else {
      attrs.push_back(std::move(spare_attrs.back()));
      spare_attrs.pop_back();
    }
  }
  return attrs[index];
}

void XmlPullReader::State::KeepAttributes(size_t count) {
  while (attrs.size() > count) {
    spare_attrs.push_back(std::move(attrs.back()));
    attrs.pop_back();
  }
}

bool XmlPullReader::State::ReadRaw(bool keep) {
  if (passed_run.active) {
    switch (passed_run.kind) {
      case PassedRun::kText: return ReadText(keep);
      case PassedRun::kCdata: return ReadCdata(keep);
      case PassedRun::kComment: return ReadComment(keep);
    }
  }
  if (pos >= size()) {
    if (CutOff()) return false;
    token = Raw::kEnd;
    return true;
  }
  if (data[pos] != '<') return ReadText(keep);
  const size_t tag_pos = pos++;
  if (pos >= size()) return PastEnd();
  switch (data[pos]) {
    case '/': ++pos; return ReadEndTag(tag_pos);
    case '?': ++pos; return ReadProcessingInstruction();
    case '!': ++pos; return ReadBang(keep);
    default: return ReadStartTag(keep);
  }
}

bool XmlPullReader::State::ReadName() {
  if (pos >= size()) return PastEnd();
  if (!Has(byte(pos), kNameByte)) return true;
  const size_t start = pos;
  unsigned char seen = 0;
  while (pos < size() && Has(byte(pos), kNameByte)) seen |= byte(pos++);
  // Checked before more input is asked for, so an endless name is never held.
  if (pos - start > kMaxNameLength) {
    return FailLimit("xml: a name longer than ", kMaxNameLength, " bytes");
  }
  if (pos >= size()) return PastEnd();
  const std::string_view name = data.substr(start, pos - start);
  // An ASCII run of name bytes is a valid name unless it starts with a digit, "." or "-".
  const unsigned char first = byte(start);
  const bool plain = seen < 0x80 && !(first >= '0' && first <= '9') && first != '.' && first != '-';
  if (!plain && !IsValidXmlName(name)) return FailSyntax(pos, "invalid XML name: ", name);
  return true;
}

XmlPullReader::State::Take XmlPullReader::State::ReadQualifiedName(std::string* name_prefix,
                                                                   std::string* name_local) {
  const size_t start = pos;
  if (!ReadName()) return Take::kFailed;
  if (pos == start) return Take::kNone;
  const std::string_view name = data.substr(start, pos - start);
  const size_t colon = name.find(':');
  if (colon != std::string_view::npos && name.find(':', colon + 1) != std::string_view::npos) {
    return Take::kNone;
  }
  if (name_prefix == nullptr) return Take::kTaken;
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) {
    name_prefix->clear();
    name_local->assign(name);
  } else {
    name_prefix->assign(name.substr(0, colon));
    name_local->assign(name.substr(colon + 1));
  }
  return Take::kTaken;
}

XmlPullReader::State::Reference XmlPullReader::State::ParseReference(size_t amp) const {
  const size_t n = size();
  size_t j = amp + 1;
  if (j + 4 < n) {
    char c = 0;
    if (const size_t length = CommonReference(data.data() + j, &c); length != 0) {
      return {c, j + length};
    }
  }
  if (j >= n) return {kReferenceAtEnd, 0};
  if (data[j] == '#') {
    if (++j >= n) return {kReferenceAtEnd, 0};
    int base = 10;
    if (data[j] == 'x') {
      base = 16;
      if (++j >= n) return {kReferenceAtEnd, 0};
    }
    const size_t digits = j;
    uint32_t value = 0;  // saturates just above the largest code point
    for (int d; j < n && (d = DigitValue(static_cast<char>(byte(j)), base)) >= 0; ++j) {
      value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
      if (value > 0x110000) value = 0x110000;
    }
    if (j >= n) return {kReferenceAtEnd, 0};
    if (data[j] == ';' && j > digits && value <= 0x10FFFF) {
      if (value >= 0xD800 && value <= 0xDFFF) return {0xFFFD, j + 1};
      return {static_cast<int32_t>(value), j + 1};
    }
  } else {
    const size_t name_start = j;
    while (j < n && Has(byte(j), kNameByte)) ++j;
    if (j >= n) return {kReferenceAtEnd, 0};
    if (data[j] == ';') {
      if (const char c = PredefinedEntity(data.substr(name_start, j - name_start)); c != 0) {
        return {c, j + 1};
      }
    }
  }
  // Kept as written, up to and including a ";" that ends it.
  return {kKeptReference, data[j] == ';' ? j + 1 : j};
}

int XmlPullReader::State::DecodeReference(size_t amp, char* out, size_t* next) const {
  if (amp + 5 < size()) {  // the common forms without the call
    if (const size_t length = CommonReference(data.data() + amp + 1, out); length != 0) {
      *next = amp + 1 + length;
      return 1;
    }
  }
  const Reference parsed = ParseReference(amp);
  const int32_t reference = parsed.code;
  if (reference == kReferenceAtEnd) return -1;
  *next = parsed.next;
  if (reference == kKeptReference) {
    std::memcpy(out, data.data() + amp, *next - amp);
    return static_cast<int>(*next - amp);
  }
  // A forbidden character is caught when the decoded text is checked.
  return static_cast<int>(PutUtf8(out, static_cast<uint32_t>(reference)));
}

bool XmlPullReader::State::DecodeRun(size_t begin, size_t end, bool references, std::string* out) {
  const char* s = data.data();
  const bool has_cr = std::memchr(s + begin, '\r', end - begin) != nullptr;
  bool ended_inside_reference = false;
  // Decoding never makes the text longer, so the run's length is room enough, also for the
  // word stores below: `written` never passes `i - begin`.
  out->resize_and_overwrite(end - begin, [&](char* buffer, size_t) noexcept {
    size_t written = 0;
    size_t i = begin;
    while (i < end) {
      // Eight bytes at a time: stored whole, counted up to the first byte that needs work.
      bool special_found = false;
      while (i + kWordBytes <= end) {
        const Word word = LoadScanWord(s + i);
        std::memcpy(buffer + written, &word, kWordBytes);
        const Word mask =
            (references ? BytesEqualTo(word, '&') : 0) | (has_cr ? BytesEqualTo(word, '\r') : 0);
        if (mask == 0) {
          i += kWordBytes;
          written += kWordBytes;
          continue;
        }
        const size_t k = FirstMarkedTextByte(mask, s + i, references);
        i += k;
        written += k;
        special_found = true;
        break;
      }
      if (!special_found) {
        while (i < end && s[i] != '\r' && (!references || s[i] != '&')) buffer[written++] = s[i++];
        if (i == end) break;
      }
      if (s[i] == '\r') {
        buffer[written++] = '\n';
        ++i;
        if (i < end && s[i] == '\n') ++i;
        continue;
      }
      const int length = DecodeReference(i, buffer + written, &i);
      if (length < 0) {
        ended_inside_reference = true;
        break;
      }
      written += static_cast<size_t>(length);
    }
    return written;
  });
  if (ended_inside_reference) return PastEnd();
  return true;
}

bool XmlPullReader::State::CheckRun(size_t begin, size_t end, bool references) const {
  const char* s = data.data();
  size_t i = begin;
  while (i < end) {
    // Two words at a time, up to the first byte that needs a look: a control character
    // (tab, LF and CR among them), a non-ASCII byte, or a "#" that may follow the "&" of a
    // character reference. Other references decode to allowed characters or stay as
    // written, so their bytes are checked as they stand.
    if (i + 2 * kWordBytes <= end) {
      const Word word0 = LoadScanWord(s + i);
      const Word word1 = LoadScanWord(s + i + kWordBytes);
      const Word mask0 = ControlOrHighMask(word0) | (references ? BytesEqualTo(word0, '#') : 0);
      const Word mask1 = ControlOrHighMask(word1) | (references ? BytesEqualTo(word1, '#') : 0);
      if ((mask0 | mask1) == 0) {
        i += 2 * kWordBytes;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little) {
        // Marked bytes that are fine as they stand (line ends and tabs, and bytes marked
        // only by the masks' carries) are passed here; the first other one is looked at
        // below.
        size_t stop = end;
        for (size_t half = 0; half < 2 && stop == end; ++half) {
          Word mask = half == 0 ? mask0 : mask1;
          while (mask != 0) {
            const size_t at = i + half * kWordBytes + FirstMarkedByte(mask);
            const unsigned char c = byte(at);
            if (c == '\n' || c == '\t' || c == '\r' || (c >= 0x20 && c < 0x80 && c != '#')) {
              mask &= mask - 1;
              continue;
            }
            stop = at;
            break;
          }
        }
        if (stop == end) {
          i += 2 * kWordBytes;
          continue;
        }
        i = stop;
      }
    }
    const unsigned char c = byte(i);
    if (c == '#' && references && i > begin && s[i - 1] == '&') {
      const Reference reference = ParseReference(i - 1);
      if (reference.code == kReferenceAtEnd || reference.next > end) return false;
      if (reference.code != kKeptReference) {
        if (!IsXmlChar(reference.code)) return false;
        i = reference.next;
        continue;
      }
    }
    if (c < 0x20) {
      if (c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    const int length = XmlCharLength(reinterpret_cast<const unsigned char*>(s + i), end - i);
    if (length == 0) return false;
    i += static_cast<size_t>(length);
  }
  return true;
}

bool XmlPullReader::State::TakeRun(size_t begin, size_t end, Run kind, size_t after,
                                   std::string* out) {
  // A short run of plain bytes (the white space between tags, mostly) is its own text.
  constexpr size_t kShortRun = 32;
  if (end - begin <= kShortRun) {
    size_t i = begin;
    while (i < end && Has(byte(i), kPlainByte)) ++i;
    if (i == end) {
      if (out != nullptr) out->assign(data.substr(begin, end - begin));
      pos = after;
      return true;
    }
  }
  if (kind == Run::kText && !RefuseCdataEnd(begin, end)) return false;
  const bool references = kind != Run::kCdata;
  // A run that is only checked is checked in place. One that reaches the end of the input
  // may end inside a reference, which decoding reports before any character error, so it
  // is decoded like a run that is kept.
  if (out == nullptr && !(references && end == size()) && CheckRun(begin, end, references)) {
    pos = after;
    return true;
  }
  return DecodeAndCheckRun(begin, end, references, after, out);
}

bool XmlPullReader::State::DecodeAndCheckRun(size_t begin, size_t end, bool references,
                                             size_t after, std::string* out) {
  // Decode the run whole, then check the result: the error and where it is reported follow
  // the order in which the rules apply.
  std::string scratch;
  std::string* decoded_text = out != nullptr ? out : &scratch;
  if (!DecodeRun(begin, end, references, decoded_text)) return false;
  pos = after;
  if (auto valid = ValidateXmlText(*decoded_text); !valid) {
    return FailSyntax(pos, valid.error().message);
  }
  return true;
}

bool XmlPullReader::State::RefuseCdataEnd(size_t begin, size_t end) {
  for (size_t p = begin; p < end; ++p) {
    const void* bracket = std::memchr(data.data() + p, ']', end - p);
    if (bracket == nullptr) break;
    p = static_cast<size_t>(static_cast<const char*>(bracket) - data.data());
    if (p + 2 < size() && data[p + 1] == ']' && data[p + 2] == '>') {
      pos = p + 3;
      return FailSyntax(pos, "unescaped ]]> not in CDATA section");
    }
  }
  return true;
}

size_t XmlPullReader::State::PieceEnd(size_t begin, bool cdata, bool keep) const {
  // The last byte stays held: a continuation of the run is never empty.
  size_t end = size() - 1;
  for (int tries = 0; tries < 64; ++tries) {
    // Neither inside a UTF-8 sequence nor after a "]" that may start "]]>"; for a text that
    // is kept, not between the CR and LF of a line end either.
    while (end > begin && ((byte(end) & 0xC0) == 0x80 || data[end - 1] == ']' ||
                           (keep && data[end - 1] == '\r'))) {
      --end;
    }
    if (end <= begin) return 0;
    if (cdata) return end;
    // Nor inside a reference: the last "&" before the cut must end before it.
    size_t amp = end;
    while (amp > begin && data[amp - 1] != '&') --amp;
    if (amp == begin) return end;
    const Reference reference = ParseReference(amp - 1);
    if (reference.code != kReferenceAtEnd && reference.next <= end) return end;
    end = amp - 1;
  }
  return 0;
}

XmlPullReader::State::Take XmlPullReader::State::PassPiece(size_t begin, bool cdata, bool keep) {
  const size_t end = PieceEnd(begin, cdata, keep);
  if (end == 0) return Take::kNone;
  if (!cdata && !RefuseCdataEnd(begin, end)) return Take::kFailed;
  if (keep) {
    // The piece is decoded onto the text; only the piece itself stays in the buffer.
    std::string decoded;
    if (!DecodeRun(begin, end, !cdata, &decoded)) return Take::kFailed;
    if (passed_run.invalid.empty()) {
      if (auto valid = ValidateXmlText(decoded); !valid) {
        passed_run.invalid = std::move(valid.error().message);
      }
    }
    if (!passed_run.active) text.clear();
    text.append(decoded);
  } else if (passed_run.invalid.empty() && !CheckRun(begin, end, !cdata)) {
    std::string decoded;
    if (!DecodeRun(begin, end, !cdata, &decoded)) return Take::kFailed;
    if (auto valid = ValidateXmlText(decoded); !valid) {
      passed_run.invalid = std::move(valid.error().message);
    }
  }
  passed_run.active = true;
  passed_run.kind = cdata ? PassedRun::kCdata : PassedRun::kText;
  pos = end;
  return Take::kTaken;
}

bool XmlPullReader::State::EndPassedRun(size_t begin, size_t end, Run kind, size_t after,
                                        bool keep) {
  passed_run.active = false;
  if (passed_run.invalid.empty()) {
    if (!keep) return TakeRun(begin, end, kind, after, nullptr);
    std::string rest;
    const bool taken = TakeRun(begin, end, kind, after, &rest);
    if (taken) text.append(rest);
    return taken;
  }
  std::string invalid = std::move(passed_run.invalid);
  passed_run.invalid.clear();
  // The rules that come before the character check still apply to the rest of the run.
  if (kind == Run::kText) {
    if (!RefuseCdataEnd(begin, end)) return false;
    if (end == size()) {  // the input may end inside a reference
      std::string decoded;
      if (!DecodeRun(begin, end, true, &decoded)) return false;
    }
  }
  pos = after;
  return FailSyntax(pos, invalid);
}

bool XmlPullReader::State::ReadText(bool keep) {
  const size_t start = pos;
  const void* lt = std::memchr(data.data() + pos, '<', size() - pos);
  if (lt == nullptr && CutOff()) {
    // A long text is taken piece by piece: decoded onto the text when it is kept, checked
    // and let go when it is not.
    if (PassPiece(start, false, keep) == Take::kTaken) resume = pos;
    return false;
  }
  const size_t end =
      lt == nullptr ? size() : static_cast<size_t>(static_cast<const char*>(lt) - data.data());
  const bool taken = passed_run.active
                         ? EndPassedRun(start, end, Run::kText, end, keep)
                         : TakeRun(start, end, Run::kText, end, keep ? &text : nullptr);
  if (!taken) return false;
  token = Raw::kText;
  return true;
}

bool XmlPullReader::State::ReadCdata(bool keep) {
  const size_t start = pos;
  const size_t end = data.find("]]>", pos);
  if (end == std::string_view::npos) {
    if (CutOff()) {
      if (PassPiece(start, true, keep) == Take::kTaken) resume = pos;
      return false;
    }
    passed_run.Clear();
    pos = size();
    if (stream_error()) return FailWith(*stream_error());
    return FailSyntax(pos, "unexpected EOF in CDATA section");
  }
  const bool taken = passed_run.active
                         ? EndPassedRun(start, end, Run::kCdata, end + 3, keep)
                         : TakeRun(start, end, Run::kCdata, end + 3, keep ? &text : nullptr);
  if (!taken) return false;
  token = Raw::kText;
  return true;
}

bool XmlPullReader::State::ReadQuotedValue(char quote, std::string* out) {
  const size_t start = pos;
  const void* q = std::memchr(data.data() + pos, quote, size() - pos);
  const size_t limit =
      q == nullptr ? size() : static_cast<size_t>(static_cast<const char*>(q) - data.data());
  if (const void* lt = std::memchr(data.data() + pos, '<', limit - pos); lt != nullptr) {
    pos = static_cast<size_t>(static_cast<const char*>(lt) - data.data()) + 1;
    return FailSyntax(pos, "unescaped < inside quoted string");
  }
  if (q == nullptr) return PastEnd();
  return TakeRun(start, limit, Run::kAttribute, limit + 1, out);
}

bool XmlPullReader::State::ReadStartTag(bool keep) {
  const Take named = ReadQualifiedName(&prefix, &local);
  if (named == Take::kFailed) return false;
  if (named == Take::kNone) return FailSyntax(pos, "expected element name after <");
  self_closing = false;
  size_t count = 0;
  for (;;) {
    SkipSpace();
    if (pos >= size()) return PastEnd();
    const char c = data[pos];
    if (c == '/') {
      if (++pos >= size()) return PastEnd();
      if (data[pos++] != '>') return FailSyntax(pos, "expected /> in element");
      self_closing = true;
      break;
    }
    if (c == '>') {
      ++pos;
      break;
    }
    XmlAttribute* attribute = keep ? &AttributeAt(count) : nullptr;
    const Take attribute_named =
        ReadQualifiedName(keep ? &attribute->space : nullptr, keep ? &attribute->local : nullptr);
    if (attribute_named == Take::kFailed) return false;
    if (attribute_named == Take::kNone) {
      return FailSyntax(pos, "expected attribute name in element");
    }
    if (++count > kMaxAttributes) {
      return FailLimit("xml: more than ", kMaxAttributes, " attributes on one element");
    }
    SkipSpace();
    if (pos >= size()) return PastEnd();
    if (data[pos] != '=') {
      // An attribute without "=" is its own value.
      if (keep) attribute->value.assign(attribute->local);
      continue;
    }
    ++pos;
    SkipSpace();
    if (pos >= size()) return PastEnd();
    const char quote = data[pos];
    if (quote == '"' || quote == '\'') {
      ++pos;
      if (!ReadQuotedValue(quote, keep ? &attribute->value : nullptr)) return false;
    } else {
      const size_t start = pos;
      while (pos < size() && Has(byte(pos), kUnquotedByte)) ++pos;
      if (pos >= size()) return PastEnd();
      if (keep) attribute->value.assign(data.substr(start, pos - start));
    }
  }
  if (keep) KeepAttributes(count);
  token = Raw::kStartTag;
  return true;
}

bool XmlPullReader::State::ReadEndTag(size_t tag_pos) {
  const Take named = ReadQualifiedName(&end_prefix, &end_local);
  if (named == Take::kFailed) return false;
  if (named == Take::kNone) return FailSyntax(pos, "expected element name after </");
  SkipSpace();
  if (pos >= size()) return PastEnd();
  if (data[pos++] != '>')
    return FailSyntax(pos, "invalid characters between </", end_local, " and >");
  end_tag_pos = tag_pos;
  token = Raw::kEndTag;
  return true;
}

bool XmlPullReader::State::ReadProcessingInstruction() {
  const size_t start = pos;
  if (!ReadName()) return false;
  if (pos == start) return FailSyntax(pos, "expected target name after <?");
  const std::string_view target = data.substr(start, pos - start);
  SkipSpace();
  const size_t end = data.find("?>", pos);
  if (end == std::string_view::npos) return PastEnd();
  const std::string_view content = data.substr(pos, end - pos);
  pos = end + 2;
  text.assign(target);
  text.push_back(' ');
  text.append(content);
  if (target == "xml") {
    if (auto examined = ExamineDeclaration(content); !examined) {
      failure = std::move(examined.error());
      return false;
    }
  }
  token = Raw::kProcessingInstruction;
  return true;
}

Result<void> XmlPullReader::State::ExamineDeclaration(std::string_view content) {
  const std::optional<std::string_view> version = PseudoAttribute(content, "version");
  if (version && *version != "1.0") {
    return Fail("xml: unsupported version " + Quote(*version) + "; only version 1.0 is supported");
  }
  const std::optional<std::string_view> label = PseudoAttribute(content, "encoding");
  if (!label || EqualsIgnoreCase(*label, "utf-8")) return {};
  auto encoding = FindEncoding(*label);
  if (!encoding) {
    return Fail("xml: opening charset " + Quote(*label) + ": " + encoding.error().message);
  }
  // Each switch decodes the rest of the input (already decoded by earlier switches) once
  // more, so their number is bounded: a real document declares its encoding once.
  if (++encoding_switches > kMaxEncodingSwitches) {
    return Fail("xml: more than " + std::to_string(kMaxEncodingSwitches) +
                " declarations switch the encoding");
  }
  // Everything after the declaration is decoded once more; the reader goes on over the
  // result.
  SwitchInput(*encoding);
  return {};
}

void XmlPullReader::State::SwitchInput(const Encoding* encoding) {
  if (capturing) {
    captured.append(data.substr(capture_start, pos - capture_start));
    capture_start = 0;
  }
  lines_before = LineAt(pos) - 1;
  offset_before += static_cast<int64_t>(pos);
  input.AddDecoder(encoding, pos);
  data = input.data();
  pos = 0;
  line_scan_pos = 0;
  line_scan_count = 0;
  end_tag_pos = 0;
  closing_tag_pos = 0;
}

bool XmlPullReader::State::ReadBang(bool keep) {
  if (pos >= size()) return PastEnd();
  const char first = data[pos++];
  if (first == '-') {
    if (pos >= size()) return PastEnd();
    if (data[pos++] != '-') {
      return FailSyntax(pos, "invalid sequence <!- not part of <!--");
    }
    return ReadComment(keep);
  }
  if (first == '[') {
    static constexpr char kCdata[] = "CDATA[";
    for (int i = 0; i < 6; ++i) {
      if (pos >= size()) return PastEnd();
      if (data[pos++] != kCdata[i]) return FailSyntax(pos, "invalid <![ sequence");
    }
    return ReadCdata(keep);
  }
  return ReadDirective(first);
}

bool XmlPullReader::State::ReadComment(bool keep) {
  const size_t start = pos;
  const size_t end = data.find("--", pos);
  if (end == std::string_view::npos || end + 2 >= size()) {
    if (CutOff()) {
      // A long comment is taken piece by piece (onto the text when it is kept). The last
      // byte stays held (and a "--" found at the very end), so no "--" spans a cut.
      const size_t cut = std::min(end == std::string_view::npos ? size() : end, size() - 1);
      if (cut > start) {
        if (keep) {
          if (!passed_run.active) text.clear();
          text.append(data.substr(start, cut - start));
        }
        passed_run.active = true;
        passed_run.kind = PassedRun::kComment;
        pos = cut;
        resume = cut;
      }
      return false;
    }
    passed_run.Clear();
    return PastEnd();
  }
  const bool continued = passed_run.active;
  passed_run.Clear();
  if (data[end + 2] != '>') {
    pos = end + 3;
    return FailSyntax(pos, "invalid sequence \"--\" not allowed in comments");
  }
  if (keep && continued) {
    text.append(data.substr(pos, end - pos));
  } else if (keep) {
    text.assign(data.substr(pos, end - pos));
  }
  pos = end + 3;
  token = Raw::kComment;
  return true;
}

bool XmlPullReader::State::ReadDirective(char first) {
  // Runs to the ">" that matches: nested "<" ">" pairs and quoted strings count, and a
  // comment inside is replaced by one space.
  text.assign(1, first);
  char in_quote = 0;
  int nesting = 0;
  for (;;) {
    if (pos >= size()) return PastEnd();
    char c = data[pos++];
    if (in_quote == 0 && c == '>' && nesting == 0) break;
    for (bool again = true; again;) {
      again = false;
      text.push_back(c);
      if (c == in_quote) {
        in_quote = 0;
      } else if (in_quote != 0) {
        // quoted: no special meaning
      } else if (c == '\'' || c == '"') {
        in_quote = c;
      } else if (c == '>') {
        --nesting;
      } else if (c == '<') {
        static constexpr char kOpen[] = "!--";
        int matched = 0;
        for (; matched < 3; ++matched) {
          if (pos >= size()) return PastEnd();
          c = data[pos++];
          if (c != kOpen[matched]) break;
        }
        if (matched < 3) {
          text.append(kOpen, static_cast<size_t>(matched));
          ++nesting;
          again = true;  // the byte that broke the match is handled as any other
          continue;
        }
        text.pop_back();  // the "<" of the comment
        char b0 = 0, b1 = 0;
        for (;;) {
          if (pos >= size()) return PastEnd();
          c = data[pos++];
          if (b0 == '-' && b1 == '-' && c == '>') break;
          b0 = b1;
          b1 = c;
        }
        text.push_back(' ');
      }
    }
  }
  token = Raw::kDirective;
  return true;
}

}  // namespace repowatch
