/*
 * Streams a fetch into an atomic replacement of the target file. Each piece of the body goes
 * through the sink to the replacement's descriptor and into an MD5 digest, and only a successful
 * transfer with a digest is committed under the file's name; any failure returns with the
 * replacement uncommitted.
 */
#include "platform/net/file_download.h"

#include <cerrno>
#include <system_error>

#include "platform/files.h"
#include "platform/net/md5.h"

namespace platform::net {

FileDownload fetch_to_file(std::string_view address, const FetchOptions& options,
                           const std::filesystem::path& file) {
  FileDownload download;
  std::error_code error;
  std::optional<files::AtomicReplacement> replacement = files::AtomicReplacement::begin(file, 0600, error);
  if (!replacement) {
    download.result.error = FetchError::SinkFailed;
    download.result.message = std::string(error_text(FetchError::SinkFailed)) + ": " + error.message();
    return download;
  }
  Md5 digest;
  FetchOptions streaming = options;
  // An error here ends the transfer as SinkFailed; errno is read right after the failed write,
  // before anything else can change it.
  streaming.sink = [&](std::string_view piece) -> std::error_code {
    if (!files::write_all(replacement->descriptor(), piece)) return {errno, std::generic_category()};
    if (!digest.add(piece)) return std::make_error_code(std::errc::io_error);
    return {};
  };
  download.result = fetch(address, streaming);
  if (!download.result.ok()) return download;  // the replacement, never committed, goes away
  download.md5 = digest.hex();
  if (!download.md5) {
    download.result.error = FetchError::SinkFailed;
    download.result.message = std::string(error_text(FetchError::SinkFailed)) + ": no digest";
    return download;
  }
  if (!replacement->commit(error)) {
    // A digest is only reported for a file that now stands under its name.
    download.md5.reset();
    download.result.error = FetchError::SinkFailed;
    download.result.message = std::string(error_text(FetchError::SinkFailed)) + ": " + error.message();
  }
  return download;
}

}  // namespace platform::net
