/*
 * Turns the update service's text into values the updater acts on. parse_reply checks a reply's
 * size, encoding and five '|' fields and yields a Release. parse_version splits a version into
 * three numbers and a tail, and is_newer orders two versions. Version::key gives the stored text
 * of a skipped version and readable the text shown to a person, while installed_version_text reads
 * the installed version from the input method's bundle. None of these functions keeps state.
 */
#include "updater/release_info.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "platform/bundle.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kepupdater {

namespace {

constexpr std::size_t kDigestLength = 32;
// Tails compare as lower-case text and digits precede letters, so this tail sorts before any tail
// that begins with a letter: "1a000" < "b3".
constexpr const char* kThreePartTail = "1A000";

// Empty pieces are kept and at least one piece always comes back: "a||b" gives "a", "", "b", and
// "" gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool is_hex_digest(std::string_view text) {
  return text.size() == kDigestLength &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Only plain digits pass: a sign, a blank or an empty part fails, and "007" gives 7.
std::optional<unsigned long> decimal(std::string_view text) {
  // Six digits keep the key's "%02d" fields meaningful and the value far from overflow.
  if (text.empty() || text.size() > 6) return std::nullopt;
  unsigned long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

// `why` must point to a string, since every failure writes it. The size is tested before UTF-8, so
// a long reply is turned away without being scanned.
std::optional<Release> parse_reply(std::string_view reply, std::string* why) {
  if (reply.empty() || reply.size() > kMaxReplyBytes) {
    *why = "Returned data invalid. [" + std::to_string(reply.size()) + "]";
    return std::nullopt;
  }
  if (!platform::text::is_valid_utf8(reply)) {
    *why = "Returned data is not UTF-8.";
    return std::nullopt;
  }
  // A reply ends with a line feed when a person wrote it.
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.remove_suffix(1);
  const std::vector<std::string_view> fields = split(reply, '|');
  if (fields.size() != 5 || fields[1].empty() || fields[2].empty() || fields[3].empty() ||
      !is_hex_digest(fields[4])) {
    *why = "Returned data invalid. [" + std::to_string(reply.size()) + "]";
    return std::nullopt;
  }
  Release release;
  release.version = std::string(fields[1]);
  release.open_in_browser = fields[2].front() == '*';
  release.package_url = std::string(release.open_in_browser ? fields[2].substr(1) : fields[2]);
  release.note_url = std::string(fields[3]);
  release.md5 = lower(std::string(fields[4]));
  if (release.package_url.empty()) {
    *why = "Returned data names no package.";
    return std::nullopt;
  }
  return release;
}

std::string Version::key() const {
  // The numbers apart from each other and from the text, so that no two versions share a key
  // ("1 10 100 B1" against "1 101 0 B1").
  std::string key;
  for (unsigned long number : numbers) {
    char part[24];
    // Each number takes at least two digits, so {1, 2, 1} with tail "B" gives "01.02.01 B".
    std::snprintf(part, sizeof part, key.empty() ? "%02lu" : ".%02lu", number);
    key += part;
  }
  return key + " " + tail;
}

std::string Version::readable() const {
  std::string text;
  for (unsigned long number : numbers) text += (text.empty() ? "" : ".") + std::to_string(number);
  return tail_implied ? text : text + " " + tail;
}

std::optional<Version> parse_version(std::string_view text, bool three_allowed) {
  const std::vector<std::string_view> parts = split(text, ' ');
  // Splitting is on single blanks, so a doubled or trailing blank adds an empty part that fails
  // decimal or the tail check.
  if (parts.size() != 4 && !(three_allowed && parts.size() == 3)) return std::nullopt;
  Version version;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<unsigned long> number = decimal(parts[i]);
    if (!number) return std::nullopt;
    version.numbers.push_back(*number);
  }
  version.tail_implied = parts.size() == 3;
  version.tail = version.tail_implied ? kThreePartTail : std::string(parts[3]);
  if (version.tail.empty()) return std::nullopt;
  return version;
}

bool is_newer(const Version& offered, const Version& installed) {
  // Vectors compare element by element: {1, 10, 0} beats {1, 9, 9}. Equal numbers with tails equal
  // apart from case mean not newer.
  if (offered.numbers != installed.numbers) return offered.numbers > installed.numbers;
  return lower(offered.tail) > lower(installed.tail);
}

std::optional<std::string> installed_version_text(const std::filesystem::path& input_method_bundle) {
  std::error_code error;
  if (std::optional<std::string> text =
          platform::files::read_file(input_method_bundle / "Contents/Resources/kepver.txt", error)) {
    // Only one line feed goes: "1 2 0\n" becomes "1 2 0". A read failure's error is ignored and
    // the Info.plist is tried instead.
    if (!text->empty() && text->back() == '\n') text->pop_back();
    return text;
  }
  const std::optional<platform::Bundle> bundle = platform::Bundle::at(input_method_bundle);
  if (!bundle) return std::nullopt;
  const platform::plist::Value* version = bundle->info().find("CFBundleShortVersionString");
  return version != nullptr ? version->string_value() : std::nullopt;
}

}  // namespace kepupdater
