// The accessory panel inside the server: categories from the V-mode tables, the grid, the
// abbreviation list, what a click inserts and into whom, the fade and the closing rules.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "IMKKEP/windows/KEPAccessory.h"
#include "IMKKEP/app/KEPAppDelegate.h"
#include "IMKKEP/controller/KEPActiveInputArea.h"
#include "IMKKEP/engine/KEPConvertEngine.h"
#include "IMKKEP/base/server_state.h"
#include "keyroad_fixture.h"
#include "loop_wait.h"
#include "platform/notify.h"

namespace keyroad_test {
namespace {

using namespace std::chrono_literals;

// Items "0", "1", ...: each fits a standard 32-point button.
std::string numbered_items(int count) {
  std::string items;
  // A comma goes before every item but the first: 3 gives "0,1,2".
  for (int i = 0; i < count; ++i) items += (i ? "," : "") + std::to_string(i);
  return items;
}

class AccessoryPanelTest : public KeyRoadTest {
 protected:
  void SetUp() override {
    KeyRoadTest::SetUp();
    // A fresh panel for each test, sending its clicked text through KEPSendAccText.
    accessory_ = std::make_unique<imkkep::KEPAccessory>(loop_, nullptr, imkkep::KEPSendAccText);
  }
  void TearDown() override {
    accessory_.reset();
    // A silent application of a test must not leave the server silent for the next.
    imkkep::gServer.silent_mode = 0;
    KeyRoadTest::TearDown();
  }

  // Writes the user's tables and reloads them as an activation does.
  void write_user_tables(const std::string& vmode, const std::string& abbr = "") {
    // The tables go into the test's home folder, under Library/KEP.
    const std::filesystem::path folder = home_.path() / "Library/KEP";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "vmode.txt") << vmode;
    // With no abbreviations given, no abbr.txt is written.
    if (!abbr.empty()) std::ofstream(folder / "abbr.txt") << abbr;
    // ASSERT_ returns only from this helper, so a failed reload marks the test failed but the
    // caller's lines still run.
    ASSERT_EQ(imkkep::IMEReload(), 0);
  }

  // Whether the panel dimmed because the pointer stayed away, and its fade has ended.
  bool faded() {
    // Dimmed means the panel is tracked, no animation is running, and the animation was heading
    // below full alpha.
    return accessory_->tracked() == 1 && !accessory_->panel().animator().is_animating() &&
           accessory_->panel().animator().target() < 1.0;
  }
  // Runs the loop until the panel's running fade has ended.
  bool settle() {
    return server_test::run_until(loop_,
                                  [&] { return !accessory_->panel().animator().is_animating(); });
  }

  // Chooses the pop-up's category with `key` as the user would.
  void choose(const std::string& key) {
    platform::ui::PopUpButton& selector = accessory_->charSelector();
    for (int i = 0; i < static_cast<int>(selector.items().size()); ++i) {
      const std::string& title = selector.items()[i].title;
      // Titles end in a space and the category key, as in "甲 zz"; the size check needs text before
      // the key.
      if (title.size() > key.size() && title.ends_with(" " + key)) {
        ASSERT_TRUE(selector.choose_item(i));
        return;
      }
    }
    FAIL() << "no category " << key;
  }

  std::unique_ptr<imkkep::KEPAccessory> accessory_;
  // The later frame checks are derived from these values, as in 50 + 950 - 6 for the panel's right
  // edge.
  engine_test::ScopedEnv screens_{"KEP_SCREENS", "0,0,1000,800,50,20,950,760"};
};

TEST_F(AccessoryPanelTest, TwentyFiveItemsMakeThreeRowsOfTenAndAClickInsertsItsItem) {
  write_user_tables("zz 二十五 " + numbered_items(25) + "\n");
  FakeClient client;
  open(client);
  accessory_->showAccPanel();
  choose("zz");
  const imkkep::CharAccMatrixView& grid = accessory_->charMatrix();
  // 25 items at 10 per row give 3 rows: 10, 10 and 5.
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.columns(), 10);
  ASSERT_EQ(grid.buttons().size(), 25u);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(grid.buttons()[k]->title(), std::to_string(k));
  // Row 1, column 2 of a grid hanging from the top of its 206 points.
  EXPECT_EQ(grid.buttons()[12]->frame(), (platform::ui::Rect{66, 140, 32, 32}));

