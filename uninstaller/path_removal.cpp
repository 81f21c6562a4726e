#include "uninstaller/path_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace kepuninstaller {

namespace fs = std::filesystem;
using platform::UniqueFd;

namespace {

// Deeper trees than this are not walked: the descriptors held on the way are bounded.
constexpr int kMaxDepth = 256;

std::error_code last_error() { return {errno, std::generic_category()}; }

// The folder holding the target, opened by walking down from the base without following a
// link; the target's own name in `leaf`.
UniqueFd open_holder(const Target& target, std::string& leaf, std::error_code& error) {
  error.clear();
  std::vector<std::string> parts;
  for (const fs::path& part : target.relative) {
    const std::string name = part.string();
    if (name.empty() || name == "." || name == ".." || name == "/") {
      error = std::make_error_code(std::errc::invalid_argument);
      return {};
    }
    parts.push_back(name);
  }
  if (parts.empty() || target.base.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  leaf = parts.back();
  parts.pop_back();
  UniqueFd folder(::open(target.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    error = last_error();
    return {};
  }
  for (const std::string& name : parts) {
    UniqueFd next(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      error = last_error();
      return {};
    }
    folder = std::move(next);
  }
  return folder;
}

// The names in an open folder, "." and ".." left out. Takes over `folder`.
std::vector<std::string> names_in(UniqueFd folder, std::error_code& error) {
  std::vector<std::string> names;
  DIR* stream = ::fdopendir(folder.get());
  if (stream == nullptr) {
    error = last_error();
    return names;
  }
  folder.release();
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (errno != 0) error = last_error();
  ::closedir(stream);
  return names;
}

void keep_first(std::error_code& first, const std::error_code& next) {
  if (!first && next) first = next;
}

// Removes `name` in folder `holder`; the first failure goes to `error`, the rest goes on.
void remove_entry(int holder, const std::string& name, int depth, std::error_code& error) {
  struct stat info {};
  if (::fstatat(holder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) keep_first(error, last_error());
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    if (depth >= kMaxDepth) {
      keep_first(error, std::make_error_code(std::errc::filename_too_long));
      return;
    }
    UniqueFd folder(::openat(holder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
      keep_first(error, last_error());
      return;
    }
    // A second descriptor for the walk below: the listing closes the one it reads.
    UniqueFd walk(::dup(folder.get()));
    std::error_code listing;
    const std::vector<std::string> names = names_in(std::move(walk), listing);
    keep_first(error, listing);
    for (const std::string& inner : names) remove_entry(folder.get(), inner, depth + 1, error);
    if (::unlinkat(holder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      keep_first(error, last_error());
    }
    return;
  }
  if (::unlinkat(holder, name.c_str(), 0) != 0 && errno != ENOENT) keep_first(error, last_error());
}

bool may_write_folder(int folder, std::error_code& error) {
  if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0) return true;
  error = errno == EACCES || errno == EPERM || errno == EROFS ? std::make_error_code(std::errc::permission_denied)
                                                                : last_error();
  return false;
}

// Whether every folder inside the folder `name` of `holder` may be emptied.
bool may_empty(int holder, const std::string& name, int depth, std::error_code& error) {
  if (depth >= kMaxDepth) {
    error = std::make_error_code(std::errc::filename_too_long);
    return false;
  }
  UniqueFd folder(::openat(holder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    error = errno == EACCES ? std::make_error_code(std::errc::permission_denied) : last_error();
    return false;
  }
  if (!may_write_folder(folder.get(), error)) return false;
  UniqueFd walk(::dup(folder.get()));
  const std::vector<std::string> names = names_in(std::move(walk), error);
  if (error) return false;
  for (const std::string& inner : names) {
    struct stat info {};
    if (::fstatat(folder.get(), inner.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode) && !may_empty(folder.get(), inner, depth + 1, error)) return false;
  }
  return true;
}

}  // namespace

std::optional<Presence> presence(const Target& target, std::error_code& error) {
  std::string leaf;
  UniqueFd holder = open_holder(target, leaf, error);
  if (!holder) {
    if (error == std::errc::no_such_file_or_directory) {
      error.clear();
      return Presence::Missing;
    }
    return std::nullopt;
  }
  struct stat info {};
  if (::fstatat(holder.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return Presence::Present;
  if (errno == ENOENT) return Presence::Missing;
  error = last_error();
  return std::nullopt;
}

bool remove_target(const Target& target, std::error_code& error) {
  std::string leaf;
  UniqueFd holder = open_holder(target, leaf, error);
  if (!holder) {
    if (error != std::errc::no_such_file_or_directory) return false;
    error.clear();
    return true;
  }
  remove_entry(holder.get(), leaf, 0, error);
  return !error;
}

bool may_remove(const Target& target, std::error_code& error) {
  std::string leaf;
  UniqueFd holder = open_holder(target, leaf, error);
  if (!holder) {
    if (error != std::errc::no_such_file_or_directory) return false;
    error.clear();
    return true;
  }
  struct stat info {};
  if (::fstatat(holder.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    error = last_error();
    return false;
  }
  if (!may_write_folder(holder.get(), error)) return false;
  struct stat folder {};
  if (::fstat(holder.get(), &folder) != 0) {
    error = last_error();
    return false;
  }
  const uid_t me = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && me != 0 && me != folder.st_uid && me != info.st_uid) {
    error = std::make_error_code(std::errc::permission_denied);
    return false;
  }
  return !S_ISDIR(info.st_mode) || may_empty(holder.get(), leaf, 0, error);
}

std::optional<fs::path> link_on_the_way(const Target& target) {
  fs::path way = target.base;
  const fs::path folder = target.relative.parent_path();
  for (const fs::path& part : folder) {
    way /= part;
    struct stat st {};
    if (::lstat(way.c_str(), &st) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) return way;
  }
  return std::nullopt;
}

}  // namespace kepuninstaller
