/*
 * Streams a file through an MD5 digest in 64 KiB reads and returns its hex form. An open, read or
 * digest failure gives nullopt rather than a digest of part of the file.
 */
#include "updater/file_md5.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/net/md5.h"
#include "platform/unique_fd.h"

namespace kepupdater {

std::optional<std::string> file_md5(const std::filesystem::path& path) {
  platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  platform::net::Md5 digest;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    // An interrupted read is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    if (!digest.add(std::string_view(buffer, static_cast<std::size_t>(got)))) return std::nullopt;
  }
  return digest.hex();
}

}  // namespace kepupdater