  // The frame above is index 12 = row 1, column 2 on a 33-point pitch: x = 2 × 33 = 66 and y = 206
  // − 2 × 33 = 140, counted up from the bottom. The click then inserts that button's title into
  // the open client.
  grid.buttons()[12]->perform_click();
  EXPECT_EQ(client.inserted(), std::vector<std::string>{"12"});
}

TEST_F(AccessoryPanelTest, ALongCategoryShowsItsFirst128ItemsInAScrolledGrid) {
  write_user_tables("zz 长 " + numbered_items(200) + "\n");
  accessory_->showAccPanel();
  choose("zz");
  const imkkep::CharAccMatrixView& grid = accessory_->charMatrix();
  // Of the 200 items only the first 128 become buttons.
  EXPECT_EQ(grid.count(), 128);
  // 128 items at 10 per row is 12.8, so 13 rows, and the grid grows to 13 × 33 = 429 points to be
  // scrolled.
  EXPECT_EQ(grid.rows(), 13);
  EXPECT_EQ(grid.frame().height, 13 * 33);
  EXPECT_EQ(grid.buttons().back()->title(), "127");
}

TEST_F(AccessoryPanelTest, ItemsWiderThanAButtonWidenEveryCellAndFewerFitARow) {
  const std::vector<std::string> items{"一", "星期一", "星期二", "星期三", "星期四",
                                       "星期五", "星期六", "星期日", "立春", "雨水"};
  std::string line = "zz 星期";
  for (std::size_t i = 0; i < items.size(); ++i) line += (i ? "," : " ") + items[i];
  write_user_tables(line + "\n");
  FakeClient client;
  open(client);
  accessory_->showAccPanel();
  choose("zz");
  const imkkep::CharAccMatrixView& grid = accessory_->charMatrix();
  ASSERT_EQ(grid.buttons().size(), items.size());
  // A cell holds the button plus a 1-point gap, so the button is one point narrower than the cell.
  const double button = grid.cellWidth() - 1;
  // The widest title forces every cell past the standard button width.
  EXPECT_GT(button, imkkep::CharAccMatrixView::kButton);
  for (const platform::ui::Button* each : grid.buttons()) {
    EXPECT_EQ(each->frame().width, button) << each->title();
    EXPECT_LE(each->fitting_width(), button) << each->title();
  }
  // As many as fit across the grid, the rest in the next row.
  const int across = static_cast<int>((grid.frame().width + 1) / grid.cellWidth());
  // Wider cells leave room for fewer than ten per row, so the ten items wrap into a second row.
  ASSERT_LT(across, 10);
  EXPECT_EQ(grid.columns(), across);
  EXPECT_EQ(grid.rows(), 2);
  // The last button of the first row still ends inside the grid.
  EXPECT_LE(grid.buttons()[across - 1]->frame().x + button, grid.frame().width);
  const platform::ui::Button& first_of_second_row = *grid.buttons()[across];
  EXPECT_EQ(first_of_second_row.frame().x, 0);
  EXPECT_EQ(first_of_second_row.title(), items[across]);
  grid.buttons()[across]->perform_click();
  EXPECT_EQ(client.inserted(), std::vector<std::string>{items[across]});
}

TEST_F(AccessoryPanelTest, ALongCategoryWidensThePanelToShowItWhole) {
  write_user_tables("zz 这是一个用户自己定义的很长很长的符号类别的说明文字 a\n");
  imkkep::KEPAccPanel& panel = accessory_->panel();
  accessory_->showAccPanel();
  const platform::ui::PopUpButton& selector = accessory_->charSelector();
  const platform::ui::CheckBox& user_only = accessory_->userOnly();
  // Wider than the 350 points the panel has with ordinary categories, as checked at 954.
  EXPECT_GT(panel.frame().width, 350);
  EXPECT_GE(selector.frame().width, selector.fitting_width());
  EXPECT_GE(user_only.frame().width, user_only.fitting_width());
  // The check box sits to the right of the pop-up and inside the panel, neither clipped.
  EXPECT_GE(user_only.frame().x, selector.frame().x + selector.frame().width);
  EXPECT_LE(user_only.frame().x + user_only.frame().width, panel.frame().width);
  // Still in the lower right corner of the visible frame, tracked all over.
  EXPECT_EQ(panel.frame().x + panel.frame().width, 50 + 950 - 6);
  // The tracking event must be handled and mark the panel as tracked after its widening.
  ASSERT_TRUE(panel.handle_tracking(2, true));
  EXPECT_EQ(accessory_->tracked(), 1);
}

