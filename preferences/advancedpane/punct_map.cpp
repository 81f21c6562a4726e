/*
 * Reads, checks and writes punct.def text against the built-in map. Slots are indexed by the key's
 * byte; the loader overlays accepted lines onto default slots and collects the refused ones,
 * rows_of turns the filled slots into rows, and punct_text writes them back as "key value" lines
 * that the loader accepts again. check_value applies the editor's length rules, counted in UTF-16
 * units.
 */
#include "preferences/advancedpane/punct_map.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/text_lines.h"

namespace advpane {

namespace {

// A line shorter than this, its line end counted as one byte, holds no value.
constexpr std::size_t kShortestLine = 4;

}  // namespace

KeyMapperItems default_key_map() {
  KeyMapperItems slots;
  for (const DefaultKeyMapItem& item : kDefaultKeyMapItems) {
    slots[static_cast<unsigned char>(item.key)] = item.value;
  }
  return slots;
}

// A linear search over the 32 built-in keys.
bool is_punctuation_key(unsigned char key) {
  for (const DefaultKeyMapItem& item : kDefaultKeyMapItems) {
    if (static_cast<unsigned char>(item.key) == key) return true;
  }
  return false;
}

std::vector<RefusedLine> overlay_punct_text(std::string_view text, KeyMapperItems& slots) {
  std::vector<RefusedLine> refused;
  int number = 0;
  for (const platform::text::TextLine& read : platform::text::split_lines(text)) {
    ++number;
    const std::string_view line = read.text;
    if (line.empty()) continue;
    // For example, "x y" with its line end is 4 and is read, while the same text as an unended
    // last line is 3 and is refused; "x" or "x " gets the no-value reason.
    if (line.size() + (read.ended ? 1 : 0) < kShortestLine) {
      // The engine takes no value from such a line either.
      refused.push_back({number, line.size() <= 2 ? "it holds a key but no value"
                                                  : "its value is too short for a last line without a line end"});
      continue;
    }
    const auto key = static_cast<unsigned char>(line[0]);
    // The value starts after the key and one separating byte, whatever that byte is.
    const std::string_view value = line.substr(2);
    if (key == 0 || key >= kPunctKeys) {
      refused.push_back({number, "its key is byte " + std::to_string(key) + ", not ASCII"});
    } else if (!is_punctuation_key(key)) {
      refused.push_back({number, "its key \"" + std::string(1, static_cast<char>(key)) +
                                     "\" is not a punctuation key"});
    } else if (value.size() > kPunctValueMaxBytes) {
      refused.push_back({number, "its value has " + std::to_string(value.size()) +
                                     " bytes, more than " + std::to_string(kPunctValueMaxBytes)});
    } else if (!platform::text::is_valid_utf8(value)) {
      refused.push_back({number, "its value is not UTF-8"});
    } else {
      // An accepted line replaces the default; a later line with the same key wins.
      slots[key] = std::string(value);
    }
  }
  return refused;
}

std::string skipped_lines_text(const std::vector<RefusedLine>& refused) {
  constexpr std::size_t kNamed = 8;
  std::string text;
  for (std::size_t i = 0; i < refused.size() && i < kNamed; ++i) {
    // For example, 10 refused lines give eight "Line n: why." lines and then "... and 2 more.".
    text += (i == 0 ? "" : "\n") + std::string("Line ") + std::to_string(refused[i].line) + ": " + refused[i].why + ".";
  }
  if (refused.size() > kNamed) text += "\n... and " + std::to_string(refused.size() - kNamed) + " more.";
  return text;
}

std::vector<KeyRow> rows_of(const KeyMapperItems& slots) {
  std::vector<KeyRow> rows;
  // Rows come out in ascending byte order of their keys, and empty slots give no row.
  for (std::size_t code = 0; code < slots.size(); ++code) {
    if (!slots[code].empty())
      rows.push_back({std::string(1, static_cast<char>(code)), slots[code]});
  }
  return rows;
}

std::string punct_text(const std::vector<KeyRow>& rows) {
  std::string text;
  // Every row ends with a line end, so its last line passes the length check on the next load.
  for (const KeyRow& row : rows) text += row.key + " " + row.value + "\n";
  return text;
}

bool is_paired_key(std::string_view key) {
  return key.size() == 1 && std::string_view("<>{}'\"").find(key[0]) != std::string_view::npos;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char byte : utf8) {
    // A four-byte lead (0xF0 and up) counts as two units, as a surrogate pair; other leads count
    // one, so "，" (three bytes) is 1.
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte adds nothing
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

ValueCheck check_value(std::string_view key, std::string_view value) {
  // Line breaks are checked first, so a value "\n" is reported as a break rather than by its
  // length.
  if (value.find_first_of("\r\n") != std::string_view::npos) return ValueCheck::HoldsLineBreak;
  const std::size_t length = utf16_length(value);
  // Paired keys need exactly two units, e.g. '<' with "《〈"; other keys take one or two.
  if (is_paired_key(key)) return length == 2 ? ValueCheck::Fits : ValueCheck::NeedsTwo;
  return length == 1 || length == 2 ? ValueCheck::Fits : ValueCheck::NeedsOneOrTwo;
}

const char* value_error_key(ValueCheck check) {
  switch (check) {
    case ValueCheck::NeedsTwo:
      return "ERROR_MAPKEY_LENGTH2";
    case ValueCheck::NeedsOneOrTwo:
      return "ERROR_MAPKEY_LENGTH";
    case ValueCheck::HoldsLineBreak:
      return "ERROR_MAPKEY_LINE_BREAK";
    case ValueCheck::Fits:
      break;
  }
  // Fits has no message, so it gives an empty key.
  return "";
}

std::filesystem::path user_punct_file() {
  const char* home = std::getenv("HOME");
  // An empty path means no user file, and write_punct_file then refuses it.
  if (home == nullptr || home[0] != '/') return {};
  return std::filesystem::path(home) / "Library/KEP/punct.def";
}

bool write_punct_file(const std::filesystem::path& file, std::string_view text,
                      std::error_code& error) {
  if (file.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  // Missing parent folders are made with mode 0700 before the file is written with 0644.
  if (!platform::files::make_directories(file.parent_path(), 0700, error)) return false;
  return platform::files::write_atomic(file, text, error, 0644);
}

}  // namespace advpane
