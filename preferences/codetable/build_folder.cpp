#include "build_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "scheme_line.h"

namespace codetable {

namespace {

// Two dots: no table name begins with a dot, so no part or temporary file of a table can bear
// such a name, and the pane's listing passes over hidden entries.
constexpr std::string_view kPrivatePrefix = "..build.";
constexpr int kCreateAttempts = 4;

constexpr std::string_view kData = ".qdb";
constexpr std::string_view kIndex = ".idx";
constexpr std::string_view kScheme = ".pct";
constexpr std::string_view kCounters = ".freq";

std::string joined(const std::string& folder, const std::string& name, std::string_view extension) {
  return folder + "/" + name + std::string(extension);
}

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Flushes a file or a folder's entries to disk.
bool sync_path(const std::string& path, int flags) {
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
  return fd && ::fsync(fd.get()) == 0;
}

// The old counters numbered the old records; kept, they would lift the wrong texts of the new
// ones. The engine makes a zeroed file of the right size when it next opens the table.
bool drop_counters(const std::string& folder, const std::string& name) {
  return ::unlink(joined(folder, name, kCounters).c_str()) == 0 || errno == ENOENT;
}

// Moves the parts of table `name` from `from` into the code-table folder `to`. The input method
// reads the scheme file, then maps the data file, then opens the index (and the pane lists a
// table only when all three exist), so:
//  - the scheme file goes last: a table has no scheme file until its other parts are whole, and
//    whoever reads a new scheme file finds the new data file and index, which it opens later;
//  - the data file goes before the index, in the order the engine opens them: a reader pairs a
//    new data file with an old index only when both its opens fall between these two moves, not
//    whenever its opens straddle one. Even then it gives no wrong text: it checks every record
//    at an index offset against the code asked, so a foreign index finds less, never another
//    code's texts;
//  - the counters go before anything moves (a failure then changes nothing) and again once the
//    data file is in place, in case a reader of the old one made them anew meanwhile.
// `resuming` finishes a dead build's publishing: a part already moved is passed over, and nothing
// is taken back. Otherwise a failed move takes the parts moved before away again: a reader refuses
// a table with a missing part, not one with a foreign part.
bool publish_parts(const std::string& from, const std::string& to, const std::string& name, bool resuming,
                   const PublishStep& step, std::string* error) {
  constexpr std::array<std::string_view, 3> kOrder = {kData, kIndex, kScheme};
  if (!drop_counters(to, name)) {
    *error = system_error("Cannot remove the old counters '" + joined(to, name, kCounters) + "'");
    return false;
  }
  // Whatever a crash keeps of the moves below, it keeps whole parts.
  for (const std::string_view extension : kOrder) {
    const std::string part = joined(from, name, extension);
    if (is_regular_file(part) && !sync_path(part, 0)) {
      *error = system_error("Cannot flush '" + part + "'");
      return false;
    }
  }
  std::vector<std::string> moved;
  for (const std::string_view extension : kOrder) {
    const std::string part = joined(from, name, extension);
    const std::string target = joined(to, name, extension);
    if (resuming && extension != kScheme && !is_regular_file(part)) continue;
    if (!is_regular_file(part) || ::rename(part.c_str(), target.c_str()) != 0) {
      *error = is_regular_file(part) ? system_error("Cannot move '" + part + "' to '" + target + "'")
                                     : "The build left no file '" + part + "'.";
      if (!resuming) {
        for (const std::string& each : moved) ::unlink(each.c_str());
      }
      return false;
    }
    moved.push_back(target);
    if (extension == kData) drop_counters(to, name);
    if (step) step(target);
  }
  sync_path(to, O_DIRECTORY);
  return true;
}

// The table a dead build was publishing: the one scheme file still in its folder while its data
// file or index is not (they go first). Nothing when publishing had not begun.
std::optional<std::string> half_published(const std::string& dead) {
  std::error_code error;
  std::optional<std::string> found;
  for (const auto& entry : platform::files::list_directory(dead, error, /*include_hidden=*/true)) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(kScheme)) continue;
    const std::string name = file.substr(0, file.size() - kScheme.size());
    if (found || !IsTableName(name) || !is_regular_file(entry.path().string())) return std::nullopt;
    found = name;
  }
  if (!found) return std::nullopt;
  const bool begun = !is_regular_file(joined(dead, *found, kData)) || !is_regular_file(joined(dead, *found, kIndex));
  return begun ? found : std::nullopt;
}

}  // namespace

std::optional<BuildFolder> BuildFolder::Create(const std::string& folder, std::string* error) {
  // A folder that a cleaner took between mkdtemp and flock is made anew.
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::error_code made;
    const auto path = platform::files::make_temp_directory(folder, kPrivatePrefix, made);
    if (!path) {
      *error = "Cannot create a build folder in '" + folder + "': " + made.message();
      return std::nullopt;
    }
    if (platform::UniqueFd lock = platform::files::lock_folder_if_free(*path)) {
      return BuildFolder(std::move(lock), folder, path->string());
    }
  }
  *error = "Cannot lock a build folder in '" + folder + "'.";
  return std::nullopt;
}

BuildFolder::BuildFolder(BuildFolder&& other) noexcept
    : fd_(std::move(other.fd_)),
      folder_(std::move(other.folder_)),
      path_(std::exchange(other.path_, {})) {}

BuildFolder::~BuildFolder() {
  // Still locked while it goes, so that no cleaner takes it for a dead build's meanwhile.
  if (!path_.empty()) {
    std::error_code ignored;
    platform::files::remove_tree(path_, ignored);
  }
}

std::string BuildFolder::part(const std::string& name, std::string_view extension) const {
  return joined(path_, name, extension);
}

bool BuildFolder::Publish(const std::string& name, std::string* error, const PublishStep& step) {
  return publish_parts(path_, folder_, name, /*resuming=*/false, step, error);
}

int RemoveAbandonedBuilds(const std::string& folder, const SchemeLog& log) {
  platform::files::remove_stale_temporaries(folder);
  std::error_code error;
  int removed = 0;
  for (const auto& entry : platform::files::list_directory(folder, error, /*include_hidden=*/true)) {
    const std::string path = entry.path().string();
    if (!entry.path().filename().string().starts_with(kPrivatePrefix)) continue;
    // Held: a build is under way, in this process or another.
    const platform::UniqueFd lock = platform::files::lock_folder_if_free(path);
    if (!lock) continue;
    if (const std::optional<std::string> name = half_published(path)) {
      std::string why;
      const bool finished = publish_parts(path, folder, *name, /*resuming=*/true, {}, &why);
      if (log) {
        log(finished ? "Finished putting '" + *name + "' in place, which a build that did not finish had begun."
                     : "Finishing '" + *name + "' failed: " + why);
      }
    }
    if (platform::files::remove_tree(path, error)) {
      if (log) log("Removed '" + path + "', left by a build that did not finish.");
      ++removed;
    } else if (log) {
      log("Remove '" + path + "' failed: " + error.message());
    }
  }
  return removed;
}

}  // namespace codetable