TEST_F(AccessoryPanelTest, WithoutAnActiveApplicationAClickInsertsNothing) {
  write_user_tables("zz 少 a,b\n");
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  accessory_->showAccPanel();
  choose("zz");
  // Focus moves away before the click, so there is no client left to insert into.
  controller.deactivateServer(client, platform::imk::DeactivationReason::FocusMoved, "");
  accessory_->charMatrix().buttons()[0]->perform_click();
  EXPECT_TRUE(client.inserted().empty());
}

TEST_F(AccessoryPanelTest, ADoubleClickedAbbreviationIsInsertedAndNeverEdited) {
  write_user_tables("zz 少 a\n", "bj 北京市海淀区,北京\nsh 上海\n");
  FakeClient client;
  open(client);
  accessory_->showAccPanel();
  platform::ui::TableView& table = accessory_->abbrView();
  // "bj" gives one row per text, 北京市海淀区 and 北京, and "sh" gives 上海: three rows.
  ASSERT_EQ(table.number_of_rows(), 3);
  EXPECT_EQ(table.data_source()->object_value(table, "TEXT", 1), "北京");
  // A column other than TEXT has no value.
  EXPECT_EQ(table.data_source()->object_value(table, "OTHER", 1), std::nullopt);
  // A double click arrives as a request to edit: row 2 inserts 上海 and is refused, and row 3, past
  // the end, is refused and inserts nothing.
  EXPECT_FALSE(table.data_source()->should_edit(table, "TEXT", 2));
  EXPECT_FALSE(table.data_source()->should_edit(table, "TEXT", 3));
  EXPECT_EQ(client.inserted(), std::vector<std::string>{"上海"});
}

TEST_F(AccessoryPanelTest, UserOnlyLeavesTheUserCategoriesAlone) {
  write_user_tables("zz 甲 a\nyy 乙 b\n");
  accessory_->showAccPanel();
  platform::ui::CheckBox& user_only = accessory_->userOnly();
  EXPECT_FALSE(user_only.is_hidden());
  // With user-only on, only the two categories from vmode.txt stay shown, and the first one is
  // selected.
  user_only.perform_click();
  const platform::ui::PopUpItem* selected = accessory_->charSelector().selected_item();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->title, "甲 zz");
  int shown = 0;
  for (const platform::ui::PopUpItem& item : accessory_->charSelector().items()) {
    if (!item.hidden) ++shown;
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(accessory_->charMatrix().buttons()[0]->title(), "a");
}

