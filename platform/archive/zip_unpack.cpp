/*
 * Unpacks a zip archive into a destination folder, checking everything before writing anything.
 * plan_entries checks each entry against the limits, its name's encoding and characters, its path
 * components, its file type and encryption, and builds the list of relative paths. An optional
 * arrangement may then edit or refuse that list. The entries are written into a fresh hidden
 * folder beside the destination, each walked from that folder's root through descriptors, and the
 * finished folder is swapped into place whole. BuildFolder removes the partial folder on each
 * failing return, so a failure leaves the destination as it was.
 */
#include "platform/archive/zip_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

namespace platform::archive {

namespace {

namespace fs = std::filesystem;

// Checked per component in split_entry_path; a 256-byte folder or file name is refused.
constexpr std::size_t kMaxNameBytes = 255;  // one path component, as the file system allows
// Counted after empty and "." components are dropped, so "a/./b" has depth 2.
constexpr std::size_t kMaxDepth = 32;       // folders within folders in one entry's path

// Lets ZipArchive close the read-only archive without writing it back, on every return from
// unpack.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

// Turns the code zip_open reports into text, with a zip_error_t made and freed just for that.
std::string zip_code_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// On failure the pointer is null and failure holds kUnreadable; callers test the pointer.
ZipArchive open_archive(const std::string& path, Failure& failure) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) failure = {kUnreadable, "cannot open " + path + ": " + zip_code_text(code)};
  return ZipArchive(archive);
}

// The entry's name in UTF-8: packages made on Chinese systems spell names in GB 18030
// without flagging it, and skin.ini (decoded from GB 18030) names the pictures that way.
std::optional<std::string> entry_name(zip_t* archive, zip_uint64_t index, Failure& failure) {
  // ZIP_FL_ENC_RAW gives the bytes as stored, whatever the archive flags, so the checks below
  // decide the encoding.
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (raw == nullptr) {
    failure = {kUnreadable, "entry " + std::to_string(index) + " has no readable name"};
    return std::nullopt;
  }
  std::string_view bytes(raw);
  if (platform::text::is_valid_utf8(bytes)) return std::string(bytes);
  // Bytes that are neither valid UTF-8 nor valid GB 18030 are refused rather than guessed at.
  if (auto decoded = platform::text::to_utf8(bytes, platform::text::Encoding::Gb18030)) return decoded;
  failure = {kRefused, "entry " + std::to_string(index) + " has a name in no known encoding"};
  return std::nullopt;
}

// Splits a name into the components of a path inside the destination; a backslash counts as
// a separator. Refuses what could reach outside: absolute paths and "..".
bool split_entry_path(Entry& entry, Failure& failure) {
  std::string path = entry.name;
  // Example: "a\..\b" becomes "a/../b" and is refused at its second component.
  std::replace(path.begin(), path.end(), '\\', '/');
  const auto refuse = [&](const std::string& why) {
    failure = {kRefused, "entry \"" + entry.name + "\" " + why};
    return false;
  };
  if (path.empty()) return refuse("has an empty name");
  if (path.front() == '/') return refuse("has an absolute path");
  // A trailing slash marks a folder; "top/" splits to the single component "top".
  if (path.back() == '/') entry.is_folder = true;
  std::size_t start = 0;
  // When start reaches the size the loop runs once more on an empty last component, which is
  // skipped, so "a/b/" and "a/b" give the same components.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    start = end + 1;
    // Empty and "." components are dropped: "./x//y" gives x and y.
    if (component.empty() || component == ".") continue;
    if (component == "..") return refuse("leads out of its folder");
    if (component.size() > kMaxNameBytes) return refuse("has a name part too long");
    entry.components.push_back(std::move(component));
  }
  if (entry.components.size() > kMaxDepth) return refuse("lies too deep");
  // A name such as "./" passes as a folder with no components; plan_entries keeps such entries out
  // of its list.
  if (entry.components.empty() && !entry.is_folder) return refuse("names no file");
  return true;
}

