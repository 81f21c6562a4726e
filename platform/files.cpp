/*
 * Gives the program its POSIX file plumbing: a cached root folder that absolute paths are placed
 * under, bounded reads of regular files, whole-file replacement by temporary file and rename,
 * advisory locks, shared memory maps, sorted directory listings and temporary folders. Failures
 * come back through an error_code out-parameter, with the file-specific refusals in their own
 * category. write_atomic is AtomicReplacement::begin, then write_all on its descriptor, then
 * commit. begin first sweeps old temporaries whose names match its own pattern.
 * copy_file_replacing is read_file followed by write_atomic. The root is the only shared state:
 * use_root and reset_root_cache change what later root and under_root calls return.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace platform::files {

namespace {

// Guards cached_root; root, use_root and reset_root_cache all take it before touching it.
std::mutex root_mutex;
// Empty until the first root() or use_root; reset_root_cache empties it again so the next root()
// searches afresh.
std::optional<fs::path> cached_root;

std::error_code last_error() { return {errno, std::generic_category()}; }

// Tries KEP_ROOT if set and non-empty, then a "root" folder beside the executable's folder, so
// /opt/kep/bin/kep gives /opt/kep/root, and otherwise "/".
fs::path find_root() {
  const char* env = std::getenv("KEP_ROOT");
  if (env && *env) return fs::path(env);
  std::error_code ec;
  // Without /proc, or if the link can't be read, the search falls through to "/".
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path staged = exe.parent_path().parent_path() / "root";
    if (fs::is_directory(staged, ec)) return staged;
  }
  return fs::path("/");
}

}  // namespace

// Loops because write may take fewer bytes than asked; EINTR is retried, and any other failure
// returns false with errno left for the caller to read.
bool write_all(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The search runs once; later calls return a copy of the cached path.
fs::path root() {
  std::lock_guard lock(root_mutex);
  if (!cached_root) cached_root = find_root();
  return *cached_root;
}

void use_root(const fs::path& root) {
  std::lock_guard lock(root_mutex);
  cached_root = root;
}

void reset_root_cache() {
  std::lock_guard lock(root_mutex);
  cached_root.reset();
}

// Leading slashes are stripped because joining an absolute path with operator/ would discard
// root() entirely, so "/etc/x" becomes root()/"etc/x".
fs::path under_root(std::string_view absolute_path) {
  std::string_view relative = absolute_path;
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  return root() / fs::path(relative);
}

// Each component is created with mkdir (mode still narrowed by the umask). EEXIST is accepted at
// every step, even for a file, so the final is_directory check is what rejects a non-folder in the
// way. An empty path gives invalid_argument.
bool make_directories(const fs::path& path, unsigned mode, std::error_code& error) {
  error.clear();
  if (path.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  // Create each missing component ourselves so every new folder gets `mode`.
  fs::path current;
  for (const auto& part : path) {
    current /= part;
    if (::mkdir(current.c_str(), mode) == 0) continue;
    if (errno != EEXIST) {
      error = last_error();
      return false;
    }
  }
  if (!fs::is_directory(path, error)) {
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return true;
}

namespace {

// Turns Refusal codes into messages; a code outside the enum reads "refused".
class RefusalCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "kep-file"; }
  std::string message(int code) const override {
    switch (static_cast<Refusal>(code)) {
      case Refusal::NotRegularFile: return "not a regular file";
      case Refusal::TooLarge: return "larger than the size this file may have";
      case Refusal::NotPropertyList: return "not a property list";
      case Refusal::NestedTooDeeply: return "a property list nested too deeply";
      case Refusal::TooManyObjects: return "a property list holding too many objects";
    }
    return "refused";
  }
};

}  // namespace

// One function-local instance, so error_codes made from Refusal compare equal by category.
const std::error_category& refusal_category() {
  static const RefusalCategory category;
  return category;
}

std::error_code make_error_code(Refusal refusal) {
  return {static_cast<int>(refusal), refusal_category()};
}

// Opens without blocking, refuses anything but a regular file, rejects a declared size over
// max_bytes, then reads 64 KiB chunks until end of file.
std::optional<std::string> read_file(const fs::path& path, std::error_code& error,
                                     std::size_t max_bytes) {
  error.clear();
  // Without blocking: opening a FIFO for reading would wait for a writer.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    error = last_error();
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    error = last_error();
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = make_error_code(Refusal::NotRegularFile);
    return std::nullopt;
  }
  // A size of zero skips this early check; the per-chunk check below still applies.
  if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    error = make_error_code(Refusal::TooLarge);
    return std::nullopt;
  }
  std::string out;
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = last_error();
      return std::nullopt;
    }
    if (n == 0) break;
    // A file that grows while it is read (or says it is empty, as /proc files do) is held to
    // the limit too.
    if (static_cast<std::size_t>(n) > max_bytes - out.size()) {
      error = make_error_code(Refusal::TooLarge);
      return std::nullopt;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

namespace {

// ".config.plist.a1B2c3" passes: at least nine characters, a dot seven from the end and six
// alphanumerics after it. Any hidden file of that shape matches, whatever its target.
bool is_temporary_name(const std::string& name) {
  // "." + the target's name + "." + the six characters mkstemp fills in.
  constexpr std::size_t kSuffix = 7;
  if (name.size() < 2 + kSuffix || name.front() != '.') return false;
  if (name[name.size() - kSuffix] != '.') return false;
  return std::all_of(name.end() - (kSuffix - 1), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Failure to open or sync the folder is ignored.
void sync_folder(const fs::path& folder) {
  const UniqueFd dir_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd) ::fsync(dir_fd.get());
}

// A bare file name like "notes.txt" maps to ".", giving mkstemp and fsync a folder.
fs::path folder_of(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

// Compares device and inode. lstat keeps a symbolic link at path from matching the folder it
// points to.
bool descriptor_names_path(int fd, const fs::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Returns an empty descriptor if the folder can't be opened (O_NOFOLLOW refuses a final link), is
// already locked elsewhere, or was replaced between open and lock. Otherwise the returned
// descriptor holds the lock.
UniqueFd lock_folder_if_free(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !descriptor_names_path(fd.get(), path)) {
    return {};
  }
  return fd;
}

// A listing error yields no entries, so nothing is removed. Age is measured from the whole-second
// modification time against kStaleTemporaryAge.
void remove_stale_temporaries(const fs::path& folder) {
  std::error_code error;
  const auto now = std::chrono::system_clock::now();
  for (const fs::directory_entry& entry : list_directory(folder, error, /*include_hidden=*/true)) {
    if (!is_temporary_name(entry.path().filename().string())) continue;
    struct stat st {};
    // lstat: a link or folder under such a name is not ours to remove.
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    auto changed = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    if (now - changed > kStaleTemporaryAge) ::unlink(entry.path().c_str());
  }
}