TEST_F(AccessoryPanelTest, OpensInTheLowerRightCornerAndDimsWhenThePointerStaysAway) {
  write_user_tables("zz 少 a\n");
  imkkep::KEPAccPanel& panel = accessory_->panel();
  const auto shown_at = std::chrono::steady_clock::now();
  accessory_->showAccPanel();
  ASSERT_TRUE(panel.is_visible());
  // Right edge 6 points in from the visible frame's right side, 50 + 950 − 6; 350 wide and 290
  // tall.
  EXPECT_EQ(panel.frame(), (platform::ui::Rect{50 + 950 - 350 - 6, 25, 350, 290}));
  EXPECT_DOUBLE_EQ(panel.animator().target(), 1.0) << "it brightens as it opens";
  // The fade must not come before kFadeDelay has passed since showing, and it dims to 0.3.
  ASSERT_TRUE(server_test::run_until(loop_, [&] { return faded(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - shown_at, imkkep::KEPAccessory::kFadeDelay)
      << "dimmed before the pointer had its time to come";
  EXPECT_NEAR(panel.alpha(), 0.3, 1e-9);
  EXPECT_EQ(accessory_->tracked(), 1);

  // The pointer over it brightens it, leaving dims it again.
  ASSERT_TRUE(panel.handle_tracking(1, true));
  ASSERT_TRUE(settle());
  EXPECT_DOUBLE_EQ(panel.alpha(), 1.0);
  ASSERT_TRUE(panel.handle_tracking(1, false));
  ASSERT_TRUE(settle());
  EXPECT_NEAR(panel.alpha(), 0.3, 1e-9);
}

TEST_F(AccessoryPanelTest, ThePointerArrivingInTimeKeepsItBright) {
  accessory_->showAccPanel();
  imkkep::KEPAccPanel& panel = accessory_->panel();
  // Due with the panel's own fade, after it.
  server_test::DeadlineMark fade_due(loop_, imkkep::KEPAccessory::kFadeDelay);
  // The pointer enters before the fade timer fires, so the timer must leave the panel bright.
  ASSERT_TRUE(panel.handle_tracking(1, true));
  ASSERT_TRUE(fade_due.wait());
  ASSERT_TRUE(settle());
  EXPECT_DOUBLE_EQ(panel.alpha(), 1.0);
}

TEST_F(AccessoryPanelTest, ReopeningSoonAfterClosingIsNotDimmedByTheEarlierTimer) {
  imkkep::KEPAccPanel& panel = accessory_->panel();
  accessory_->showAccPanel();
  // Comes due with the first showing's fade, before the second showing's: what the panel is
  // then is what the earlier timer left of the second showing.
  double target_then = 0;
  int tracked_then = -1;
  // Records the panel's state when the first showing's timer fires.
  server_test::DeadlineMark first_fade_due(loop_, imkkep::KEPAccessory::kFadeDelay, [&] {
    target_then = panel.animator().target();
    tracked_then = accessory_->tracked();
  });
  // The 500 ms gap makes the second showing's timer come due after the first one's.
  loop_.run_for(500ms);  // the second showing's fade comes due at least this much later
  // Showing an open panel closes it.
  accessory_->showAccPanel();  // closes
  EXPECT_FALSE(panel.is_visible());
  accessory_->showAccPanel();
  ASSERT_TRUE(first_fade_due.wait());
  EXPECT_EQ(target_then, 1.0);
  // Tracked still 0 means the first timer left the second showing undimmed.
  EXPECT_EQ(tracked_then, 0) << "the second showing was faded by the first one's timer";
  // Its own fade still comes.
  ASSERT_TRUE(server_test::run_until(loop_, [&] { return faded(); }));
  EXPECT_NEAR(panel.alpha(), 0.3, 1e-9);
}

TEST_F(AccessoryPanelTest, TheMenuItemTogglesAndCloseAccAndSilentApplicationsCloseIt) {
  imkkep::KEPAppDelegate& delegate = imkkep::KEPAppDelegate::shared();
  delegate.createWindows(loop_, nullptr);
  // The observers carry the CLOSEACC notification and the deactivations checked below.
  ASSERT_TRUE(delegate.registerObservers(loop_));
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  imkkep::KEPAccPanel& panel = delegate.accessory()->panel();

  // The accessory menu item opens the panel and a second choice closes it; each perform reports it
  // was handled.
  EXPECT_TRUE(delegate.perform(imkkep::kMenuAccessory, controller));
  EXPECT_TRUE(panel.is_visible());
  EXPECT_TRUE(delegate.perform(imkkep::kMenuAccessory, controller));
  EXPECT_FALSE(panel.is_visible());

  delegate.showAccPanel();
  // A CLOSEACC notification closes the open panel.
  platform::notify::NotificationCenter::local().post({"CLOSEACC", ""});
  EXPECT_FALSE(panel.is_visible());

  delegate.showAccPanel();
  // Switching to another input source closes the panel too.
  controller.deactivateServer(client, platform::imk::DeactivationReason::InputSourceChanged,
                              "com.example.keylayout.US");
  EXPECT_FALSE(panel.is_visible());

  delegate.showAccPanel();
  // Keeping silent for a listed application path: activating that application closes the panel.
  set_setting("KeepSilent", true);
  set_setting("SilentLists", std::string("/Applications/Quiet.app"));
  FakeClient quiet;
  quiet.info_.application_path = "/Applications/Quiet.app";
  quiet.info_.bundle_identifier = "com.example.quiet";
  open(quiet);
  EXPECT_FALSE(panel.is_visible());

  // Observers are removed before the windows they point to are destroyed.
  delegate.unregisterObservers();
  delegate.destroyWindows();
}

}  // namespace
}  // namespace keyroad_test
