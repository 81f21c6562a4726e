// Ctrl-T lists the input menu's items with their tags, and a tag that names nothing to choose
// is refused with a word instead of being sent.
#include "menu_list.h"

#include <gtest/gtest.h>

namespace kep_type {
namespace {

using platform::imk::MenuItem;

std::vector<MenuItem> sample_menu() {
  std::vector<MenuItem> items(5);
  items[0].tag = 1001;
  items[0].title = "简体";
  items[0].state = 1;
  items[1].tag = 1002;
  items[1].title = "繁体";
  items[2].separator = true;
  items[3].tag = 1003;
  items[3].title = "全角";
  items[4].tag = 1008;
  items[4].title = "Code table";
  items[4].enabled = false;
  return items;
}

TEST(MenuListTest, ItemsAreListedWithTagsAndChecksWrappedToTheWidth) {
  EXPECT_EQ(menu_lines(sample_menu(), 200),
            std::vector<std::string>{"1001 ✓简体  1002 繁体  1003 全角  1008 Code table (off)"});
  // ✓, 简 and 体 take two columns each: "1001 ✓简体  1002 繁体" is 22 columns.
  EXPECT_EQ(menu_lines(sample_menu(), 22),
            (std::vector<std::string>{"1001 ✓简体  1002 繁体", "1003 全角", "1008 Code table (off)"}));
  EXPECT_TRUE(menu_lines({}, 80).empty());
}

TEST(MenuListTest, ATagThatDoesNothingSaysWhy) {
  struct Case {
    const char* tag;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"1002", std::nullopt},
      {"1001", std::nullopt},
      {"77", "menu item 77 does nothing: no such item (Ctrl-T lists them)"},
      {"0", "menu item 0 does nothing: no such item (Ctrl-T lists them)"},  // the separator's
      {"1008", "menu item 1008 does nothing: it is disabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(menu_tag_refusal(sample_menu(), c.tag), c.refusal);
  }
}

}  // namespace
}  // namespace kep_type
