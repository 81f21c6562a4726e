/*
 * Turns items picked in an open panel into program paths, and finds installed desktop entries to
 * name and picture those programs. A desktop file is read line by line for its [Desktop Entry]
 * group, and that group's Exec line is split into words to find the program. ApplicationCatalogue
 * reads every entry under the XDG data folders once and keys each by the last part of its program.
 * entry_for and icon_for match a listed path against those keys, and icon_for tries hicolor sizes
 * and pixmaps for a PNG that loads. Environment variables are read anew at each call.
 */
#include "preferences/advancedpane/linux_apps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace advpane {
namespace fs = std::filesystem;
namespace {

// The folders holding desktop entries, most personal first.
std::vector<fs::path> data_folders() {
  std::vector<fs::path> folders;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Only an absolute XDG_DATA_HOME counts; otherwise HOME/.local/share is used when HOME is
  // absolute, and neither is added when both fail.
  if (data_home != nullptr && *data_home == '/') {
    folders.emplace_back(data_home);
  } else if (home != nullptr && *home == '/') {
    folders.push_back(fs::path(home) / ".local/share");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // Using <= visits the part after a trailing colon: "/a:" gives "/a" and then an empty part,
  // which is dropped, as relative parts are.
  while (start <= list.size()) {
    const std::size_t colon = list.find(':', start);
    // When no colon is left, colon - start is huge, so substr takes the rest of the list.
    const std::string part = list.substr(start, colon - start);
    if (!part.empty() && part.front() == '/') folders.emplace_back(part);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return folders;
}

bool is_executable_file(const fs::path& path) {
  // stat follows symlinks; the target must be a regular file that the calling user may execute.
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// A program named without a folder, looked for on PATH as a shell would.
std::string on_path(const std::string& program) {
  // A name holding a slash, even a relative one, is returned untouched.
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to two folders, but a set and empty PATH gives no folders, so the
  // bare name comes back.
  std::string list = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t colon = list.find(':', start);
    const fs::path folder = list.substr(start, colon - start);
    if (!folder.empty() && is_executable_file(folder / program)) return (folder / program).string();
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return program;
}

// The words of an Exec line, double quotes grouping, a backslash taking the next character.
std::vector<std::string> exec_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A backslash at the very end has nothing to take, so it falls to the last branch and is kept.
    if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      any = true;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(std::move(word));
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(std::move(word));
  return words;
}

std::string last_part(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

fs::path applications_folder() {
  // "/" is the answer when neither folder exists.
  for (const char* folder : {"/usr/share/applications", "/usr/bin"}) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return folder;
  }
  return "/";
}

std::optional<DesktopEntry> read_desktop_entry(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  DesktopEntry entry;
  bool in_entry = false, seen_group = false;
  std::string exec;
  std::string line;
  // Desktop files are small; a longer one is no desktop entry worth reading on.
  std::size_t lines = 0;
  // The count is taken after each line is read, so at most 9999 lines are looked at.
  while (std::getline(in, line) && ++lines < 10000) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any later group switches this off, so keys in groups such as desktop actions are ignored.
      in_entry = line == "[Desktop Entry]";
      // A file that never opens [Desktop Entry] is refused; one that opens it without an Exec line
      // gives an entry with an empty program.
      seen_group = seen_group || in_entry;
      continue;
    }
    if (!in_entry) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // Spaces around '=' are trimmed, so "Name = X" reads as Name; localized keys such as Name[de]
    // do not match, and a repeated key keeps the last value.
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (key == "Name") entry.name = value;
    if (key == "Icon") entry.icon = value;
    if (key == "Exec") exec = value;
  }
  if (!seen_group) return std::nullopt;
  std::vector<std::string> words = exec_words(exec);
  std::size_t first = 0;
  // The last part is compared, so /usr/bin/env counts too; every following word holding '=' is
  // skipped, e.g. "env A=1 B=2 prog %U" gives prog.
  if (first < words.size() && last_part(words[first]) == "env") {
    ++first;
    while (first < words.size() && words[first].find('=') != std::string::npos) ++first;
  }
  if (first < words.size()) entry.program = words[first];
  return entry;
}

ChosenApplication application_of(const fs::path& chosen) {
  std::error_code error;
  // An ".app" name that is not a folder falls through to the checks below.
  if (chosen.extension() == ".app" && fs::is_directory(chosen, error)) return {chosen.string(), {}};
  if (chosen.extension() == ".desktop") {
    const std::optional<DesktopEntry> entry = read_desktop_entry(chosen);
    if (!entry || entry->program.empty()) {
      return {{}, chosen.string() + " names no program to start"};
    }
    // The program is resolved against PATH when it is chosen, not when it is started.
    return {on_path(entry->program), {}};
  }
  if (is_executable_file(chosen)) return {chosen.string(), {}};
  return {{}, chosen.string() + " is neither a program nor a desktop entry"};
}

ApplicationCatalogue::ApplicationCatalogue() {
  for (const fs::path& folder : data_folders()) {
    std::error_code error;
    // A missing folder sets error and the loop does not run; an error while advancing ends that
    // folder only.
    fs::directory_iterator it(folder / "applications", error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      if (it->path().extension() != ".desktop") continue;
      std::optional<DesktopEntry> entry = read_desktop_entry(it->path());
      if (!entry || entry->program.empty()) continue;
      // Duplicates are all kept; entry_for returns the first, so a more personal folder wins,
      // while within one folder the iteration order decides.
      entries_.emplace_back(last_part(entry->program), std::move(*entry));
    }
  }
}

const DesktopEntry* ApplicationCatalogue::entry_for(const fs::path& path) const {
  const std::string program = path.filename().string();
  // Bundle folders and paths with no last part never match.
  if (program.empty() || path.extension() == ".app") return nullptr;
  for (const auto& [name, entry] : entries_) {
    if (name == program) return &entry;
  }
  return nullptr;
}

std::optional<platform::ui::CellImage> ApplicationCatalogue::icon_for(const fs::path& path) const {
  const DesktopEntry* entry = entry_for(path);
  if (entry == nullptr || entry->icon.empty()) return std::nullopt;
  std::vector<fs::path> candidates;
  // An absolute Icon is the only candidate, whatever its extension.
  if (entry->icon.front() == '/') {
    candidates.emplace_back(entry->icon);
  } else {
    for (const fs::path& folder : data_folders()) {
      // 32x32 is tried first, then 48, 64, 24, 128 and 256, each folder before the next one.
      for (const char* size : {"32x32", "48x48", "64x64", "24x24", "128x128", "256x256"}) {
        candidates.push_back(folder / "icons/hicolor" / size / "apps" / (entry->icon + ".png"));
      }
      candidates.push_back(folder / "pixmaps" / (entry->icon + ".png"));
    }
  }
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    // A file that fails to load just moves the search on to the next candidate.
    if (!fs::is_regular_file(candidate, error)) continue;
    if (std::optional<platform::ui::CellImage> image =
            platform::ui::load_cell_image(candidate, nullptr)) {
      return image;
    }
  }
  return std::nullopt;
}

}  // namespace advpane