// Refuses links, devices, fifos and sockets by the Unix mode kept in the external attributes.
bool check_file_type(zip_t* archive, Entry& entry, Failure& failure) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, entry.index, 0, &system, &attributes) != 0) {
    failure = {kUnreadable, "entry \"" + entry.name + "\" has unreadable attributes"};
    return false;
  }
  // Attributes from other systems carry no Unix mode, so those entries are judged by their names
  // alone.
  if (system != ZIP_OPSYS_UNIX && system != ZIP_OPSYS_OS_X) return true;
  // The Unix mode lives in the upper 16 bits; the test's 0120777 << 16 decodes here to a symbolic
  // link.
  const mode_t mode = static_cast<mode_t>(attributes >> 16);
  // A mode with no file-type bits counts as a regular file.
  if ((mode & S_IFMT) == 0 || S_ISREG(mode)) return true;
  // A directory mode makes an entry a folder even without a trailing slash, and plan_entries then
  // requires it to hold no data.
  if (S_ISDIR(mode)) {
    entry.is_folder = true;
    return true;
  }
  const char* kind = S_ISLNK(mode)                     ? "a symbolic link"
                     : (S_ISCHR(mode) || S_ISBLK(mode)) ? "a device"
                     : S_ISFIFO(mode)                   ? "a fifo"
                     : S_ISSOCK(mode)                   ? "a socket"
                                                        : "of an unknown kind";
  failure = {kRefused, "entry \"" + entry.name + "\" is " + kind};
  return false;
}

// Every entry checked against the limits and made a safe relative path, before anything is
// written.
std::optional<std::vector<Entry>> plan_entries(zip_t* archive, const Limits& limits, Failure& failure) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) {
    failure = {kUnreadable, "the archive's entries cannot be counted"};
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(count) > limits.max_entries) {
    failure = {kRefused, "the archive holds " + std::to_string(count) + " entries, more than " +
                                    std::to_string(limits.max_entries)};
    return std::nullopt;
  }
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    Entry entry;
    entry.index = index;
    auto name = entry_name(archive, index, failure);
    if (!name) return std::nullopt;
    // Checked on the decoded name, so a control character is caught whichever encoding the name
    // came in.
    if (auto control = control_character(*name)) {
      char code[8];
      // The byte fills "U+00XX": ESC gives U+001B, and the pair 0xc2 0x85 gives U+0085.
      std::snprintf(code, sizeof code, "%02X", *control);
      failure = {kRefused, "entry " + std::to_string(index) + " has the control character U+00" + code +
                                      " in its name"};
      return std::nullopt;
    }
    entry.name = std::move(*name);
    // Both checks may set is_folder, so they must run before the folder-data check below.
    if (!split_entry_path(entry, failure) || !check_file_type(archive, entry, failure)) return std::nullopt;

    zip_stat_t stat;
    zip_stat_init(&stat);
    // Without a known size the entry cannot be bounded, so it counts as unreadable.
    if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
      failure = {kUnreadable, "entry \"" + entry.name + "\" cannot be examined"};
      return std::nullopt;
    }
    // An entry is refused only when libzip reports a method other than none; when no method is
    // reported at all, it goes on.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
      failure = {kRefused, "entry \"" + entry.name + "\" is encrypted"};
      return std::nullopt;
    }
    // copy_data later holds the data to exactly this declared size.
    entry.declared_size = stat.size;
    if (entry.is_folder && entry.declared_size != 0) {
      failure = {kRefused, "folder entry \"" + entry.name + "\" holds data"};
      return std::nullopt;
    }
    if (entry.declared_size > limits.max_entry_bytes) {
      failure = {kRefused, "entry \"" + entry.name + "\" is larger than " +
                                      std::to_string(limits.max_entry_bytes) + " bytes"};
      return std::nullopt;
    }
    total += entry.declared_size;  // each term is bounded, so this cannot wrap
    // Example: with a limit of 5 and entries of 3 and 3 bytes, the total reaches 6 at the second
    // entry, which is refused.
    if (total > limits.max_total_bytes) {
      failure = {kRefused, "the archive unpacks to more than " + std::to_string(limits.max_total_bytes) +
                                      " bytes"};
      return std::nullopt;
    }
    // Entries with no components, such as "./", are checked and counted but never written.
    if (!entry.components.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

// Opens (creating when missing) the folder `name` inside `parent`, never through a link.
platform::UniqueFd enter_folder(int parent, const std::string& name, const Entry& entry, Failure& failure) {
  // EEXIST is accepted because an earlier entry may already have made this folder.
  const bool created = ::mkdirat(parent, name.c_str(), 0755) == 0;
  if (!created && errno != EEXIST) {
    failure = {kDestinationFailed, "cannot create folder \"" + name + "\": " + errno_text(errno)};
    return {};
  }
  // O_DIRECTORY with O_NOFOLLOW fails when the name is a regular file or a link, so a file made by
  // an earlier entry cannot be walked into.
  platform::UniqueFd folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    failure = {kRefused, "entry \"" + entry.name + "\" clashes with a file of the same name"};
    return {};
  }
  // Only a folder made here is set to 0755, whatever the umask took from mkdirat's mode; an
  // existing one keeps its mode.
  if (created && ::fchmod(folder.get(), 0755) != 0) {
    failure = {kDestinationFailed, "cannot set the mode of folder \"" + name + "\": " + errno_text(errno)};
    return {};
  }
  return folder;
}

