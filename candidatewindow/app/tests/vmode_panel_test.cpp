/*
 * Exercises the V-mode panel: loading rows from the shipped bundle table and the user table,
 * sorting, selection by typed text, keys and the mouse, drawing, reloading on change, placement
 * from the caret, and the messages it sends. FakeServer opens this process's own server port and
 * sets the server process id to this process, so what the panel sends comes back here to be
 * decoded. Each test runs in a fresh temporary folder with HOME, the runtime and render folders
 * and the screens set through the environment, and the data folder reset so it follows them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreSource/base/datafolder.h"
#include "candidatewindow/app/candidate_controller.h"
#include "candidatewindow/app/vmode_panel.h"
#include "candidatewindow/protocol/ComData.h"
#include "candidatewindow/protocol/message_ids.h"
#include "candidatewindow/protocol/send_to_im.h"
#include "platform/bundle.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "platform/runloop.h"

namespace kepcandidatewindow {
namespace {

namespace fs = std::filesystem;
using kepcandidate::VModeShowMessage;
using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

// One decoded message: its KEY and the bytes of each item in VALUE.
struct Matched {
  std::string key;
  std::vector<std::string> items;
};

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string key_of(const Value& row) {
  // Rows must be dictionaries, since the pointer is used unchecked; a missing or non-string key
  // reads as an empty string.
  const Value* key = row.as_dictionary()->find(kVModeRowKey);
  return key && key->as_string() ? *key->as_string() : "";
}

std::vector<std::string> keys_of(const Array& rows) {
  std::vector<std::string> keys;
  for (const Value& row : rows) keys.push_back(key_of(row));
  return keys;
}

// Only the typed text is set; caret and font height keep their defaults.
VModeShowMessage typed(std::string value) {
  VModeShowMessage message;
  message.value = std::move(value);
  return message;
}

// Serves the server port of this process and decodes the 115 messages that reach it.
class FakeServer {
 public:
  FakeServer() {
    // Points sends at this process's own port, so the panel's messages reach the handler below.
    kepcandidate::setServerProcessId(static_cast<std::int32_t>(getpid()));
    std::error_code error;
    port_ = platform::ports::LocalPort::create(
        *kepcandidate::serverPortName(getpid()),
        [this](std::int32_t id, std::string_view data) -> std::optional<std::string> {
          // Every id is kept even when decoding fails, so a malformed message still shows in
          // ids().
          ids_.push_back(id);
          if (std::optional<Matched> matched = decode(data)) received_.push_back(*matched);
          // Stopping the loop ends received()'s wait as soon as a message arrives, so an expected
          // one need not wait out the full time.
          loop_.stop();
          return std::nullopt;
        },
        loop_, error);
    EXPECT_TRUE(port_) << error.message();
  }
  // Resets the server process id to 0, so nothing after this server is gone sends to its port.
  ~FakeServer() { kepcandidate::setServerProcessId(0); }

  // What arrived within the wait; an expected message ends the wait early.
  const std::vector<Matched>& received(std::chrono::milliseconds wait = std::chrono::milliseconds(300)) {
    // Returns after the first message or after `wait`; earlier messages stay in received_, so
    // repeated calls accumulate.
    loop_.run_for(wait);
    return received_;
  }
  const std::vector<std::int32_t>& ids() const { return ids_; }

 private:
  // Accepts only a plist dictionary whose KEY is data and whose VALUE is an array of data items; a
  // single non-data item drops the whole message.
  static std::optional<Matched> decode(std::string_view data) {
    std::optional<Value> parsed = platform::plist::parse(data);
    const Dictionary* fields = parsed ? parsed->as_dictionary() : nullptr;
    if (!fields) return std::nullopt;
    const Value* key = fields->find("KEY");
    const Value* value = fields->find("VALUE");
    if (!key || !key->as_data() || !value || !value->as_array()) return std::nullopt;
    Matched matched{std::string(key->as_data()->begin(), key->as_data()->end()), {}};
    for (const Value& item : *value->as_array()) {
      if (!item.as_data()) return std::nullopt;
      matched.items.emplace_back(item.as_data()->begin(), item.as_data()->end());
    }
    return matched;
  }

  // Declared before port_, so the loop outlives the port that was created with it.
  platform::RunLoop loop_;
  std::unique_ptr<platform::ports::LocalPort> port_;
  std::vector<std::int32_t> ids_;
  std::vector<Matched> received_;
};

class VModePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX, giving each test a folder of its own.
    char folder[] = "/tmp/kep-vmode-panel.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    work_ = folder;
    fs::create_directories(work_ / "run");
    fs::permissions(work_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    if (const char* home = getenv("HOME")) savedHome_ = home;
    setenv("HOME", (work_ / "home").c_str(), 1);
    setenv("KEP_RUNTIME_DIR", (work_ / "run").c_str(), 1);
    setenv("KEP_RENDER_DIR", (work_ / "render").c_str(), 1);
    // One screen of 1000 by 800 points.
    setenv("KEP_SCREENS", "0,0,1000,800", 1);
    // Runs after HOME changes so the data folder's lookups use the new home.
    ime_datafolder_reset_for_testing();
    userTable_ = work_ / "home/Library/KEP/vmode.txt";
    bundle_ = work_ / "IMKKEP.app";
    Dictionary info;
    info.set("CFBundleIdentifier", kInputMethodBundleIdentifier);
    write_text(bundle_ / "Contents/Info.plist", platform::plist::to_xml(info));
    write_text(bundle_ / "Contents/Resources/vmode.txt", "ab shipped s1\nzz last z1,z2\n");
    // The user table has its own "ab", which replaces the shipped "ab"; with "Abc", "abd" and the
    // shipped "zz" the panel holds four rows.
    write_text(userTable_, "abd third d1\nAbc second c1\nab first a1,a2\n");
  }
  void TearDown() override {
    if (savedHome_) setenv("HOME", savedHome_->c_str(), 1);
    unsetenv("KEP_RENDER_DIR");
    unsetenv("KEP_SCREENS");
    ime_datafolder_reset_for_testing();
    std::error_code ignored;
    // The error_code overload keeps a failing removal from throwing out of TearDown.
    fs::remove_all(work_, ignored);
  }

  VModePanel::BundleLocator locator() {
    // Captures `this`, so the fixture's bundle path is read each time the panel asks for it.
    return [this] { return platform::Bundle::at(bundle_); };
  }
  VModePanel::Logger logger() {
    return [this](std::string_view line) { logged_.emplace_back(line); };
  }

  fs::path work_;
  fs::path bundle_;
  fs::path userTable_;
  std::optional<std::string> savedHome_;
  std::vector<std::string> logged_;
  platform::ui::Window window_{"vmodetest", "vmode", platform::ui::Rect{10, 15, 240, 160}};
};

TEST_F(VModePanelTest, RowsAreSortedIgnoringCaseAndUserEntriesHideShippedOnes) {
  VModePanel panel(window_, locator(), logger());
  panel.showFor(typed("v"), false);
  // Compared without case, "ab" < "Abc" < "abd" < "zz"; the "ab" row is the user's, with
  // description "first" and items a1,a2.
  EXPECT_EQ(keys_of(panel.rows()), (std::vector<std::string>{"ab", "Abc", "abd", "zz"}));
  const Dictionary& first = *panel.rows()[0].as_dictionary();
  EXPECT_EQ(*first.find(kVModeRowDescription)->as_string(), "first");
  EXPECT_EQ(first.find(kVModeRowItems)->as_array()->size(), 2u);

  // The table shows key and description of every row, and the first row is selected.
  const platform::ui::TableView& table = panel.table();
  ASSERT_EQ(table.number_of_rows(), 4);
  EXPECT_EQ(panel.object_value(table, kVModeKeyColumn, 3), "zz");
  EXPECT_EQ(panel.object_value(table, kVModeDescriptionColumn, 3), "last");
  // A column the table does not have, a row past the end (4 of 4) and a negative row all give no
  // value.
  EXPECT_EQ(panel.object_value(table, "ITEMS", 3), std::nullopt);
  EXPECT_EQ(panel.object_value(table, kVModeKeyColumn, 4), std::nullopt);
  EXPECT_EQ(panel.object_value(table, kVModeKeyColumn, -1), std::nullopt);
  EXPECT_EQ(table.selected_row(), 0);
  EXPECT_EQ(panel.selectedRow(), 0u);
  // Titled columns, the key's wide enough for the longest shipped key.
  ASSERT_EQ(table.columns().size(), 2u);
  EXPECT_EQ(table.columns()[0].title, "Key");
  EXPECT_EQ(table.columns()[1].title, "Description");
  // 60 and 180 add up to the window's width of 240.
  EXPECT_EQ(table.column_widths(), (std::vector<double>{60, 180}));
}

TEST_F(VModePanelTest, TypedTextSelectsTheFirstRowItBeginsAndSendsExactMatches) {
  struct Case {
    const char* value;
    std::optional<std::size_t> selected;
    std::optional<std::string> sentKey;
  };
  // The first character is the trigger and is dropped: "vab" begins row 0 and equals its key, so
  // it is sent; "vz" begins "zz" at row 3 without equalling it; "vq" begins no key, so the load's
  // row 0 stays selected.
  const Case cases[] = {
      {"vab", 0, "ab"},
      {"\xEF\xBD\x96" "ab", 0, "ab"},  // a trigger of three bytes is still one character
      {"vAb", 1, std::nullopt},        // case counts, and Abc is longer than the typed key
      {"vabd", 2, "abd"},
      {"vz", 3, std::nullopt},
      {"v", 0, std::nullopt},   // the first row, selected by the load
      {"vq", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    FakeServer server;
    VModePanel panel(window_, locator(), logger());
    panel.showFor(typed(c.value), false);
    EXPECT_EQ(panel.selectedRow(), c.selected);
    const std::vector<Matched>& received =
        server.received(std::chrono::milliseconds(c.sentKey ? 5000 : 300));
    if (!c.sentKey) {
      EXPECT_TRUE(server.ids().empty());
      continue;
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(server.ids()[0], kepcandidate::kKEPSVModeMatched);
    EXPECT_EQ(received[0].key, *c.sentKey);
  }
}

TEST_F(VModePanelTest, ExactMatchSendsTheRowItemsAsUtf8) {
  // The user table now holds only "ab", whose first item is three UTF-8 bytes, so the exact match
  // "vab" sends them unchanged.
  write_text(userTable_, "ab first \xE4\xBD\xA0,x\n");
  FakeServer server;
  VModePanel panel(window_, locator(), logger());
  panel.showFor(typed("vab"), false);
  const std::vector<Matched>& received = server.received(std::chrono::milliseconds(5000));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].items, (std::vector<std::string>{"\xE4\xBD\xA0", "x"}));
}

TEST_F(VModePanelTest, UpAndDownStopAtTheEnds) {
  VModePanel panel(window_, locator(), logger());
  panel.showFor(typed("v"), false);
  EXPECT_EQ(panel.selectedRow(), 0u);
  panel.selectPrevious();
  EXPECT_EQ(panel.selectedRow(), 0u);
  panel.selectNext();
  EXPECT_EQ(panel.selectedRow(), 1u);
  // From row 1, two steps reach row 3, the last of the four rows.
  for (int step = 0; step < 2; ++step) panel.selectNext();
  EXPECT_EQ(panel.selectedRow(), 3u);
  panel.selectNext();
  EXPECT_EQ(panel.selectedRow(), 3u);
  EXPECT_EQ(panel.table().selected_row(), 3);
  panel.selectPrevious();
  EXPECT_EQ(panel.selectedRow(), 2u);
  // Text that begins no key leaves the selection where it was.
  panel.showFor(typed("vq"), false);
  EXPECT_EQ(panel.selectedRow(), 2u);
}

TEST_F(VModePanelTest, ChoosingSendsTheSelectedRow) {
  FakeServer server;
  VModePanel panel(window_, locator(), logger());
  panel.showFor(typed("vq"), false);
  EXPECT_TRUE(server.received().empty());
  // Typed "vq" sent nothing and moved nothing, so this sends row 0, "ab".
  panel.chooseSelected();  // the first row, selected by the load
  ASSERT_EQ(server.received(std::chrono::milliseconds(5000)).size(), 1u);

  panel.showFor(typed("vAb"), false);
  // "vAb" selects row 1, "Abc"; one step down reaches "abd", whose items are d1, and it becomes
  // the second message received.
  panel.selectNext();
  panel.chooseSelected();
  const std::vector<Matched>& received = server.received(std::chrono::milliseconds(5000));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].key, "ab");
  EXPECT_EQ(received[1].key, "abd");
  EXPECT_EQ(received[1].items, std::vector<std::string>{"d1"});
}

// Pixels of the rendered panel, rows counted from the top as the table shows them, below the
// header with the column titles.
class PanelPicture {
 public:
  explicit PanelPicture(const platform::ui::Window& window) : picture_(window.render()) {
    // Throws when the window cannot render, so the test fails at construction rather than reading
    // pixels of nothing.
    if (!picture_) throw std::runtime_error("the panel cannot be drawn");
  }
  // The colour of row `row`'s band where no text reaches: its right end.
  platform::gfx::Pixel bandColour(int row) const { return picture_->pixel(picture_->width() - 2, top(row) + 1); }
  // How many pixels of row `row` between x = `left` and `right` differ from the band's colour.
  int marks(int row, int left, int right) const {
    const platform::gfx::Pixel band = bandColour(row);
    int count = 0;
    for (int y = top(row); y < top(row) + kRow; ++y) {
      for (int x = left; x < right; ++x) count += picture_->pixel(x, y) == band ? 0 : 1;
    }
    return count;
  }

 private:
  static constexpr int kRow = static_cast<int>(platform::ui::TableView::kRowHeight);
  static constexpr int kHeader = static_cast<int>(platform::ui::TableView::kHeaderHeight);
  // Row 0 starts just below the header; row 2, for example, starts at kHeader + 2 * kRow.
  static int top(int row) { return kHeader + row * kRow; }
  std::optional<platform::gfx::Surface> picture_;
};

TEST_F(VModePanelTest, PanelDrawsKeysDescriptionsAndTheSelection) {
  constexpr platform::gfx::Pixel kWhite{255, 255, 255, 255};
  VModePanel panel(window_, locator(), logger());
  PanelPicture empty(window_);
  // Before any rows are loaded, row 0's band is plain white with nothing drawn on it.
  EXPECT_EQ(empty.marks(0, 0, 240), 0);
  EXPECT_EQ(empty.bandColour(0), kWhite);

  panel.showFor(typed("v"), false);
  PanelPicture shown(window_);
  EXPECT_NE(shown.bandColour(0), kWhite);  // the selected first row
  for (int row = 1; row < 4; ++row) EXPECT_EQ(shown.bandColour(row), kWhite) << row;
  for (int row = 0; row < 4; ++row) {
    // Columns 0 to 60 and 60 to 240 are the key and description columns of widths 60 and 180.
    EXPECT_GT(shown.marks(row, 0, 60), 0) << "key of row " << row;
    EXPECT_GT(shown.marks(row, 60, 240), 0) << "description of row " << row;
  }
  EXPECT_EQ(shown.marks(4, 0, 240), 0);  // below the last row

  panel.selectNext();
  PanelPicture moved(window_);
  EXPECT_EQ(moved.bandColour(0), kWhite);
  // The selected band's colour moves with the selection to row 1.
  EXPECT_EQ(moved.bandColour(1), shown.bandColour(0));
}

TEST_F(VModePanelTest, DoubleClickOnARowSelectsAndSendsIt) {
  FakeServer server;
  VModePanel panel(window_, locator(), logger());
  panel.showFor(typed("v"), false);
  const platform::ui::Point third{
      100, 160 - platform::ui::TableView::kHeaderHeight - 2.5 * platform::ui::TableView::kRowHeight};

  // One click only selects.
  window_.handle_mouse({platform::ui::MouseEventType::Down, third, 1});
  window_.handle_mouse({platform::ui::MouseEventType::Up, third, 1});
  EXPECT_EQ(panel.selectedRow(), 2u);
  EXPECT_TRUE(server.received().empty());

  // The same point with a click count of 2 chooses the row and sends it.
  window_.handle_mouse({platform::ui::MouseEventType::Down, third, 2});
  window_.handle_mouse({platform::ui::MouseEventType::Up, third, 2});
  const std::vector<Matched>& received = server.received(std::chrono::milliseconds(5000));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].key, "abd");
  EXPECT_EQ(received[0].items, std::vector<std::string>{"d1"});
  EXPECT_EQ(panel.selectedRow(), 2u);

  // A click below the rows chooses nothing.
  window_.handle_mouse({platform::ui::MouseEventType::Down, {100, 20}, 2});
  // The point 20 above the bottom lies below the four rows, so nothing more is sent and row 2
  // stays selected.
  EXPECT_EQ(server.received().size(), 1u);
  EXPECT_EQ(panel.selectedRow(), 2u);
}

TEST_F(VModePanelTest, ChangedUserTableReloadsOncePerChange) {
  VModePanel panel(window_, locator(), logger());
  panel.showFor(typed("v"), false);
  EXPECT_TRUE(logged_.empty());

  write_text(userTable_, "aa new n1\n");
  // Moving the write time 10 seconds ahead makes the change visible even when the rewrite lands
  // within the same timestamp as the first write.
  fs::last_write_time(userTable_, fs::last_write_time(userTable_) + std::chrono::seconds(10));
  panel.showFor(typed("v"), false);
  panel.showFor(typed("v"), false);
  EXPECT_EQ(logged_, std::vector<std::string>{"vmode information has been modified."});
  // The user table now holds only "aa", so the shipped "ab" shows again beside "zz".
  EXPECT_EQ(keys_of(panel.rows()), (std::vector<std::string>{"aa", "ab", "zz"}));

  // A vanished file keeps the rows loaded before.
  fs::remove(userTable_);
  // No second log line and the same three rows.
  panel.showFor(typed("v"), false);
  EXPECT_EQ(logged_.size(), 1u);
  EXPECT_EQ(panel.rows().size(), 3u);
}

TEST_F(VModePanelTest, WithoutTheBundleTheListIsEmptyAndSendsNothing) {
  FakeServer server;
  // A locator with no bundle leaves no rows; the later calls then select and send nothing.
  VModePanel panel(window_, [] { return std::optional<platform::Bundle>(); }, logger());
  panel.showFor(typed("vab"), false);
  panel.selectNext();
  panel.chooseSelected();
  EXPECT_TRUE(panel.rows().empty());
  EXPECT_FALSE(panel.selectedRow());
  EXPECT_TRUE(server.received().empty());
}

TEST_F(VModePanelTest, CaretPlacesThePanelFivePointsBelowThePlacementRule) {
  struct Case {
    bool skinStyle;
    double y;  // caret 400, panel 160 high: 400 - (160 + 9 or 17) - 5
  };
  // Without the skin style the panel sits at y 226, with it at 218.
  for (const Case& c : {Case{false, 226}, Case{true, 218}}) {
    VModePanel panel(window_, locator(), logger());
    // Resets the frame for each case so the previous case's placement cannot carry over.
    window_.set_frame(platform::ui::Rect{10, 15, 240, 160});
    VModeShowMessage message = typed("v");
    message.caret = VModeShowMessage::Caret{100, 400};
    message.fh = 20;
    panel.showFor(message, c.skinStyle);
    EXPECT_EQ(window_.frame(), (platform::ui::Rect{100, c.y, 240, 160}));
  }
  VModePanel panel(window_, locator(), logger());
  panel.showFor(typed("v"), false);
  // With no caret in the message, the frame expected is the 100,218 that the skin case left.
  EXPECT_EQ(window_.frame(), (platform::ui::Rect{100, 218, 240, 160}));
}

TEST_F(VModePanelTest, ControllerShowsThePanelInPlaceOfTheCandidateWindow) {
  platform::ui::WindowRegistry registry;
  CandidateController controller;
  controller.awakeFromNib(registry);
  controller.showCandidateWindow(false);
  // A V-mode show message carrying only VALUE "vab" shows the panel while the candidate window
  // stays hidden; the hide message needs an empty payload only.
  kepcandidate::ComData data;
  data.setObject(Value("vab"), "VALUE");
  controller.handleMessage(kepcandidate::kKEPSVModeShow, data.data());
  EXPECT_TRUE(controller.vmodePanel.is_visible());
  EXPECT_FALSE(controller.window.is_visible());
  controller.handleMessage(kepcandidate::kKEPSHideVModeWindow, "");
  EXPECT_FALSE(controller.vmodePanel.is_visible());
}

}  // namespace
}  // namespace kepcandidatewindow
