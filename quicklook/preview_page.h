// What a preview request does between the URL and the picture: the package's path from its
// file URL, a private folder the package is unpacked into for this request alone, and the sample
// page drawn with the skin's horizontal layout.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "candidatewindow/skin/q_borderless_view.h"
#include "platform/gfx/surface.h"

namespace quicklook {

// The sample page: five candidates joined by the byte 0x01 under a composition title.
inline constexpr std::string_view kSampleCandidates = "输入法\x01输入\x01书\x01数\x01树";
inline constexpr std::string_view kSampleTitle = "IMKKEP输入法";

// The local path a "file://" URL names (host empty or "localhost", percent escapes decoded);
// nullopt with `why` for any other URL, an escape that is not two hex digits, or a NUL byte.
std::optional<std::filesystem::path> path_from_file_url(std::string_view url, std::string& why);

// A folder from mkdtemp in the system temporary folder ($TMPDIR, else /tmp), removed with
// everything in it when the object goes, without following links out of it.
class PreviewFolder {
 public:
  PreviewFolder() = default;
  PreviewFolder(const PreviewFolder&) = delete;
  PreviewFolder& operator=(const PreviewFolder&) = delete;
  ~PreviewFolder();

  bool create(std::string& why);
  const std::filesystem::path& path() const { return path_; }

  // Unpacks `package` through the checked skin unpacking into a folder named after the package
  // inside this one, skin.ini at its top. The skin folder, or nullopt with `why` (a package that
  // is unreadable, unsafe, over a bound or holds no skin.ini writes nothing).
  std::optional<std::filesystem::path> unpack(const std::filesystem::path& package, std::string& why);

 private:
  std::filesystem::path path_;
};

// Loads `skin_folder` into `view` and lays out and renders the sample page with the scheme
// "scheme_h1", candidates numbered the fixed way. The rendered layer, or nullopt with `why`.
std::optional<platform::gfx::Surface> draw_sample_page(kepskin::QBorderlessView& view,
                                                       const std::filesystem::path& skin_folder, std::string& why);

}  // namespace quicklook
