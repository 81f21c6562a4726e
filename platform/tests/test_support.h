// Helpers shared by the platform tests: a temporary folder and scoped environment variables.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/testing/scoped_env.h"

namespace platform::testing_support {

class TempDir {
 public:
  TempDir() {
    std::error_code ec;
    path_ = *files::make_temp_directory({}, "kep-test-", ec);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::testing_support
