// The input menu as IBus properties, and back from a property's name to its item.
#include <gtest/gtest.h>

#include "ibus_properties.h"

namespace kep_ibus {
namespace {

using platform::imk::MenuItem;

// The four items cover each kind a property can take: a checked toggle, a separator, a plain
// command, and a disabled item whose state is -1.
TEST(IbusPropertiesTest, EachItemBecomesAPropertyOfItsKindAndState) {
  MenuItem traditional{1010, "繁體輸出", 1, "t", 0, true, false};
  MenuItem line;
  line.separator = true;
  MenuItem preferences{1101, "偏好設定…", 0, "", 0, true, false};
  MenuItem greyed{1300, "Greyed", -1, "", 0, false, false};
  IBusPropList* list = properties_for_menu({traditional, line, preferences, greyed});
  // Sinking the floating reference makes the list owned here, so the unref at the end frees it.
  g_object_ref_sink(list);

  struct Expected {
    const char* key;
    IBusPropType type;
    IBusPropState state;
    bool sensitive;
    const char* label;
  };
  // A state of -1 still makes a toggle, shown inconsistent, and a disabled item comes out
  // insensitive; a separator has an empty label and is never sensitive.
  const Expected expected[] = {
      {"kep-menu-1010", PROP_TYPE_TOGGLE, PROP_STATE_CHECKED, true, "繁體輸出"},
      {"kep-separator-1", PROP_TYPE_SEPARATOR, PROP_STATE_UNCHECKED, false, ""},
      {"kep-menu-1101", PROP_TYPE_NORMAL, PROP_STATE_UNCHECKED, true, "偏好設定…"},
      {"kep-menu-1300", PROP_TYPE_TOGGLE, PROP_STATE_INCONSISTENT, false, "Greyed"},
  };
  for (guint i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    IBusProperty* property = ibus_prop_list_get(list, i);
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(ibus_property_get_key(property), expected[i].key);
    EXPECT_EQ(ibus_property_get_prop_type(property), expected[i].type);
    EXPECT_EQ(ibus_property_get_state(property), expected[i].state);
    EXPECT_EQ(ibus_property_get_sensitive(property) != FALSE, expected[i].sensitive);
    EXPECT_STREQ(ibus_text_get_text(ibus_property_get_label(property)), expected[i].label);
  }
  // Asking past the last index gives nullptr, which proves the list holds exactly the four
  // properties.
  EXPECT_EQ(ibus_prop_list_get(list, std::size(expected)), nullptr);
  g_object_unref(list);
}

TEST(IbusPropertiesTest, OnlyAMenuPropertysNameGivesATag) {
  // Only the menu prefix followed by a whole int parses, and a leading minus sign is accepted; an
  // empty number, one with trailing characters, one out of range and any other prefix all give
  // nullopt.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"kep-menu-1010", 1010}, {"kep-menu--5", -5},       {"kep-menu-", std::nullopt},
      {"kep-menu-12x", std::nullopt}, {"kep-separator-1", std::nullopt},
      {"InputMode", std::nullopt},    {"kep-menu-99999999999", std::nullopt},
  };
  for (const auto& [name, tag] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(tag_of_property(name), tag);
  }
}

}  // namespace
}  // namespace kep_ibus
