#include "app/options.h"

#include <algorithm>
#include <array>
#include <optional>

#include "util/ascii.h"
#include "util/error.h"
#include "util/quote.h"

namespace repowatch {

namespace {

enum class Kind { kText, kSwitch, kInteger };

struct OptionInfo {
  const char* name;
  Kind kind;
  const char* usage;
  const char* default_text;  // shown in the listing unless it is the kind's zero value
};

// In registration order.
constexpr std::array<OptionInfo, 6> kOptionInfos = {{
    {"u", Kind::kText, "指定 GitHub 仓库链接（必填项）", ""},
    {"r", Kind::kSwitch, "解析版本记录 releases.atom", "false"},
    {"c", Kind::kSwitch, "解析提交记录 commits.atom", "false"},
    {"all", Kind::kSwitch, "同时解析 releases.atom 和 commits.atom", "false"},
    {"n", Kind::kInteger, "指定检查的数量", "1"},
    {"o", Kind::kText, "指定输出文件的目录路径（文件夹）", ""},
}};

const OptionInfo* FindOption(std::string_view name) {
  for (const OptionInfo& info : kOptionInfos) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

std::optional<bool> ParseBoolean(std::string_view text) {
  for (std::string_view on : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == on) return true;
  }
  for (std::string_view off : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == off) return false;
  }
  return std::nullopt;
}

// Reads a signed 32-bit integer: optional sign; prefix 0x, 0o or 0b (either case), or a
// leading 0 for octal; single underscores between digits or after the prefix. Fails with
// "parse error", or with "value out of range" for a well-formed value beyond 32 bits.
Result<int32_t> ParseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  bool after_digit = false;  // an underscore may follow a digit or the prefix
  if (text.size() >= 2 && text[0] == '0') {
    const char letter = static_cast<char>(text[1] | 0x20);
    if (letter == 'x') base = 16;
    if (letter == 'o') base = 8;
    if (letter == 'b') base = 2;
    if (base != 10) {
      text.remove_prefix(2);
      after_digit = true;
    }
  }
  if (base == 10 && !text.empty() && text[0] == '0') base = 8;  // the 0 itself is a digit

  // Magnitudes are capped just above 2^31 so that they never overflow.
  const uint64_t kCap = uint64_t{1} << 32;
  uint64_t magnitude = 0;
  bool any_digit = false;
  bool last_was_underscore = false;
  for (char c : text) {
    if (c == '_') {
      if (!after_digit) return Fail("parse error");
      after_digit = false;
      last_was_underscore = true;
      continue;
    }
    const int digit = DigitValue(c, base);
    if (digit < 0) return Fail("parse error");
    magnitude =
        std::min(magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit), kCap);
    any_digit = true;
    after_digit = true;
    last_was_underscore = false;
  }
  if (!any_digit || last_was_underscore) return Fail("parse error");
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) return Fail("value out of range");
  const int64_t value =
      negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return static_cast<int32_t>(value);
}

void SetText(Options* options, std::string_view name, std::string_view value) {
  if (name == "u") options->link.assign(value);
  if (name == "o") options->directory.assign(value);
}

void SetSwitch(Options* options, std::string_view name, bool on) {
  if (name == "r") options->releases = on;
  if (name == "c") options->commits = on;
  if (name == "all") options->all = on;
}

ParsedCommandLine Failed(std::string message) {
  ParsedCommandLine parsed;
  parsed.status = ParseStatus::kFailed;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  size_t next = 0;
  while (next < arguments.size()) {
    const std::string& argument = arguments[next];
    if (argument.size() < 2 || argument[0] != '-') break;
    ++next;
    if (argument == "--") break;
    std::string_view name(argument);
    name.remove_prefix(argument[1] == '-' ? 2 : 1);
    if (name.empty() || name[0] == '-' || name[0] == '=')
      return Failed("bad flag syntax: " + argument);

    std::string_view value;
    bool has_value = false;
    const size_t equals = name.find('=', 1);
    if (equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      has_value = true;
    }

    const OptionInfo* info = FindOption(name);
    if (info == nullptr) {
      if (name == "h" || name == "help") {
        ParsedCommandLine help;
        help.status = ParseStatus::kHelpRequested;
        return help;
      }
      return Failed("flag provided but not defined: -" + std::string(name));
    }

    if (info->kind == Kind::kSwitch) {
      if (!has_value) {
        SetSwitch(&options, name, true);
        continue;
      }
      const std::optional<bool> on = ParseBoolean(value);
      if (!on) {
        return Failed("invalid boolean value " + Quote(value) + " for -" + std::string(name) +
                      ": parse error");
      }
      SetSwitch(&options, name, *on);
      continue;
    }

    if (!has_value) {
      if (next >= arguments.size()) return Failed("flag needs an argument: -" + std::string(name));
      value = arguments[next++];
    }
    if (info->kind == Kind::kText) {
      SetText(&options, name, value);
      continue;
    }
    const Result<int32_t> number = ParseInteger(value);
    if (!number) {
      return Failed("invalid value " + Quote(value) + " for flag -" + std::string(name) + ": " +
                    number.error().message);
    }
    options.count = *number;
  }
  return parsed;
}

std::string UsageListing(std::string_view program_name) {
  std::array<const OptionInfo*, kOptionInfos.size()> sorted;
  for (size_t i = 0; i < kOptionInfos.size(); ++i) sorted[i] = &kOptionInfos[i];
  std::sort(sorted.begin(), sorted.end(), [](const OptionInfo* a, const OptionInfo* b) {
    return std::string_view(a->name) < std::string_view(b->name);
  });

  std::string listing = "Usage of ";
  listing.append(program_name);
  listing += ":\n";
  for (const OptionInfo* info : sorted) {
    std::string entry = "  -";
    entry += info->name;
    if (info->kind == Kind::kText) entry += " string";
    if (info->kind == Kind::kInteger) entry += " int";
    entry += entry.size() <= 4 ? "\t" : "\n    \t";
    for (const char* c = info->usage; *c != '\0'; ++c) {
      if (*c == '\n') {
        entry += "\n    \t";
      } else {
        entry.push_back(*c);
      }
    }
    const std::string_view default_text = info->default_text;
    if (info->kind == Kind::kText && !default_text.empty())
      entry += " (default " + Quote(default_text) + ")";
    if (info->kind == Kind::kInteger && default_text != "0") {
      entry += " (default ";
      entry.append(default_text);
      entry += ")";
    }
    listing += entry;
    listing += "\n";
  }
  return listing;
}

}  // namespace repowatch