// Copies the entry's data, reading no more than it declares (plus one byte to notice a lie).
bool copy_data(zip_t* archive, const Entry& entry, int output, Failure& failure) {
  zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
  if (file == nullptr) {
    failure = {kUnreadable, "entry \"" + entry.name + "\" cannot be read: " + zip_strerror(archive)};
    return false;
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
  char buffer[64 * 1024];
  std::uint64_t copied = 0;
  for (;;) {
    // One byte past what remains is asked for, so extra data shows up as copied > declared_size.
    // With 10 declared and 10 copied, wanted is 1.
    const std::uint64_t wanted = std::min<std::uint64_t>(sizeof buffer, entry.declared_size - copied + 1);
    const zip_int64_t got = zip_fread(file, buffer, wanted);
    if (got < 0) {
      failure = {kUnreadable, "entry \"" + entry.name + "\" is damaged: " + zip_file_strerror(file)};
      return false;
    }
    // Zero bytes read marks the end of the entry's data.
    if (got == 0) break;
    copied += static_cast<std::uint64_t>(got);
    if (copied > entry.declared_size) {
      failure = {kRefused, "entry \"" + entry.name + "\" holds more than the " +
                                      std::to_string(entry.declared_size) + " bytes it declares"};
      return false;
    }
    if (!platform::files::write_all(output, std::string_view(buffer, static_cast<std::size_t>(got)))) {
      failure = {kDestinationFailed, "cannot write \"" + entry.name + "\": " + errno_text(errno)};
      return false;
    }
  }
  // Ending early is damage, not a lie about size, so it is reported as unreadable.
  if (copied < entry.declared_size) {
    failure = {kUnreadable, "entry \"" + entry.name + "\" is shorter than it declares"};
    return false;
  }
  // The closer is released first so zip_fclose runs once; a nonzero result is damage libzip
  // reports only on closing.
  const int closed = zip_fclose(closer.release());
  if (closed != 0) {
    failure = {kUnreadable, "entry \"" + entry.name + "\" is damaged: " + zip_code_text(closed)};
    return false;
  }
  return true;
}

bool write_entry(zip_t* archive, int root, const Entry& entry, Failure& failure) {
  // A file's last component is its own name, so one fewer folder is entered; for "top/sub/b.txt"
  // those are top and sub.
  const std::size_t folders = entry.is_folder ? entry.components.size() : entry.components.size() - 1;
  // A duplicate of root is walked, so replacing current closes only descriptors this call opened,
  // never root.
  platform::UniqueFd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!current) {
    failure = {kDestinationFailed, "cannot open the folder being built: " + errno_text(errno)};
    return false;
  }
  for (std::size_t i = 0; i < folders; ++i) {
    // Each assignment closes the parent's descriptor once the child is open.
    current = enter_folder(current.get(), entry.components[i], entry, failure);
    if (!current) return false;
  }
  if (entry.is_folder) return true;
  const std::string& leaf = entry.components.back();
  platform::UniqueFd output(
      ::openat(current.get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!output) {
    if (errno == EEXIST) {
      failure = {kRefused, "entry \"" + entry.name + "\" appears twice or clashes with a folder"};
    } else {
      failure = {kDestinationFailed, "cannot create \"" + entry.name + "\": " + errno_text(errno)};
    }
    return false;
  }
  // Sets 0644 whatever the umask took from openat's mode.
  if (::fchmod(output.get(), 0644) != 0) {
    failure = {kDestinationFailed, "cannot set the mode of \"" + entry.name + "\": " + errno_text(errno)};
    return false;
  }
  return copy_data(archive, entry, output.get(), failure);
}

// Puts the complete folder `built` at `destination`. An existing destination is swapped out
// in one step where the file system allows it, else moved aside and put back on failure.
bool swap_into_place(const fs::path& built, const fs::path& destination, Failure& failure) {
  std::error_code ignored;
  struct stat existing;
  // lstat counts a link at the destination as existing, so the link itself is swapped rather than
  // followed.
  if (::lstat(destination.c_str(), &existing) != 0) {
    // Nothing is at the destination, so one rename puts the new folder there.
    if (::rename(built.c_str(), destination.c_str()) == 0) return true;
    failure = {kDestinationFailed, "cannot move the new folder to " + destination.string() + ": " +
                                              errno_text(errno)};
    return false;
  }
  // RENAME_EXCHANGE swaps both names in one step, so the destination always names either the old
  // folder or the new one.
  if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
    platform::files::remove_tree(built, ignored);  // now holds the old folder
    return true;
  }
  const std::string name = destination.filename().string();
  // A fresh temporary folder reserves a unique name beside the destination. It is removed at once
  // so that rename can move the old folder onto that name.
  auto aside = platform::files::make_temp_directory(destination.parent_path(), "." + name + ".old-", ignored);
  if (!aside || ::rmdir(aside->c_str()) != 0 || ::rename(destination.c_str(), aside->c_str()) != 0) {
    failure = {kDestinationFailed, "cannot move the old " + destination.string() + " aside"};
    return false;
  }
  if (::rename(built.c_str(), destination.c_str()) != 0) {
    const int saved = errno;
    ::rename(aside->c_str(), destination.c_str());
    failure = {kDestinationFailed, "cannot move the new folder to " + destination.string() + ": " +
                                              errno_text(saved)};
    return false;
  }
  // Removal errors are ignored, since the new folder is already in place.
  platform::files::remove_tree(*aside, ignored);
  return true;
}

