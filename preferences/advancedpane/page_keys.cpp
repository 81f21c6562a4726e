/*
 * Converts between stored page masks and the four check boxes, with box i standing for bit 1 << i.
 */
#include "preferences/advancedpane/page_keys.h"

namespace advpane {

const char* page_mask_key(PageDirection direction) {
  return direction == PageDirection::Up ? "PageUpMask" : "PageDownMask";
}

int shown_page_mask(const platform::plist::Value* stored) {
  const std::optional<std::int64_t> value =
      stored != nullptr ? stored->integer_value() : std::nullopt;
  // Bits above 15 are dropped first: a stored 18 shows as 2, and a stored 16 becomes 0 and so
  // shows all four.
  const int mask = value ? static_cast<int>(*value & kAllPageKeys) : 0;
  return mask == 0 ? kAllPageKeys : mask;
}

void show_page_mask(const PageBoxes& boxes, int mask) {
  // Every box is set, on or off, so no earlier state is left.
  for (int box = 0; box < kPageBoxes; ++box) boxes[box]->set_on((mask & (1 << box)) != 0);
}

int page_mask_of(const PageBoxes& boxes) {
  int mask = 0;
  for (int box = 0; box < kPageBoxes; ++box) {
    if (boxes[box]->is_on()) mask |= 1 << box;
  }
  return mask;
}

}  // namespace advpane
