// Writes skin packages (".ssf" zip archives) for the pane's tests, its end-to-end script and its
// benchmark: skin.ini with the [general] information and both layout schemes, and their
// pictures, small grids, one plain colour, or full-size pictures as shipped skins carry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "candidatewindow/skin/tests/skin_fixture.h"
#include "candidatewindow/skin/tests/zip_fixture.h"

namespace skinpane::fixture {

using kepskin::testing::ZipEntry;

struct SkinPackage {
  std::string name = "Blue";
  std::string author = "Someone";
  std::string version = "2.0";
  std::string date = "2024-05-01";
  bool general = true;  // false: no [general] section
  // Full-size pictures (a 640 x 96 bar and a 260 x 420 column) instead of small ones.
  bool full_size = false;
  // Every picture one colour (red, green, blue) instead of a grid of nine.
  std::optional<platform::gfx::Pixel> plain;
  // Entries all inside one top-level folder of this name, as some packers write them.
  std::string top_folder;
};

inline std::string png_of(const platform::gfx::Surface& picture) {
  std::optional<std::string> bytes = picture.png_bytes();
  if (!bytes) throw std::runtime_error("cannot encode a fixture picture");
  return *bytes;
}

inline std::vector<ZipEntry> skin_entries(const SkinPackage& skin) {
  std::string ini;
  if (skin.general) {
    ini += "[General]\nskin_name=" + skin.name + "\nskin_version=" + skin.version + "\nskin_author=" +
           skin.author + "\nskin_time=" + skin.date + "\n";
  }
  ini +=
      "[Display]\nfont_size=14\nzhongwen_color=0x202020\npinyin_color=0x404040\nzhongwen_first_color=0x0000C0\n"
      "[scheme_h1]\nlayout_horizontal=1,12,12\nlayout_vertical=0,10,10\npinyin_marge=6,2,12,12\n"
      "zhongwen_marge=2,8,12,12\npic=bar_h.png\n"
      "[scheme_v1]\nlayout_horizontal=1,12,12\nlayout_vertical=1,10,10\npinyin_marge=6,2,12,12\n"
      "zhongwen_marge=2,8,12,12\npic=bar_v.png\n";
  const auto picture = [&](int width, int height) {
    if (skin.plain) return kepskin::fixture::plain_picture(width, height, *skin.plain);
    return kepskin::fixture::grid_picture(width, height, 12, 12, 10, 10);
  };
  const std::string prefix = skin.top_folder.empty() ? "" : skin.top_folder + "/";
  std::vector<ZipEntry> entries;
  if (!prefix.empty()) entries.push_back({prefix});
  entries.push_back({prefix + "skin.ini", ini});
  entries.push_back({prefix + "bar_h.png", png_of(skin.full_size ? picture(640, 96) : picture(120, 40))});
  entries.push_back({prefix + "bar_v.png", png_of(skin.full_size ? picture(260, 420) : picture(80, 90))});
  return entries;
}

inline void write_skin_package(const std::filesystem::path& archive, const SkinPackage& skin) {
  kepskin::testing::write_zip(archive, skin_entries(skin));
}

}  // namespace skinpane::fixture