// Removes the folder being built unless it was moved into place.
class BuildFolder {
 public:
  explicit BuildFolder(fs::path path) : path_(std::move(path)) {}
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;
  // Runs on every return from unpack once the folder is made; each failing path leaves placed_
  // false, so the partial tree goes.
  ~BuildFolder() {
    std::error_code ignored;
    if (!placed_) platform::files::remove_tree(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // Called only after swap_into_place succeeds, when nothing of the build is left at path_.
  void placed() { placed_ = true; }

 private:
  fs::path path_;
  bool placed_ = false;
};

}  // namespace

// Such a name would reach file listings, logs and terminals as a command, not as text.
std::optional<unsigned> control_character(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // C0 controls and DEL are single bytes in UTF-8.
    if (byte < 0x20 || byte == 0x7f) return byte;
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0u;
    // C1 controls U+0080 to U+009F are encoded as 0xc2 followed by 0x80 to 0x9f, so the second
    // byte is the code point returned.
    if (byte == 0xc2 && next >= 0x80 && next < 0xa0) return next;
  }
  return std::nullopt;
}

Failure unpack(const std::string& archive_path, fs::path destination, const Limits& limits, const Arrange& arrange) {
  Failure failure;
  // A trailing slash leaves an empty filename, so "out/" becomes "out"; an empty filename again,
  // as for "/", means no folder is named.
  if (destination.filename().empty()) destination = destination.parent_path();
  if (destination.filename().empty()) return {kDestinationFailed, "no destination folder named"};

  ZipArchive archive = open_archive(archive_path, failure);
  if (!archive) return failure;
  auto entries = plan_entries(archive.get(), limits, failure);
  if (!entries) return failure;
  // The arrangement may edit the planned entries, or refuse by setting failure and returning
  // false; nothing has been written yet.
  if (arrange && !arrange(*entries, failure)) return failure;

  fs::path parent = destination.parent_path();
  if (parent.empty()) parent = ".";
  std::error_code error;
  // The build folder sits beside the destination, so the final rename stays on one file system.
  auto made = platform::files::make_temp_directory(parent, "." + destination.filename().string() + ".new-", error);
  if (!made) return {kDestinationFailed, "cannot create a folder in " + parent.string() + ": " + error.message()};
  BuildFolder build(*made);
  // Every entry is written relative to this descriptor, opened without following a link.
  platform::UniqueFd root(::open(build.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root) return {kDestinationFailed, "cannot open " + build.path().string() + ": " + errno_text(errno)};
  for (const Entry& entry : *entries) {
    if (!write_entry(archive.get(), root.get(), entry, failure)) return failure;
  }
  // Set after all writing, so the placed folder is 0755.
  if (::fchmod(root.get(), 0755) != 0) {
    return {kDestinationFailed, "cannot set the mode of the new folder: " + errno_text(errno)};
  }
  if (!swap_into_place(build.path(), destination, failure)) return failure;
  build.placed();
  // Returns the default-constructed Failure; the first test expects it to read kUnpacked.
  return failure;
}

}  // namespace platform::archive
