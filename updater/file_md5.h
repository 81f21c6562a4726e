// The MD5 digest of a file, as the update service states a package's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kepupdater {

// 32 lower-case hexadecimal digits; nullopt when the file cannot be read.
std::optional<std::string> file_md5(const std::filesystem::path& path);

}  // namespace kepupdater
