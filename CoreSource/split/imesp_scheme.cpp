// Reading double-pinyin scheme files into ime_schema.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/imelog.h"
#include "platform/files.h"
#include "split/imesp.h"

// The scheme every double-pinyin split reads; a successful load clears it before parsing, so parts
// from an earlier scheme never mix with the new one's.
ime_sp_schema_t ime_schema = {};

namespace {

// kNone covers lines before any header; kIgnored covers headers other than sm, ym and zm, whose
// lines are skipped until the next header.
enum class Section { kNone, kInitials, kFinals, kZeroInitial, kIgnored };

bool is_blank(char c) { return c == ' ' || c == '\t'; }

Section section_named(std::string_view name) {
  if (name == "sm" || name == "SM") return Section::kInitials;
  if (name == "ym" || name == "YM") return Section::kFinals;
  if (name == "zm" || name == "ZM") return Section::kZeroInitial;
  return Section::kIgnored;
}

// Puts the part into the key's first free slot; a key already holding three keeps them.
void add_part(ime_sp_parts_t* parts, std::string_view part) {
  // A part is never empty (a line starting with '=' is refused), so a zero length marks a free
  // slot and slots fill in order.
  for (int slot = 0; slot < IME_SP_PARTS_PER_KEY; ++slot) {
    if (parts->length[slot] != 0) continue;
    std::memcpy(parts->part[slot], part.data(), part.size());
    parts->part[slot][part.size()] = '\0';
    parts->length[slot] = static_cast<std::uint8_t>(part.size());
    return;
  }
}

// One line without its line feed; `section` carries over between lines.
void parse_line(std::string_view line, Section* section, const char* path) {
  std::size_t start = 0;
  while (start < line.size() && is_blank(line[start])) ++start;
  line.remove_prefix(start);
  if (line.empty() || line.front() == ';') return;

  // A header without ']' is skipped and leaves the current section as it was.
  if (line.front() == '[') {
    std::size_t close = line.find(']');
    if (close != std::string_view::npos) *section = section_named(line.substr(1, close - 1));
    return;
  }
  if (*section == Section::kNone || *section == Section::kIgnored) return;

  std::size_t equals = line.find('=');
  // Lines with no '=', nothing before it, or nothing after it are skipped silently.
  if (equals == std::string_view::npos || equals == 0 || equals + 1 >= line.size()) return;
  std::string_view part = line.substr(0, equals);
  // The key is the one character right after '=': "ang=h" files the part "ang" under key 'h';
  // anything after the key is not read.
  const unsigned char key = static_cast<unsigned char>(line[equals + 1]);
  if (key >= IME_SP_KEYS) {
    IME_ERROR("Scheme %s: the key of '%.*s' is not an ASCII character, line refused.", path,
              static_cast<int>(line.size()), line.data());
    return;
  }

  if (*section == Section::kZeroInitial) {
    // Zero-initial lines only set the prefix key, so the part-length limit below does not apply to
    // them.
    if (part == "prefix") ime_schema.prefix = static_cast<char>(key);
    return;
  }
  if (part.size() > IME_SP_PART_LETTERS) {
    IME_ERROR("Scheme %s: part '%.*s' is longer than %d letters, line refused.", path,
              static_cast<int>(part.size()), part.data(), IME_SP_PART_LETTERS);
    return;
  }
  ime_sp_parts_t* table = *section == Section::kInitials ? ime_schema.initials : ime_schema.finals;
  // The key indexes the table directly, which is why keys at or above IME_SP_KEYS are refused
  // above.
  add_part(&table[key], part);
}

}  // namespace

void ime_sp_clear_schema() { ime_schema = {}; }

// Returns -1 only for a null path or an unreadable file, leaving the previous scheme in place;
// refused lines are logged and the load still returns 0.
int ime_load_sp_config(const char* path) {
  if (path == nullptr) return -1;
  // A scheme the user placed: only a regular file of a settings file's size is read.
  std::error_code error;
  const std::optional<std::string> text =
      platform::files::read_file(path, error, platform::files::kMaxSettingsBytes);
  if (!text) {
    IME_ERROR("Open double pinyin scheme %s failed: %s", path, error.message().c_str());
    return -1;
  }
  ime_sp_clear_schema();

  Section section = Section::kNone;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // With no line feed left, the whole rest is the last line and the loop ends after it.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.size() > IME_SP_LINE_BYTES) {
      IME_ERROR("Scheme %s: a line longer than %d bytes is refused.", path, IME_SP_LINE_BYTES);
      continue;
    }
    parse_line(line, &section, path);
  }
  return 0;
}
