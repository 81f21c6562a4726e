// The punctuation map punct.def as the editor keeps it: the 32 built-in mappings, the
// 128-slot working copy a file is laid over, the rules a value obeys and the file's text.
//
// A line of the file is the key byte, one separator byte and the value up to the line end.
// The editor reads it as the engine does, through the same line splitter: LF, CRLF and a lone
// CR each end a line and none is part of a value, a later line for a key wins, empty lines are
// passed over. A line too short to hold a value, whose key is not one of the 32 punctuation
// keys, whose value is longer than 31 bytes or is not UTF-8 is refused, and the editor tells
// which and why.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "preferences/advancedpane/punct_defaults.h"

namespace advpane {

inline constexpr std::size_t kPunctKeys = 128;
inline constexpr std::size_t kPunctValueMaxBytes = 31;

// The working copy: one value a key code, empty for no mapping.
using KeyMapperItems = std::array<std::string, kPunctKeys>;

// A row of the editor: the key as a one-character string and its value.
struct KeyRow {
  std::string key;
  std::string value;
  bool operator==(const KeyRow&) const = default;
};

// A refused line of a file: its number from 1 and why.
struct RefusedLine {
  int line = 0;
  std::string why;
};

KeyMapperItems default_key_map();
// Whether `key` is one of the 32 keys of the built-in map, the only keys a map may hold.
bool is_punctuation_key(unsigned char key);
// Lays the lines of a punct.def text over `slots`; the refused lines, in file order.
std::vector<RefusedLine> overlay_punct_text(std::string_view text, KeyMapperItems& slots);
// The refused lines for the user: "Line N: why." each, the first few of many and their count.
std::string skipped_lines_text(const std::vector<RefusedLine>& refused);
// One row a mapped slot, in ascending key order.
std::vector<KeyRow> rows_of(const KeyMapperItems& slots);
// The file's text: a "KEY VALUE\n" line a row, in row order.
std::string punct_text(const std::vector<KeyRow>& rows);

// The keys whose value is an opening and a closing form.
bool is_paired_key(std::string_view key);
// The length of a UTF-8 text in UTF-16 code units, as a text field counts it: a character
// outside the Basic Multilingual Plane counts two.
std::size_t utf16_length(std::string_view utf8);

enum class ValueCheck { Fits, NeedsTwo, NeedsOneOrTwo, HoldsLineBreak };
// Paired keys take exactly two characters, the others one or two. A carriage return or a line
// feed would end the value's line in the file and come back as something else, so no value
// may hold one.
ValueCheck check_value(std::string_view key, std::string_view value);
// The message key of the alert for a value that does not fit; "" for one that does.
const char* value_error_key(ValueCheck check);

// "$HOME/Library/KEP/punct.def"; empty when HOME is unset or relative.
std::filesystem::path user_punct_file();
// Replaces the file atomically with `text`, creating the data folder (0700) when missing;
// false with the reason in `error`, the old file untouched.
bool write_punct_file(const std::filesystem::path& file, std::string_view text,
                      std::error_code& error);

}  // namespace advpane
