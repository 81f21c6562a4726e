#include "text/punct.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/datafolder.h"
#include "base/filestamp.h"
#include "base/imelog.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/text_lines.h"

ime_punct_t ime_punct[IME_PUNCT_KEYS];

namespace {

ime_file_stamp_t loaded_stamp;
bool loaded = false;

// A line shorter than this, its line end counted as one byte, holds no value.
constexpr std::size_t kShortestLine = 4;

// Where punct.def is read from now. The user's map is looked for in the data folder each time,
// not through the resource cache: the preferences program writes one while the server runs,
// and it must take over from the shipped map at the next reload.
int resolve_punct_path(char (&path)[512]) {
  if (const char* folder = QAGetAppSupportPath()) {
    const std::string user_map = std::string(folder) + "/punct.def";
    ime_file_stamp_t ignored;
    if (user_map.size() < sizeof path && ime_file_stamp_t::of(user_map, &ignored)) {
      std::memcpy(path, user_map.c_str(), user_map.size() + 1);
      return 0;
    }
  }
  return ime_get_resource_filename("punct.def", path);
}

}  // namespace

int ime_parse_punct(const std::string& text, ime_punct_t (&table)[IME_PUNCT_KEYS]) {
  std::memset(table, 0, sizeof table);
  int refused = 0;
  for (const platform::text::TextLine& read : platform::text::split_lines(text)) {
    const std::string_view line = read.text;
    if (line.size() + (read.ended ? 1 : 0) < kShortestLine) continue;
    const auto key = static_cast<unsigned char>(line[0]);
    const std::string_view value = line.substr(2);
    if (key >= IME_PUNCT_KEYS || value.size() > IME_PUNCT_TEXT_MAX ||
        line.size() > IME_PUNCT_LINE_MAX || !platform::text::is_valid_utf8(value)) {
      ++refused;
      continue;
    }
    ime_punct_t& entry = table[key];
    std::memset(&entry, 0, sizeof entry);
    std::memcpy(entry.text, value.data(), value.size());
    entry.length = static_cast<std::uint16_t>(value.size());
  }
  return refused;
}

int ime_load_punct() {
  char path[512];
  if (resolve_punct_path(path) != 0) return -1;
  ime_file_stamp_t stamp;
  if (!ime_file_stamp_t::of(path, &stamp)) {
    IME_ERROR("Punct file '%s' not found.", path);
    return -1;
  }
  if (loaded && stamp == loaded_stamp) {
    IME_DEBUG("[%s] not changed.[%lld,%lld]", path, loaded_stamp.seconds, stamp.seconds);
    return 0;
  }
  IME_DEBUG("Loading punct from '%s' ...", path);
  std::error_code error;
  std::optional<std::string> text =
      platform::files::read_file(path, error, platform::files::kMaxSettingsBytes);
  if (!text) {
    IME_ERROR("Open file \"%s\" failed!:%s", path, error.message().c_str());
    return -1;
  }
  int refused = ime_parse_punct(*text, ime_punct);
  if (refused > 0) {
    IME_ERROR("%d lines of '%s' refused: a key above 127, a value over 31 bytes or not UTF-8.", refused, path);
  }
  loaded_stamp = stamp;
  loaded = true;
  return 0;
}

void ime_forget_punct() {
  loaded = false;
  loaded_stamp = {};
}
