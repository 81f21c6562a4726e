/*
 * Reads a regular file whole when it holds at most limit bytes. The result is classed as Missing,
 * Unreadable, TooLong or Read, with strerror text where errno gives the reason.
 */
#include "celldict/update/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/unique_fd.h"

namespace celldict::update {

SmallFile read_small_file(const std::filesystem::path& path, std::size_t limit) {
  SmallFile result;
  // O_NONBLOCK: a FIFO put in the file's place must not hang the reader.
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    result.status = errno == ENOENT ? SmallFile::Status::Missing : SmallFile::Status::Unreadable;
    result.why = std::strerror(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    result.status = SmallFile::Status::Unreadable;
    result.why = "not a regular file";
    return result;
  }
  // One byte beyond the limit is requested, so an over-long file is caught without reading all of
  // it. With limit 4, filling 5 bytes means TooLong.
  std::string bytes(limit + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.status = SmallFile::Status::Unreadable;
      result.why = std::strerror(errno);
      return result;
    }
    // End of file before the buffer fills ends the loop.
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > limit) {
    result.status = SmallFile::Status::TooLong;
    return result;
  }
  bytes.resize(filled);
  result.status = SmallFile::Status::Read;
  result.text = std::move(bytes);
  return result;
}

}  // namespace celldict::update
