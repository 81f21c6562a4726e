// Font families: the names the system's files give, mapped to families installed here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::gfx {

// True when fontconfig lists a family of exactly this name (any of its localized names).
bool font_exists(std::string_view family);

// The installed family that stands for `name`: the name itself when it is installed, else its
// alias ("Hei", "STHeiti", "Hiragino Sans GB", "华文宋体", "微软雅黑" -> WenQuanYi Micro Hei;
// "Arial", "Lucida Grande" -> DejaVu Sans; "Monaco" -> DejaVu Sans Mono) when that is installed;
// nullopt otherwise.
std::optional<std::string> resolve_family(std::string_view name);

// The font libraries map each font file they open for the program's life, and the pages of every
// glyph drawn stay in the program (megabytes of a CJK font after a few pages of candidates).
// Gives them back, for a program at rest; the next text drawn maps again what it reads. The
// number of font mappings released (platform::release_read_only_files).
int release_font_file_pages();

}  // namespace platform::gfx
