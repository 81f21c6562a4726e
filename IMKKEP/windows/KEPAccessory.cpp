/*
 * Builds and drives the accessory panel. The constructor lays out two tabs: one holds a category
 * pop-up and a user-only box above a scrolling character matrix, the other a one-column
 * abbreviation table. showAccPanel toggles the panel; opening it reloads both lists, places it at
 * the main screen's lower right, fades it in and starts a timer that dims it unless the pointer
 * entered first, as tracked_ records. reloadAccChar fills the pop-up from the system and user
 * V-mode tables; userOnlyChanged then picks the first shown category, and charSelectorChanged
 * fills the matrix from it. fitToContents widens the panel for its longest title or phrase.
 */
#include "IMKKEP/windows/KEPAccessory.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CoreSource/tables/vmode.h"
#include "platform/ui/localized_strings.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/server_state.h"
#include "IMKKEP/base/window_display.h"
#include "platform/text.h"
#include "platform/ui/screens.h"

namespace imkkep {

using platform::ui::localized_string;

namespace {

using platform::ui::Rect;

// The starting and smallest size of the panel; fitToContents never makes it narrower than 350.
constexpr Rect kPanelFrame{0, 0, 350, 290};
// The gap from the screen's right edge when placing the panel; fitToContents also takes it off
// both sides of the room it may use.
constexpr double kScreenMargin = 6;
constexpr double kScreenBottom = 5;
constexpr double kShowingAlpha = 0.5;
// The category pop-up and the user-only box beside it along the top of the characters page:
// their widths at the least, the margins before, between and after them.
constexpr double kSelectorWidth = 230;
constexpr double kUserOnlyWidth = 100;
constexpr double kControlsLeft = 8;
constexpr double kControlsGap = 8;
constexpr double kControlsRight = 4;


// Only entries with a non-empty key, and a key and description in valid UTF-8, get a pop-up item,
// since the item's title is built from both.
bool describable(const ime_vmode_entry_t& entry) {
  return !entry.key.empty() && platform::text::is_valid_utf8(entry.key) &&
         platform::text::is_valid_utf8(entry.description);
}

}  // namespace

KEPAccessory::KEPAccessory(platform::RunLoop& loop, platform::ui::WindowRegistry* registry,
                           SendText send_text)
    : loop_(loop),
      registry_(registry),
      send_text_(std::move(send_text)),
      panel_(std::make_unique<KEPAccPanel>(loop, kPanelFrame)) {
  panel_->set_title(
      localized_string(kServerBundleIdentifier, "ACC_PANEL_TITLE", "Accessory Panel"));
  buildControls();
  tracker_ = panel_->add_tracking_rect({0, 0, kPanelFrame.width, kPanelFrame.height});
  // The pointer entering sets tracked_ to 1, which stops a pending fade timer from dimming the
  // panel.
  panel_->setEnteredHandler([this] { tracked_ = 1; });
  if (registry_ != nullptr) registry_->add(*panel_);
}

KEPAccessory::~KEPAccessory() {
  // The timer's callback captures this, so the timer is cancelled before the members go.
  cancelFade();
  panel_->remove_tracking_rect(tracker_);
  if (registry_ != nullptr) registry_->remove(*panel_);
}

void KEPAccessory::buildControls() {
  auto root = std::make_unique<platform::ui::View>(kPanelFrame);
  tabs_ = &root->add_subview(std::make_unique<platform::ui::TabView>(kPanelFrame));
  platform::ui::View& characters = tabs_->add_tab(
      "characters", localized_string(kServerBundleIdentifier, "ACC_CHARACTERS", "Characters"));
  platform::ui::View& abbreviations = tabs_->add_tab(
      "abbreviations",
      localized_string(kServerBundleIdentifier, "ACC_ABBREVIATIONS", "Abbreviations"));
  // Positions count up from the tab's bottom: the 24-high controls row starts 30 below the top,
  // and the scroll view ends 36 below the top, just under the row.
  const double height = characters.frame().height;

  char_selector_ = &characters.add_subview(std::make_unique<platform::ui::PopUpButton>(
      Rect{kControlsLeft, height - 30, kSelectorWidth, 24}));
  char_selector_->set_identifier("category");
  char_selector_->set_action([this](platform::ui::PopUpButton&) { charSelectorChanged(); });

  user_only_ = &characters.add_subview(std::make_unique<platform::ui::CheckBox>(
      Rect{kControlsLeft + kSelectorWidth + kControlsGap, height - 30, kUserOnlyWidth, 24},
      localized_string(kServerBundleIdentifier, "ACC_USER_ONLY", "User only")));
  user_only_->set_identifier("user-only");
  // Stays hidden until reloadAccChar finds user categories.
  user_only_->set_hidden(true);
  user_only_->set_on(false);
  user_only_->set_action([this](platform::ui::Button&) { userOnlyChanged(); });

  const double grid_width = CharAccMatrixView::kColumns * CharAccMatrixView::kCell;
  char_scroll_ = &characters.add_subview(std::make_unique<platform::ui::ScrollView>(
      Rect{8, height - 36 - CharAccMatrixView::kMinimumHeight, grid_width,
           CharAccMatrixView::kMinimumHeight}));
  char_scroll_->set_identifier("characters");
  auto matrix = std::make_unique<CharAccMatrixView>(
      Rect{0, 0, grid_width, CharAccMatrixView::kMinimumHeight}, send_text_);
  // The pointer is kept before the unique_ptr moves into the scroll view, which then owns the
  // matrix.
  char_matrix_ = matrix.get();
  char_scroll_->set_document_view(std::move(matrix));

  abbr_view_ = &abbreviations.add_subview(std::make_unique<platform::ui::TableView>(
      Rect{8, 8, abbreviations.frame().width - 16, abbreviations.frame().height - 16}));
  abbr_view_->set_identifier("abbreviations");
  // The column is keyed by the data source's column name, so that object_value answers for it.
  abbr_view_->add_column(
      {KEPAccAbbrDatasource::kTextColumn,
       localized_string(kServerBundleIdentifier, "ACC_ABBREVIATION_PHRASE", "Phrase"),
       abbr_view_->frame().width});
  panel_->set_content_view(std::move(root));
}

void KEPAccessory::showAccPanel() {
  // While the panel is open the call closes it, setting tracked_ first so no fade runs.
  if (panel_->is_visible()) {
    tracked_ = 1;
    closeAccPanel();
    return;
  }
  const Rect visible = platform::ui::main_screen().visible_frame;
  // Both lists are reloaded before placing, because fitToContents may widen the panel and the
  // origin uses the new width. E.g. a visible frame at x 0 and 1440 wide with a 350-wide panel
  // gives x = 1440 - 350 - 6 = 1084.
  reloadAccAbbr();
  reloadAccChar();
  // The right edge of the visible frame, wherever it starts.
  panel_->set_frame_origin({visible.x + visible.width - panel_->frame().width - kScreenMargin,
                            visible.y + kScreenBottom});
  // A running animation is stopped so that it cannot override the 0.5 alpha set next.
  panel_->animator().stop();
  panel_->set_alpha(kShowingAlpha);
  panel_->make_key_and_order_front();
  display();
  panel_->animateFadeIn();
  tracked_ = 0;
  // One fade per showing: a timer of an earlier showing must not dim this one early.
  cancelFade();
  // After kFadeDelay the panel dims, unless the pointer entered in the meantime or the panel was
  // closed, either of which sets tracked_ back to 1.
  fade_timer_ = loop_.add_timer(kFadeDelay, [this] {
    // The timer has fired, so its id is dropped and a later cancelFade does not cancel it again.
    fade_timer_ = 0;
    if (tracked_ == 0 && panel_->is_visible()) performFade();
  });
}

void KEPAccessory::performFade() {
  panel_->animateFadeOut();
  tracked_ = 1;
}

void KEPAccessory::cancelFade() {
  if (fade_timer_ != 0) loop_.cancel_timer(fade_timer_);
  fade_timer_ = 0;
}

void KEPAccessory::closeAccPanel() {
  cancelFade();
  tracked_ = 1;
  // When the panel is already closed, the timer and flag are still reset but nothing is ordered
  // out.
  if (!panel_->is_visible()) return;
  panel_->animator().stop();
  panel_->order_out();
  display();
}

void KEPAccessory::display() { KEPDisplayWindow(*panel_); }

void KEPAccessory::reloadAccChar() {
  char_selector_->remove_all_items();
  const std::vector<ime_vmode_entry_t>& system = QAVModeSystemEntries();
  const std::vector<ime_vmode_entry_t>& user = QAVModeUserEntries();
  bool listed_system = false;
  for (std::size_t i = 0; i < system.size(); ++i) {
    if (!describable(system[i])) continue;
    // System items take their index in the system table as the tag, and user items take 10000 plus
    // their index, so the tag alone finds the table and the row. E.g. the third user entry gets
    // 10002.
    char_selector_->add_item(system[i].description + " " + system[i].key, static_cast<int>(i));
    listed_system = true;
  }
  if (!user.empty()) {
    if (listed_system) char_selector_->add_separator();
    for (std::size_t i = 0; i < user.size(); ++i) {
      if (!describable(user[i])) continue;
      char_selector_->add_item(user[i].description + " " + user[i].key,
                               kUserCategoryTag + static_cast<int>(i));
    }
  }
  fitToContents();
  // The choice between the user's categories and all of them matters only when there are some.
  user_only_->set_hidden(user.empty());
  // With no user categories the box is also switched off; otherwise userOnlyChanged would hide
  // every item and empty the matrix.
  if (user.empty()) user_only_->set_on(false);
  userOnlyChanged();
}

void KEPAccessory::fitToContents() {
  const double selector = std::max(kSelectorWidth, std::ceil(char_selector_->fitting_width()));
  const double user_only = std::max(kUserOnlyWidth, std::ceil(user_only_->fitting_width()));
  double phrase = 0;
  if (abbr_source_) {
    for (const std::string& text : abbr_source_->texts()) {
      phrase = std::max(phrase, platform::ui::TableView::cell_fitting_width(text));
    }
  }
  // The wider need wins: the controls row with its margins, or the longest phrase plus the table's
  // left margin on both sides. E.g. a selector needing 300 beside a 100-wide box gives 8 + 300 + 8
  // + 100 + 4 = 420.
  const double wanted = std::max(kControlsLeft + selector + kControlsGap + user_only + kControlsRight,
                                 2 * abbr_view_->frame().x + phrase);
  const double room = platform::ui::main_screen().visible_frame.width - 2 * kScreenMargin;
  // The width is at least 350 and at most the screen's visible width less both margins; when that
  // room is itself under 350, the width is 350.
  const double width = std::clamp(wanted, kPanelFrame.width, std::max(kPanelFrame.width, room));

  Rect frame = char_selector_->frame();
  // The selector takes whatever width the box and margins leave; e.g. a width of 420 gives 420 - 8
  // - 8 - 100 - 4 = 300.
  frame.width = width - kControlsLeft - kControlsGap - user_only - kControlsRight;
  char_selector_->set_frame(frame);
  frame = user_only_->frame();
  frame.x = width - kControlsRight - user_only;
  frame.width = user_only;
  user_only_->set_frame(frame);
  // The control frames are updated on every call, but the panel, tabs, table and tracking rect
  // only change when the width changes.
  if (width == panel_->frame().width) return;

  Rect panel = panel_->frame();
  panel.width = width;
  panel_->set_frame(panel);
  tabs_->set_frame({0, 0, width, kPanelFrame.height});
  Rect abbreviations = abbr_view_->frame();
  abbreviations.width = width - 2 * abbreviations.x;
  abbr_view_->set_frame(abbreviations);
  // The pointer is tracked over the whole panel.
  panel_->remove_tracking_rect(tracker_);
  tracker_ = panel_->add_tracking_rect({0, 0, width, kPanelFrame.height});
}

void KEPAccessory::charSelectorChanged() {
  const platform::ui::PopUpItem* item = char_selector_->selected_item();
  if (item == nullptr || item->separator) return;
  // By the tag, not by the title: a description may hold blanks.
  const bool user = item->tag >= kUserCategoryTag;
  const std::vector<ime_vmode_entry_t>& table = user ? QAVModeUserEntries() : QAVModeSystemEntries();
  // E.g. tag 10002 is row 2 of the user table, and tag 5 is row 5 of the system table.
  const std::size_t position = static_cast<std::size_t>(user ? item->tag - kUserCategoryTag : item->tag);
  // A tag past the end of its table is ignored.
  if (position >= table.size()) return;
  const ime_vmode_entry_t* entry = QAVModeGetItem(table[position].key.c_str());
  if (entry == nullptr) return;

  // At most 128 of the entry's characters reach the matrix.
  const std::size_t count = std::min<std::size_t>(entry->items.size(), kMaxCharacters);
  std::vector<std::string> titles;
  titles.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    // An item that is not text keeps its place as a blank button.
    const std::string& item = entry->items[k];
    titles.push_back(platform::text::is_valid_utf8(item) ? item : std::string());
  }
  char_matrix_->setTitles(titles);
  char_scroll_->tile();
  char_scroll_->scroll_to_point({0, char_matrix_->bounds().height});
}

