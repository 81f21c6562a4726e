// A downloaded cell dictionary on disk for the import to read: a file in a private mkdtemp
// folder of the system's temporary folder, removed with its folder when the object goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace celldict::update {

class DownloadedFile {
 public:
  // A new private folder (mode 0700) to hold the file `name`, which whoever downloads writes
  // there; nullopt with `error` when the folder cannot be made.
  static std::optional<DownloadedFile> reserve(const std::string& name, std::error_code& error);

  DownloadedFile(DownloadedFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  DownloadedFile(const DownloadedFile&) = delete;
  DownloadedFile& operator=(const DownloadedFile&) = delete;
  DownloadedFile& operator=(DownloadedFile&&) = delete;
  ~DownloadedFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit DownloadedFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace celldict::update
