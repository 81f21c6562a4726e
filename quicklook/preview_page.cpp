/*
 * Turns a preview request's file URL into a local path, unpacks the package into a private
 * temporary folder, and draws a fixed sample page through a `QBorderlessView`. The caller runs
 * them in this order: `path_from_file_url`, `PreviewFolder::create`, `unpack`, then
 * `draw_sample_page` on the folder `unpack` returned. The `PreviewFolder` destructor removes the
 * unpacked skin, so that path stays usable only while its folder object lives. Failures come back
 * as nullopt or false with a message in `why`.
 */
#include "quicklook/preview_page.h"

#include <system_error>

#include "candidatewindow/skin/skin_ini.h"
#include "candidatewindow/skin/skin_package.h"
#include "platform/files.h"

namespace quicklook {

namespace fs = std::filesystem;

namespace {

// Answers -1 for any non-hex character, so callers need only check the sign.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unknown codes keep their number in the message.
std::string load_failure(int code) {
  switch (code) {
    case kepskin::kSkinNoFolder: return "the skin folder is missing";
    case kepskin::kSkinNoIni: return "the package holds no skin.ini";
    case kepskin::kSkinUndecodable: return "skin.ini is not text in a skin encoding";
    case kepskin::kSkinNoMemory: return "out of memory reading skin.ini";
    default: return "skin.ini cannot be read (code " + std::to_string(code) + ")";
  }
}

}  // namespace

std::optional<fs::path> path_from_file_url(std::string_view url, std::string& why) {
  constexpr std::string_view scheme = "file://";
  // `substr` clamps at the end, so a URL shorter than the scheme simply fails this comparison.
  if (url.substr(0, scheme.size()) != scheme) {
    why = "not a file URL: " + std::string(url);
    return std::nullopt;
  }
  std::string_view rest = url.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || (slash != 0 && rest.substr(0, slash) != "localhost")) {
    why = "not a local file URL: " + std::string(url);
    return std::nullopt;
  }
  // The path keeps its leading slash.
  rest.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      // Needs two characters after '%': "%4" at the end or "%G1" is refused, while "%20" gives
      // high 2 and low 0, a space.
      const bool room = i + 2 < rest.size();
      const int high = room ? hex_value(rest[i + 1]) : -1;
      const int low = room ? hex_value(rest[i + 2]) : -1;
      if (high < 0 || low < 0) {
        why = "a broken escape in the file URL: " + std::string(url);
        return std::nullopt;
      }
      c = static_cast<char>(high << 4 | low);
      i += 2;
    }
    // Checked after decoding, so "%00" is refused as well as a literal NUL.
    if (c == '\0') {
      why = "the file URL names a path with a NUL byte";
      return std::nullopt;
    }
    path += c;
  }
  return fs::path(path);
}

PreviewFolder::~PreviewFolder() {
  // Empty when `create` never succeeded, leaving nothing to remove.
  if (path_.empty()) return;
  std::error_code ignored;
  // A destructor cannot report, so a failed removal is dropped.
  platform::files::remove_tree(path_, ignored);
}

bool PreviewFolder::create(std::string& why) {
  std::error_code error;
  const std::optional<fs::path> made = platform::files::make_temp_directory({}, "kep-skinpreview.", error);
  if (!made) {
    why = "cannot make a temporary folder: " + error.message();
    return false;
  }
  // Set only on success, so the destructor never removes a path it did not make.
  path_ = *made;
  return true;
}

std::optional<fs::path> PreviewFolder::unpack(const fs::path& package, std::string& why) {
  // The folder is this request's alone, so the skin's own name inside it needs no uniqueness.
  const fs::path skin = path_ / "skin";
  std::string message;
  // Any result other than `kPackageInstalled` is a refusal, with the installer's message passed
  // on.
  if (kepskin::installSkinFile(package.string(), skin.string(), message) != kepskin::kPackageInstalled) {
    why = "the skin package " + package.string() + " is refused: " + message;
    return std::nullopt;
  }
  return skin;
}

std::optional<platform::gfx::Surface> draw_sample_page(kepskin::QBorderlessView& view, const fs::path& skin_folder,
                                                       std::string& why) {
  // The skin is loaded before the view's fields are set.
  if (const int code = view.setSkinFile(skin_folder); code != kepskin::kSkinLoaded) {
    why = load_failure(code);
    return std::nullopt;
  }
  view.imeMode = 0;
  view.schemeMode = 1;
  view.fixedNumbering = true;
  // A sample is one page of one: no page arrows.
  view.page = 1;
  view.total = 1;
  view.setScheme("scheme_h1");
  // Cleared before drawing so that a layer left over from an earlier draw cannot pass the check
  // below.
  view.layerImage.reset();
  view.displayCandidateString(kSampleCandidates, kSampleTitle, {1, 1}, 0);
  // Fails both when the skin has no skin style and when nothing was rendered.
  if (!view.usesSkinStyle() || !view.layerImage) {
    why = "the skin draws no horizontal page";
    return std::nullopt;
  }
  return std::move(view.layerImage);
}

}  // namespace quicklook