// The temporary sits in the target's folder so the later rename stays within one file system.
// mkstemp creates it with 0600, and fchmod then applies mode.
std::optional<AtomicReplacement> AtomicReplacement::begin(const fs::path& path, unsigned mode,
                                                          std::error_code& error) {
  error.clear();
  fs::path folder = folder_of(path);
  remove_stale_temporaries(folder);
  std::string name(".");
  name += path.filename().string();
  name += ".XXXXXX";
  std::string temporary = (folder / name).string();
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = last_error();
    return std::nullopt;
  }
  // Built before fchmod so that, on failure, its destructor closes and unlinks the temporary.
  AtomicReplacement replacement(fd, temporary, path);
  if (::fchmod(fd, mode) != 0) {
    error = last_error();
    return std::nullopt;
  }
  return replacement;
}

AtomicReplacement::AtomicReplacement(AtomicReplacement&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)) {}

// Unlinks the temporary unless commit cleared its name after a successful rename.
AtomicReplacement::~AtomicReplacement() {
  // The caller may still be reporting why the write failed.
  int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  errno = saved;
}

// Syncs only when Flushed, always closes, renames only if everything before succeeded, and keeps
// the first error. A second call finds fd_ at -1 and reports bad_file_descriptor.
bool AtomicReplacement::commit(std::error_code& error, Durability durability) {
  error.clear();
  if (fd_ < 0 || temporary_.empty()) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  const bool flushed = durability == Durability::Flushed;
  bool ok = !flushed || ::fsync(fd_) == 0;
  if (!ok) error = last_error();
  if (::close(std::exchange(fd_, -1)) != 0 && ok) {
    ok = false;
    error = last_error();
  }
  if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = last_error();
  }
  if (!ok) return false;  // the destructor removes the temporary file
  // Cleared so the destructor unlinks nothing now that the name has been renamed away.
  temporary_.clear();
  // Make the rename itself durable.
  if (flushed) sync_folder(folder_of(target_));
  return true;
}

