#include "uninstaller/bundle_identifiers.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/files.h"
#include "platform/plist.h"

namespace kepuninstaller {

namespace fs = std::filesystem;

namespace {

// Bundles lie a few levels deep (Contents/SharedSupport/X.app/Contents/...); a deeper or
// larger tree is not this system's.
constexpr int kMaxDepth = 12;
constexpr std::size_t kMaxEntries = 20000;
constexpr std::size_t kMaxInfoBytes = 256 * 1024;

bool is_plain_name(const std::string& identifier) {
  if (identifier.empty() || identifier.front() == '.' || identifier.size() > 200) return false;
  return std::all_of(identifier.begin(), identifier.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

std::optional<std::string> identifier_in(const fs::path& info) {
  std::error_code error;
  const std::optional<std::string> text = platform::files::read_file(info, error, kMaxInfoBytes);
  if (!text) return std::nullopt;
  const std::optional<platform::plist::Value> value = platform::plist::parse(*text);
  const platform::plist::Dictionary* dictionary = value ? value->as_dictionary() : nullptr;
  const platform::plist::Value* identifier = dictionary ? dictionary->find("CFBundleIdentifier") : nullptr;
  if (identifier == nullptr || !identifier->is_string()) return std::nullopt;
  return *identifier->as_string();
}

}  // namespace

std::vector<std::string> preference_files_of(const std::vector<fs::path>& bundles) {
  std::vector<std::string> files;
  for (const fs::path& bundle : bundles) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(bundle, error))) continue;
    std::vector<fs::path> infos{bundle / "Contents/Info.plist"};
    std::size_t seen = 0;
    // The iterator does not follow links to folders.
    for (fs::recursive_directory_iterator it(bundle, error), end; !error && it != end; it.increment(error)) {
      if (++seen > kMaxEntries) break;
      if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
      const fs::path& path = it->path();
      if (path.filename() == "Info.plist" && path.parent_path().filename() == "Contents" &&
          path.parent_path().parent_path() != bundle) {
        infos.push_back(path);
      }
    }
    for (const fs::path& info : infos) {
      std::error_code ignored;
      if (!fs::is_regular_file(fs::symlink_status(info, ignored))) continue;
      const std::optional<std::string> identifier = identifier_in(info);
      if (identifier && is_plain_name(*identifier)) files.push_back(*identifier + ".plist");
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

}  // namespace kepuninstaller
