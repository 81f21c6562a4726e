// A download written to a private file as it arrives and hashed on the way, so that a package
// of any allowed size costs no more memory than a buffer. The file appears under its name only
// once the transfer succeeded; until then it is a temporary file beside it, removed on failure.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/http.h"

namespace platform::net {

struct FileDownload {
  // As fetch() reports it; the body is never held (FetchResult::body stays empty).
  FetchResult result;
  // The MD5 digest of what was written, on success.
  std::optional<std::string> md5;
};

// Fetches the address into `file` (mode 0600; the folder must exist and should be private),
// replacing a file of that name only when the whole body arrived.
FileDownload fetch_to_file(std::string_view address, const FetchOptions& options,
                           const std::filesystem::path& file);

}  // namespace platform::net
