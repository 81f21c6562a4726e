// Where a server that kep-type starts writes its log: the server's log file, where the run
// script puts it too, never the terminal kep-type draws on.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/imk/missing_server.h"
#include "platform/unique_fd.h"

namespace kep_type {

using platform::imk::server_log_path;

// While it lives, standard error is `file` (appended, created 0600 with its folders 0700), so
// that a program started meanwhile inherits it; the former standard error comes back after.
// Inactive, and standard error left as it was, when the file cannot be opened.
class StandardErrorToFile {
 public:
  explicit StandardErrorToFile(const std::filesystem::path& file);
  ~StandardErrorToFile();
  StandardErrorToFile(const StandardErrorToFile&) = delete;
  StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;
  bool active() const { return saved_.valid(); }

 private:
  platform::UniqueFd saved_;  // the former standard error
};

}  // namespace kep_type
