/*
 * Implements the update's two transfers on platform::net. fetch_update_reply builds the service
 * address and fetches the reply into memory, capped at the smaller of the caller's limit and
 * kMaxReplyBytes. download_cell_dict reserves a private DownloadedFile, streams the body into it
 * with fetch_to_file, and only afterwards checks the length and reads back the first eight bytes
 * to test for the magic. Both turn the caller's TransferLimits into FetchOptions with the
 * updater's agent, and every failure is logged with its address passed through loggable.
 */
#include "celldict/update/update_fetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "celldict/update/update_log.h"
#include "celldict/update/update_reply.h"
#include "platform/net/file_download.h"
#include "platform/net/http.h"
#include "platform/unique_fd.h"

namespace celldict::update {

namespace {

// Compared by has_scel_magic against bytes 4 to 7, read as a little-endian word.
constexpr std::uint32_t kScelMagic = 0x01534344;

// max_body is passed separately, so the reply and the download share the other limits but not the
// size cap.
platform::net::FetchOptions options_of(const TransferLimits& limits, std::uint64_t max_body) {
  platform::net::FetchOptions options;
  options.user_agent = std::string(kUserAgent);
  options.connect_timeout = limits.connect_timeout;
  options.total_timeout = limits.total_timeout;
  options.idle_timeout = limits.idle_timeout;
  options.max_body_bytes = max_body;
  options.abort = limits.abort;
  options.progress = limits.progress;
  return options;
}

// Uses the fetch's own message, falling back to the text of its error code when the message is
// empty.
std::string failure_text(const platform::net::FetchResult& result) {
  return loggable(result.message.empty() ? platform::net::error_text(result.error) : result.message);
}

// The first bytes of a file written by this process, up to `count`.
std::string head_of(const std::filesystem::path& file, std::size_t count) {
  std::string head(count, '\0');
  // O_NOFOLLOW refuses a link at the file's path; a failed open gives an empty head, which
  // has_scel_magic rejects.
  const platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return {};
  const ssize_t read = ::pread(fd.get(), head.data(), count, 0);
  // A short file yields fewer bytes and an error yields none; pread at offset 0 leaves no file
  // position to restore.
  head.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  return head;
}

}  // namespace

std::string update_query_address(std::string_view base, std::string_view query) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return std::string(base) + std::string(kUpdatePath) + "?" + std::string(query);
}

std::optional<std::string> fetch_update_reply(std::string_view base, std::string_view query,
                                              const TransferLimits& limits) {
  const std::string address = update_query_address(base, query);
  // The reply is held in memory, so its cap is the smaller of the caller's limit and
  // kMaxReplyBytes.
  platform::net::FetchResult result = platform::net::fetch(
      address, options_of(limits, std::min<std::uint64_t>(limits.max_body_bytes, kMaxReplyBytes)));
  if (!result.ok()) {
    updlog("Query '%s' failed: %s", loggable(address).c_str(), failure_text(result).c_str());
    return std::nullopt;
  }
  return std::move(result.body);
}

bool has_scel_magic(std::string_view body) {
  // At least eight bytes: a 4-byte word before the magic, then the 4 magic bytes.
  if (body.size() <= 7) return false;
  std::uint32_t magic = 0;
  // Builds the word from body[7] down to body[4], so body[4] ends up as the lowest byte: a
  // little-endian read that does not depend on the host's byte order.
  for (int i = 3; i >= 0; --i) magic = magic << 8 | static_cast<unsigned char>(body[4 + i]);
  return magic == kScelMagic;
}

std::optional<DownloadedFile> download_cell_dict(std::string_view url, const std::string& name,
                                                 const TransferLimits& limits) {
  const std::string shown = loggable(url);
  std::error_code error;
  // The file exists before the transfer starts, so a failed write in the sink can be reported
  // apart from a network failure.
  std::optional<DownloadedFile> file = DownloadedFile::reserve(name, error);
  if (!file) {
    updlog("Write the downloaded data from '%s' to file failed! (%s)", shown.c_str(), error.message().c_str());
    return std::nullopt;
  }
  const platform::net::FileDownload download =
      platform::net::fetch_to_file(url, options_of(limits, limits.max_body_bytes), file->path());
  const platform::net::FetchResult& result = download.result;
  if (result.error == platform::net::FetchError::SinkFailed) {
    updlog("Write the downloaded data from '%s' to file failed! (%s)", shown.c_str(), failure_text(result).c_str());
    return std::nullopt;
  }
  // Uses the byte count the transfer reports, so a body of 7 bytes or fewer is refused without
  // reading the file.
  if (!result.ok() || result.body_bytes <= 7) {
    updlog("Download file from '%s' failed! (%s)", shown.c_str(),
           result.ok() ? "the body is too short" : failure_text(result).c_str());
    return std::nullopt;
  }
  updlog("Download successed.");
  // Reads back only the first 8 bytes the transfer wrote, which is all the magic check needs.
  if (!has_scel_magic(head_of(file->path(), 8))) {
    updlog("Invalid downloaded file from '%s'.", shown.c_str());
    return std::nullopt;
  }
  return file;
}

}  // namespace celldict::update
