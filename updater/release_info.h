// What the update service says of the newest release, the versions compared, and the version
// installed here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kepupdater {

// The longest reply the service may send.
inline constexpr std::size_t kMaxReplyBytes = 2048;

// The service's reply: "unused|VERSION|PACKAGE-URL|NOTE-URL|MD5".
struct Release {
  std::string version;      // four parts separated by blanks, e.g. "1 2 0 B3"
  std::string package_url;  // without the "*" that marks a web page
  bool open_in_browser = false;
  std::string note_url;
  std::string md5;  // 32 hexadecimal digits, lower case
};

// The release the reply names; nullopt with `why` for logs when the reply is empty, longer
// than kMaxReplyBytes, not UTF-8, or its fields are missing or malformed.
std::optional<Release> parse_reply(std::string_view reply, std::string* why);

// A version as it is compared: three numbers and a text part ("B3"; "1A000" for a version
// given in three parts).
struct Version {
  std::vector<unsigned long> numbers;  // three
  std::string tail;
  // A three-part version's tail is not the user's: it only orders the version.
  bool tail_implied = false;

  // The key kept among the skipped versions: "%02lu.%02lu.%02lu %s", one key per version.
  std::string key() const;
  // The version as a user reads it: "1.2.1 B3", or "1.2.0" for one given in three parts.
  std::string readable() const;
};

// Four blank-separated parts (or three, for the installed version when `three_allowed`), the
// first three decimal numbers; nullopt otherwise.
std::optional<Version> parse_version(std::string_view text, bool three_allowed);

// Whether `offered` is newer: the numbers compared numerically one by one, then the tail as
// text without regard to case.
bool is_newer(const Version& offered, const Version& installed);

// The installed version's text: the input method's Resources/kepver.txt (one trailing line feed
// dropped), else its Info.plist's CFBundleShortVersionString; nullopt when neither is there.
std::optional<std::string> installed_version_text(const std::filesystem::path& input_method_bundle);

}  // namespace kepupdater
