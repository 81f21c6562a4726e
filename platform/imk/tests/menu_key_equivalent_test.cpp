#include "platform/imk/menu_key_equivalent.h"

#include <gtest/gtest.h>

#include "platform/imk/keys.h"

namespace platform::imk {
namespace {

// Only a key-down with a modifier some item could need is worth listing the menu for; for
// every other event no menu has an item, whatever it lists.
TEST(MenuKeyEquivalentTest, OnlyKeyDownsWithAShortcutModifierMayBeMenuKeys) {
  const std::vector<MenuItem> menu = {
      {1, "Plain", 0, "m", 0, true, false},
      {2, "Shifted", 0, "m", kShiftFlag, true, false},
      {3, "Controlled", 0, "m", kControlFlag, true, false},
  };
  struct Case {
    EventType type;
    std::uint64_t flags;
    bool may;
    std::optional<int> item;
  } cases[] = {
      {EventType::KeyDown, 0, false, std::nullopt},
      {EventType::KeyDown, kCapsLockFlag, false, std::nullopt},
      {EventType::KeyDown, kLeftShiftBit, false, std::nullopt},  // a side bit is no modifier
      {EventType::KeyDown, kShiftFlag, true, 2},
      {EventType::KeyDown, kControlFlag | kCapsLockFlag, true, 3},
      {EventType::KeyDown, kCommandFlag, true, std::nullopt},
      {EventType::FlagsChanged, kControlFlag, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
    const Event event{c.type, "m", 46, c.flags};
    EXPECT_EQ(may_be_menu_key(event), c.may);
    EXPECT_EQ(menu_item_for_key(menu, event), c.item);
  }
}

}  // namespace
}  // namespace platform::imk
