// The keys that turn candidate pages, one check box a pair of keys and one mask a direction:
// bit 0 "," and ".", bit 1 the arrows, bit 2 "-" and "=", bit 3 "[" and "]".
#pragma once

#include <array>
#include <optional>

#include "platform/plist.h"
#include "platform/ui/controls.h"

namespace advpane {

enum class PageDirection { Up, Down };

inline constexpr int kPageBoxes = 4;
inline constexpr int kAllPageKeys = 15;
using PageBoxes = std::array<platform::ui::CheckBox*, kPageBoxes>;

const char* page_mask_key(PageDirection direction);
// The mask the boxes show for a stored value: all four for none, for 0, and for a value
// without any of the four bits, so a direction never shows without a key.
int shown_page_mask(const platform::plist::Value* stored);
void show_page_mask(const PageBoxes& boxes, int mask);
// 1, 2, 4 and 8 for the boxes that are on, added.
int page_mask_of(const PageBoxes& boxes);

}  // namespace advpane