void KEPAccessory::userOnlyChanged() {
  // "User only" shows the user's categories alone; off, every category shows.
  const bool only_user = user_only_->is_on();
  const std::vector<platform::ui::PopUpItem>& items = char_selector_->items();
  int first_shown = -1;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // With user-only on, separators and system items (tags under 10000) are hidden; with it off,
    // nothing is hidden.
    const bool hide = only_user && (items[i].separator || items[i].tag < kUserCategoryTag);
    char_selector_->set_item_hidden(i, hide);
    if (!hide && !items[i].separator && first_shown < 0) first_shown = i;
  }
  // There is no category to show, e.g. user-only is on but no user entry is describable, so the
  // matrix is emptied.
  if (first_shown < 0) {
    char_matrix_->setRowColumnCount(0, 0, 0);
    return;
  }
  char_selector_->select_item_at(first_shown);
  charSelectorChanged();
}

void KEPAccessory::reloadAccAbbr() {
  // The data source is created on the first reload, which happens on the first opening;
  // hasAbbrDatasource reports whether this has happened.
  if (!abbr_source_) {
    abbr_source_ = std::make_unique<KEPAccAbbrDatasource>(send_text_);
    abbr_view_->set_data_source(abbr_source_.get());
  }
  abbr_source_->load();
  abbr_view_->reload_data();
  // The panel is refitted after loading, since the longest phrase may have changed.
  fitToContents();
}

}  // namespace imkkep
