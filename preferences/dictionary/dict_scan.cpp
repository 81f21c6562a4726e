/*
 * Lists the dictionary folders of a base folder and reads each one's dict.info into a key-to-value
 * map for the pane's table. scan_dictionaries walks the base folder in the folder's own order and
 * keeps the names is_listed_name accepts that are real folders. read_entry parses each folder's
 * dict.info line by line through parse_info_line. A folder with a uid.info is marked daruz and
 * given that file's text when it is valid UTF-8, and cell_text uses that mark to choose which key
 * fills each column. listed_form gives the lowercased-extension name that dict_copy.cpp names a
 * new folder with.
 */
#include "preferences/dictionary/dict_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <system_error>

#include "platform/text.h"

namespace dictpane {

namespace fs = std::filesystem;

namespace {

// Names that begin with this prefix are left out of the list.
constexpr std::string_view kStagingPrefix = "__new__";
// uid.info holds a number; anything much longer is not one worth showing.
constexpr std::size_t kMaxUidFile = 4096;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// A '\0' also counts as the end of a line.
bool is_line_end(char c) { return c == '\r' || c == '\n' || c == '\0'; }

bool is_utf8(std::string_view text) { return platform::text::is_valid_utf8(text); }

// Only A to Z are folded, so every other byte, UTF-8 bytes included, must match exactly.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The uid.info text, when the file reads whole as UTF-8.
std::optional<std::string> read_uid(const fs::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  // One byte more than the limit is read so that an over-long file can be told apart: a read of
  // 4097 bytes means the file is too long, and a read of 4096 is accepted.
  std::string text(kMaxUidFile + 1, '\0');
  const std::size_t read = std::fread(text.data(), 1, text.size(), file.get());
  if (std::ferror(file.get()) || read > kMaxUidFile) return std::nullopt;
  text.resize(read);
  if (!is_utf8(text)) return std::nullopt;
  return text;
}

// A folder whose dict.info cannot be opened is not listed. A line longer than kMaxInfoLine arrives
// in pieces through fgets, and each piece is parsed as a line of its own.
std::optional<DictEntry> read_entry(const fs::path& folder) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> info(
      std::fopen((folder / "dict.info").c_str(), "r"), &std::fclose);
  if (!info) return std::nullopt;
  const fs::path uid_file = folder / "uid.info";
  std::error_code ignored;
  const bool has_uid = fs::exists(uid_file, ignored);

  DictEntry entry;
  entry.path = folder;
  char line[kMaxInfoLine + 1];
  while (std::fgets(line, sizeof line, info.get()) != nullptr) {
    std::optional<InfoLine> parsed = parse_info_line(line);
    if (!parsed) continue;
    // A later line with the same key replaces the earlier value.
    entry.info[parsed->key] = parsed->value;
    // daruz and uid are set only when at least one line of dict.info parses.
    if (has_uid) {
      entry.daruz = true;
      entry.uid = read_uid(uid_file);
    }
  }
  return entry;
}

}  // namespace

const std::string* DictEntry::find(std::string_view key) const {
  auto found = info.find(key);
  return found == info.end() ? nullptr : &found->second;
}

std::optional<InfoLine> parse_info_line(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && is_blank(line[at])) ++at;
  // Empty lines, lines of blanks only and lines whose first word starts with # set nothing.
  if (at == line.size() || is_line_end(line[at]) || line[at] == '#') return std::nullopt;
  const std::size_t key_start = at;
  while (at < line.size() && !is_blank(line[at]) && !is_line_end(line[at])) ++at;
  // A key the line ends after sets nothing.
  if (at == line.size() || !is_blank(line[at])) return std::nullopt;
  InfoLine parsed;
  // The key and value are cut to kMaxInfoKey and kMaxInfoValue bytes; a cut inside a UTF-8
  // character then fails the check below, and the line is dropped.
  parsed.key = line.substr(key_start, std::min(at - key_start, kMaxInfoKey));
  while (at < line.size() && is_blank(line[at])) ++at;
  const std::size_t value_start = at;
  while (at < line.size() && !is_line_end(line[at])) ++at;
  // The value may be empty, since "NAME \n" gives NAME with "". Blanks inside the value, and any
  // at its end, are kept.
  parsed.value = line.substr(value_start, std::min(at - value_start, kMaxInfoValue));
  if (!is_utf8(parsed.key) || !is_utf8(parsed.value)) return std::nullopt;
  return parsed;
}

// Only the extensions .dict and .scel are listed, matched case-sensitively and with a name before
// the dot, and system.dict in any letter case is left out.
bool is_listed_name(std::string_view name) {
  if (name.empty() || name.starts_with(kStagingPrefix)) return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  if (extension != "dict" && extension != "scel") return false;
  return !equal_ignoring_case(name, "system.dict");
}

std::string lower_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // No dot, or a dot only at the front as in ".hidden", gives no extension.
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

std::string listed_form(std::string_view name) {
  const std::string extension = lower_extension(name);
  if (extension.empty()) return std::string(name);
  // Only the extension changes, so "My Words.SCEL" becomes "My Words.scel"; a name without one, or
  // ending in a dot, comes back unchanged.
  return std::string(name.substr(0, name.size() - extension.size())) + extension;
}

std::vector<DictEntry> scan_dictionaries(const fs::path& base) {
  std::vector<DictEntry> entries;
  if (base.empty()) return entries;
  std::error_code ignored;
  // The base folder is made when it is missing; if it still cannot be opened, the list comes back
  // empty instead of failing.
  fs::create_directories(base, ignored);
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(base.c_str()), &::closedir);
  if (!folder) return entries;
  // The folder's own order, as a walk of it returns the names.
  while (const dirent* item = ::readdir(folder.get())) {
    const std::string_view name = item->d_name;
    if (name == "." || name == ".." || !is_listed_name(name)) continue;
    const fs::path path = base / item->d_name;
    struct stat status {};
    // lstat does not follow links, so a link named like a dictionary is not listed.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    if (std::optional<DictEntry> entry = read_entry(path)) entries.push_back(std::move(*entry));
  }
  return entries;
}

// Unknown columns give nullopt. For a daruz entry, NAME reads USER and AUTHOR reads DESCRIPTION;
// for any other entry the two keys are swapped.
std::optional<std::string> cell_text(
    const DictEntry& entry, std::string_view column,
    const std::function<std::string(std::string_view key)>& placeholder) {
  std::string_view key;
  std::string_view placeholder_key;
  if (column == "NAME") {
    key = entry.daruz ? "USER" : "DESCRIPTION";
    placeholder_key = "NO_DICT_NAME";
  } else if (column == "AUTHOR") {
    key = entry.daruz ? "DESCRIPTION" : "USER";
    placeholder_key = "NO_DICT_AUTHOR";
  } else if (column == "DATE") {
    key = "DATE";
    placeholder_key = "NO_DICT_DATE";
  } else if (column == "COUNT") {
    key = "TOTAL_COUNT";
    placeholder_key = "NO_DICT_COUNT";
  } else {
    return std::nullopt;
  }
  if (const std::string* value = entry.find(key)) return *value;
  // A key missing from dict.info is filled with the caller's placeholder for that column, such as
  // NO_DICT_DATE for DATE.
  return placeholder(placeholder_key);
}

}  // namespace dictpane