// The error after a failed write_all comes from errno, which the replacement's destructor
// preserves.
bool write_atomic(const fs::path& path, std::string_view data, std::error_code& error,
                  unsigned mode, Durability durability) {
  std::optional<AtomicReplacement> replacement = AtomicReplacement::begin(path, mode, error);
  if (!replacement) return false;
  if (!write_all(replacement->descriptor(), data)) {
    error = last_error();
    return false;
  }
  return replacement->commit(error, durability);
}

// Creates the lock file with 0600 if missing and refuses a symbolic link. flock is retried on
// EINTR; with wait false, a lock held elsewhere fails at once. The lock lasts as long as the
// returned FileLock holds the descriptor.
std::optional<FileLock> FileLock::acquire(const fs::path& path, bool wait, std::error_code& error) {
  error.clear();
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) {
    error = last_error();
    return std::nullopt;
  }
  int rc;
  do {
    rc = ::flock(fd.get(), LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error = last_error();
    return std::nullopt;
  }
  return FileLock(std::move(fd));
}

// An empty file is refused with invalid_argument before mmap, which takes no zero length.
// MAP_SHARED carries writes through to the file when writable.
std::optional<MappedFile> MappedFile::open(const fs::path& path, bool writable,
                                           std::error_code& error) {
  error.clear();
  UniqueFd fd(::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
  if (!fd) {
    error = last_error();
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = last_error();
    return std::nullopt;
  }
  if (st.st_size <= 0) {
    error = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  int protection = PROT_READ | (writable ? PROT_WRITE : 0);
  void* address =
      ::mmap(nullptr, static_cast<std::size_t>(st.st_size), protection, MAP_SHARED, fd.get(), 0);
  if (address == MAP_FAILED) {
    error = last_error();
    return std::nullopt;
  }
  MappedFile mapped;
  mapped.data_ = static_cast<unsigned char*>(address);
  mapped.size_ = static_cast<std::size_t>(st.st_size);
  mapped.fd_ = std::move(fd);
  mapped.writable_ = writable;
  return mapped;
}

// Leaves other with null data and zero size, so its release unmaps nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      fd_(std::move(other.fd_)),
      writable_(other.writable_) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    fd_ = std::move(other.fd_);
    writable_ = other.writable_;
  }
  return *this;
}

MappedFile::~MappedFile() { release(); }

// Safe to repeat: it unmaps only while data_ is set, then clears every field.
void MappedFile::release() {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  fd_.reset();
}

// Any error during iteration returns an empty list, never a partial one. Names starting with "."
// are skipped unless include_hidden is set, and the result is sorted by filename bytes.
std::vector<fs::directory_entry> list_directory(const fs::path& folder, std::error_code& error,
                                                bool include_hidden) {
  error.clear();
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(folder, error);
  if (error) return entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return {};
    if (!include_hidden && it->path().filename().string().starts_with(".")) continue;
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  return entries;
}

// Copies the source's permission bits, or 0644 if stat fails; read_file's size limit applies to
// the source.
bool copy_file_replacing(const fs::path& source, const fs::path& destination, std::error_code& error) {
  std::optional<std::string> contents = read_file(source, error);
  if (!contents) return false;
  struct stat st {};
  unsigned mode = ::stat(source.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  return write_atomic(destination, *contents, error, mode);
}

// A path that does not exist is not an error.
bool remove_tree(const fs::path& path, std::error_code& error) {
  error.clear();
  // std::filesystem::remove_all removes a symbolic link itself, never what it points at.
  fs::remove_all(path, error);
  return !error;
}

// An empty parent means the system temporary folder. mkdtemp fills the six X's, so prefix "kep-"
// gives something like /tmp/kep-Ab12Cd, created with mode 0700.
std::optional<fs::path> make_temp_directory(const fs::path& parent, std::string_view prefix,
                                            std::error_code& error) {
  error.clear();
  fs::path base = parent.empty() ? fs::temp_directory_path(error) : parent;
  if (error) return std::nullopt;
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = last_error();
    return std::nullopt;
  }
  return fs::path(pattern);
}

}  // namespace platform::files
