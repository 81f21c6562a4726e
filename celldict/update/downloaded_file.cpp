#include "celldict/update/downloaded_file.h"

#include <climits>

#include "platform/files.h"

namespace celldict::update {

namespace {
// The file is written atomically through a temporary ".<name>.XXXXXX" beside it, which must
// still be a valid file name: a dictionary's name of nearly NAME_MAX bytes is shortened.
constexpr std::size_t kNameRoom = NAME_MAX - 8;
}  // namespace

std::optional<DownloadedFile> DownloadedFile::reserve(const std::string& name, std::error_code& error) {
  auto folder = platform::files::make_temp_directory({}, "kep-celldict-", error);
  if (!folder) return std::nullopt;
  return DownloadedFile(*folder / name.substr(0, kNameRoom));
}

DownloadedFile::~DownloadedFile() {
  if (path_.empty()) return;
  std::error_code ignored;
  platform::files::remove_tree(path_.parent_path(), ignored);
}

}  // namespace celldict::update
