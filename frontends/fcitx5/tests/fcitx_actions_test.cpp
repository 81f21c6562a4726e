// The server's input menu as fcitx5 actions.
#include "fcitx_actions.h"

#include <gtest/gtest.h>

#include <vector>

namespace kep_fcitx5 {
namespace {

// A menu item with the given tag, title, check state and enabled flag; separator keeps its
// default.
platform::imk::MenuItem item(int tag, std::string title, int state, bool enabled = true) {
  platform::imk::MenuItem made;
  made.tag = tag;
  made.title = std::move(title);
  made.state = state;
  made.enabled = enabled;
  return made;
}

TEST(FcitxActionsTest, ItemsBecomeActionsInOrder) {
  platform::imk::MenuItem separator;
  separator.separator = true;
  // States 1, 0 and -1: on, a plain command, and a mark that is neither, which the code makes
  // checkable but unchecked.
  const std::vector<platform::imk::MenuItem> items = {
      item(1, "简体", 1), item(2, "繁体", 0 /* a command */), item(3, "全角", -1), separator,
      item(4, "偏好设置…", 0), item(5, "关于", 0, /*enabled=*/false)};
  std::vector<int> invoked;
  auto actions = actions_for_menu(items, [&](fcitx::InputContext*, int tag) {
    invoked.push_back(tag);
  });
  ASSERT_EQ(actions.size(), items.size());
  struct Expected {
    const char* text;
    bool checkable;
    bool checked;
    bool separator;
  };
  // The separator comes with an empty title; the disabled item keeps its text and is neither
  // checkable nor checked.
  const Expected expected[] = {
      {"简体", true, true, false},        {"繁体", false, false, false},
      {"全角", true, false, false},       {"", false, false, true},
      {"偏好设置…", false, false, false}, {"关于", false, false, false},
  };
  for (std::size_t i = 0; i < actions.size(); ++i) {
    EXPECT_EQ(actions[i]->shortText(nullptr), expected[i].text) << i;
    EXPECT_EQ(actions[i]->isCheckable(), expected[i].checkable) << i;
    EXPECT_EQ(actions[i]->isChecked(nullptr), expected[i].checked) << i;
    EXPECT_EQ(actions[i]->isSeparator(), expected[i].separator) << i;
  }
  // Every action is activated with no context; the separator and the disabled item have no
  // handler, so only tags 1 to 4 are recorded.
  for (const auto& action : actions) action->activate(nullptr);
  EXPECT_EQ(invoked, (std::vector<int>{1, 2, 3, 4})) << "a separator or disabled item invoked";
}

TEST(FcitxActionsTest, NoMenuIsNoActions) {
  // An empty menu gives an empty vector, and the callback is never used.
  EXPECT_TRUE(actions_for_menu({}, [](fcitx::InputContext*, int) {}).empty());
}

}  // namespace
}  // namespace kep_fcitx5
