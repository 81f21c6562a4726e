/*
 * Finds the installed code tables under a folder, brings one in from elsewhere and deletes one.
 * ListSchemes walks the folder tree through list_folder and keeps each "<name>.pct" that parses as
 * a scheme line and has its ".idx" and ".qdb" beside it. It then sorts the list so that FindScheme
 * can give a stable index. ImportScheme checks everything before it copies anything, then stages
 * the three files in a BuildFolder and publishes them together. RemoveScheme only accepts a
 * relative path that IsSchemePath approves before it deletes the three files.
 */
#include "scheme_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "build_folder.h"
#include "platform/files.h"

namespace codetable {

namespace {

// Case-insensitive test on the last four bytes: "A.PCT" and "a.Pct" both pass, and a name shorter
// than four bytes fails.
bool ends_with_pct(std::string_view file) {
  if (file.size() < 4) return false;
  std::string tail(file.substr(file.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pct";
}

// Strings of different lengths never compare equal; otherwise each byte is compared after tolower.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct CloseDir {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// "a/b/c" gives "a/b", "/c" gives "/", and a bare "c" gives ".".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty when realpath fails, for example for a folder that does not exist; the buffer realpath
// allocates is released with free.
std::string real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Sub-folders nested deeper than this are not looked into: a hostile tree must not make the walk
// endless.
constexpr int kMaxDepth = 8;

// Adds the schemes of `folder` + `relative` and of its sub-folders; hidden entries and links to
// folders are passed over.
void list_folder(const std::string& folder, const std::string& relative, int depth, const SchemeLog& log,
                 std::vector<InstalledScheme>* schemes) {
  const std::string here = relative.empty() ? folder : folder + "/" + relative;
  std::unique_ptr<DIR, CloseDir> dir(::opendir(here.c_str()));
  if (!dir) return;
  std::vector<std::string> entries;
  while (const dirent* entry = ::readdir(dir.get())) entries.emplace_back(entry->d_name);
  for (const std::string& entry : entries) {
    // Also skips "." and "..", so the walk never climbs back up.
    if (entry.empty() || entry[0] == '.') continue;
    const std::string path = here + "/" + entry;
    const std::string file = relative.empty() ? entry : relative + "/" + entry;
    struct stat st;
    // lstat does not follow links, so a link to a folder is not seen as a folder and is never
    // descended into. A folder at kMaxDepth or deeper is not entered; it falls through to the
    // ".pct" test, where it fails is_regular_file.
    if (depth < kMaxDepth && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      // Only folders whose names pass IsTableName are walked. `file` carries the relative path
      // down, so a nested scheme is listed as "a/b.pct".
      if (IsTableName(entry)) list_folder(folder, file, depth + 1, log, schemes);
      continue;
    }
    if (!ends_with_pct(entry)) continue;
    const std::string name = entry.substr(0, entry.size() - 4);
    if (!IsTableName(name) || !is_regular_file(path)) continue;
    std::optional<SchemeLine> line = ReadSchemeFile(path);
    if (!line) continue;
    const std::string base = here + "/" + name;
    // A scheme without its index or data file is logged and left out rather than listed as broken.
    if (!is_regular_file(base + ".idx")) {
      if (log) log("IDX file for " + file + " not found.");
      continue;
    }
    if (!is_regular_file(base + ".qdb")) {
      if (log) log("DB file for " + file + " not found.");
      continue;
    }
    schemes->push_back({file, name, std::move(*line)});
  }
}

// The path of `file` without its ".pct".
std::string_view without_extension(std::string_view file) {
  if (ends_with_pct(file)) file.remove_suffix(4);
  return file;
}

}  // namespace

std::vector<InstalledScheme> ListSchemes(const std::string& folder, const SchemeLog& log) {
  std::vector<InstalledScheme> schemes;
  list_folder(folder, "", 0, log, &schemes);
  // By path as a person reads it, case aside; spellings that differ only in case by their bytes.
  std::sort(schemes.begin(), schemes.end(), [](const InstalledScheme& a, const InstalledScheme& b) {
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // Paths that differ by more than case are ordered ignoring case, so "a.pct" comes before
    // "B.pct". Paths equal but for case fall back to byte order, so "T.pct" comes before "t.pct"
    // and the order stays total.
    if (!equal_ignoring_case(a.file, b.file)) {
      return std::lexicographical_compare(a.file.begin(), a.file.end(), b.file.begin(), b.file.end(),
                                          [&](char x, char y) { return lower(x) < lower(y); });
    }
    return a.file < b.file;
  });
  return schemes;
}

bool IsSchemePath(std::string_view file) {
  // A path starting with '/' is rejected here. Empty parts, as in "a//b" or a trailing '/', and
  // parts such as "..", fail IsTableName below.
  if (file.empty() || file.front() == '/') return false;
  std::size_t at = 0;
  for (;;) {
    const std::size_t slash = file.find('/', at);
    const std::string part(file.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    if (!IsTableName(part)) return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

int FindScheme(const std::vector<InstalledScheme>& schemes, std::string_view wanted) {
  // With no schemes there is nothing to fall back to, hence -1.
  if (schemes.empty()) return -1;
  wanted = without_extension(wanted);
  // The path as spelled first: "t" and "T" may both be installed.
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    if (without_extension(schemes[i].file) == wanted) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    if (equal_ignoring_case(without_extension(schemes[i].file), wanted)) return static_cast<int>(i);
  }
  // When nothing matches, the first scheme in the list is used as the fallback.
  return 0;
}

ImportOutcome ImportScheme(const std::string& scheme_path, const std::string& folder,
                           std::string* missing, std::string* error) {
  std::string ignored;
  // Lets the code below write failure text without testing for a null `error`.
  if (error == nullptr) error = &ignored;
  const std::string source_folder = folder_of(scheme_path);
  // Both folders are resolved through links before they are compared. If either cannot be
  // resolved, the inside-folder check is skipped.
  const std::string real_source = real_path(source_folder);
  const std::string real_folder = real_path(folder);
  // Its own folder or any below it: the table is installed already.
  if (!real_source.empty() && !real_folder.empty() &&
      (real_source == real_folder || real_source.starts_with(real_folder + "/"))) {
    return ImportOutcome::kInsideFolder;
  }

  // Drops the folders and the last extension, so "/tmp/wb.pct" gives "wb".
  const std::string name = GetLastName(scheme_path, "");
  if (!IsTableName(name)) return ImportOutcome::kBadName;
  if (!ReadSchemeFile(scheme_path)) return ImportOutcome::kNotScheme;
  const std::string index_from = source_folder + "/" + name + ".idx";
  const std::string data_from = source_folder + "/" + name + ".qdb";
  if (!is_regular_file(index_from)) {
    if (missing != nullptr) *missing = name + ".idx";
    return ImportOutcome::kMissingIndex;
  }
  if (!is_regular_file(data_from)) {
    if (missing != nullptr) *missing = name + ".qdb";
    return ImportOutcome::kMissingData;
  }

  // Created only after every check has passed, so a rejected import leaves nothing in `folder`.
  std::optional<BuildFolder> parts = BuildFolder::Create(folder, error);
  if (!parts) return ImportOutcome::kFailed;
  // The scheme file is copied last: a dead import's folder that holds it holds a whole table.
  for (const auto& [from, extension] : {std::pair{data_from, ".qdb"}, {index_from, ".idx"}, {scheme_path, ".pct"}}) {
    std::error_code copied;
    if (!platform::files::copy_file_replacing(from, parts->part(name, extension), copied)) {
      *error = "Cannot copy '" + from + "': " + copied.message();
      return ImportOutcome::kFailed;
    }
  }
  // Publish moves the staged parts into `folder` under `name`. Until then the installed table is
  // untouched.
  return parts->Publish(name, error) ? ImportOutcome::kImported : ImportOutcome::kFailed;
}

bool RemoveScheme(const std::string& folder, const std::string& file) {
  // The ".pct" check also guarantees that the four bytes removed below are exactly that extension.
  if (!ends_with_pct(file) || !IsSchemePath(file)) return false;
  const std::string name = file.substr(0, file.size() - 4);
  // `name` keeps its sub-folders, so "a/b.pct" also removes "a/b.idx" and "a/b.qdb". unlink
  // results are ignored, so true is returned even when nothing existed.
  for (const std::string& each : {file, name + ".idx", name + ".qdb"}) {
    ::unlink((folder + "/" + each).c_str());
  }
  return true;
}

}  // namespace codetable
