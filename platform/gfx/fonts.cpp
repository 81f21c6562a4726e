/*
 * Maps font family names found in the system's files to families installed here, using fontconfig.
 * font_exists asks fontconfig for fonts matching a family pattern, then keeps only those that
 * carry the exact name among their family values. resolve_family tries the name itself first, then
 * its entry in the alias table. release_font_file_pages gives platform::release_read_only_files
 * the extension test that picks out font files.
 */
#include "platform/gfx/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/idle_release.h"

namespace platform::gfx {

namespace {

// The system's files name fonts of another platform; these installed families stand in for them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kAliases = {{
    {"Hei", "WenQuanYi Micro Hei"},
    {"STHeiti", "WenQuanYi Micro Hei"},
    {"Hiragino Sans GB", "WenQuanYi Micro Hei"},
    {"华文宋体", "WenQuanYi Micro Hei"},
    {"微软雅黑", "WenQuanYi Micro Hei"},
    {"Arial", "DejaVu Sans"},
    {"Lucida Grande", "DejaVu Sans"},
    {"Monaco", "DejaVu Sans Mono"},
}};

constexpr std::array<std::string_view, 6> kFontFileExtensions = {".ttf", ".ttc", ".otf", ".otc", ".pfb", ".pcf"};

// Matches case-insensitively on the path's side only: "Sans.TTF" ends in ".ttf", and a path that
// is nothing but the extension does not count.
bool is_font_file(std::string_view path) {
  return std::any_of(kFontFileExtensions.begin(), kFontFileExtensions.end(), [path](std::string_view extension) {
    return path.size() > extension.size() &&
           std::equal(extension.begin(), extension.end(), path.end() - static_cast<std::ptrdiff_t>(extension.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  });
}

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

bool has_family(const FcPattern* font, std::string_view family) {
  FcChar8* value = nullptr;
  // A font may list several family names, localized ones among them; each index is tried until
  // fontconfig reports no more.
  for (int index = 0; FcPatternGetString(font, FC_FAMILY, index, &value) == FcResultMatch; ++index) {
    if (std::string_view(reinterpret_cast<const char*>(value)) == family) return true;
  }
  return false;
}

}  // namespace

bool font_exists(std::string_view family) {
  // An embedded NUL would cut the name at c_str(), so "Arial\0x" could match "Arial"; such names
  // are refused outright.
  if (family.empty() || family.find('\0') != std::string_view::npos) return false;
  if (!FcInit()) return false;
  const std::string name(family);
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  // Failing to allocate either object answers false, the same as a missing family.
  if (!pattern || !objects) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // The listing compares names loosely (case, blanks); keep only fonts naming the family exactly.
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return false;
  for (int i = 0; i < fonts->nfont; ++i) {
    if (has_family(fonts->fonts[i], family)) return true;
  }
  return false;
}

std::optional<std::string> resolve_family(std::string_view name) {
  if (font_exists(name)) return std::string(name);
  // The alias key must match exactly too, so "hei" finds no alias. An alias whose target is not
  // installed yields nullopt rather than the fallback family.
  for (const auto& [alias, family] : kAliases) {
    if (alias == name && font_exists(family)) return std::string(family);
  }
  return std::nullopt;
}

int release_font_file_pages() { return release_read_only_files(is_font_file); }

}  // namespace platform::gfx
