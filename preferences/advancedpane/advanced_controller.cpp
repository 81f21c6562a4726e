/*
 * Runs the advanced options pane. build_view makes one check box per entry of _settings, a
 * customize button beside the keep-silent box, two rows of page-key boxes and a key map button,
 * and the pane keeps pointers to them until forget_controls clears them. loadPrefs fills the
 * controls from the preferences dictionary once; savePrefs writes them back only after that load
 * and also updates the Dock's file. The sheets and the page-key alert hang from the parent window:
 * they are made on first use and dropped when the window changes or work stops.
 */
#include "preferences/advancedpane/advanced_controller.h"

#include "preferences/advancedpane/dock_binding.h"
#include "preferences/advancedpane/pane_texts.h"
#include "preferences/advancedpane/sheet_views.h"
#include "preferences/advancedpane/silent_list.h"
#include "preferences/panekit/redisplay.h"

namespace advpane {

using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

constexpr double kWidth = 600;
constexpr double kHeight = 420;
constexpr const char* kKeepSilentKey = "KeepSilent";
constexpr const char* kAssignSpacesKey = "AssignSpaces";
constexpr const char* kSilentListsKey = "SilentLists";

// A setting's check box: its view identifier and the text key of its title.
struct BoxLook {
  const char* identifier;
  const char* title;
};

}  // namespace

// Each entry pairs a key with the value used when it is missing or not boolean; the order must
// match kLooks and the indices 1, 2 and 7 used in build_view.
AdvancedPaneController::AdvancedPaneController()
    : ViewPane("ADVANCED_PANE_NAME", "AdvancedPreferences.png"),
      _settings{{{"CloseSuggestionTip", false},
                 {kKeepSilentKey, false},
                 {"CounterSilentList", false},
                 {"HideTraditionalTip", false},
                 {"IgnoreInline", false},
                 {"SupportNonUnicode", false},
                 {"AutoSwitchBack", false},
                 {kAssignSpacesKey, false},
                 {"PunctConfirm", true},
                 {"KeepWindowState", false},
                 {"HideDPDisplay", false}}} {
  _loop = panekit::host_run_loop();
}

AdvancedPaneController::~AdvancedPaneController() { stop_work(); }

void AdvancedPaneController::stop_work() {
  _keySheet.reset();
  _silentSheet.reset();
  _pageAlert.reset();
}

void AdvancedPaneController::forget_controls() {
  for (BoolSetting& setting : _settings) setting.box = nullptr;
  _customizeSilentListButton = nullptr;
  _keepSilent = _counterSilent = _assignSpaces = nullptr;
  _pageUp = {};
  _pageDown = {};
}

void AdvancedPaneController::setParentWindow(platform::ui::Window* window) {
  // Setting the same window again keeps any sheets already made.
  if (window == _parentWindow) return;
  // The sheets hang from the old window; new ones are made for the new one.
  _keySheet.reset();
  _silentSheet.reset();
  _pageAlert.reset();
  _parentWindow = window;
}

void AdvancedPaneController::build_view() {
  static const std::array<BoxLook, 11> kLooks = {{
      {"closeVarTip", "ADV_CLOSE_SUGGESTION_TIP"},
      {"keepSilent", "ADV_KEEP_SILENT"},
      {"counterSilent", "ADV_COUNTER_SILENT"},
      {"hideTradTip", "ADV_HIDE_TRAD_TIP"},
      {"ignoreInline", "ADV_IGNORE_INLINE"},
      {"supportNonUnicode", "ADV_SUPPORT_NON_UNICODE"},
      {"switchBack", "ADV_SWITCH_BACK"},
      {"assignSpaces", "ADV_ASSIGN_SPACES"},
      {"punctConfirm", "ADV_PUNCT_CONFIRM"},
      {"keepStatus", "ADV_KEEP_STATUS"},
      {"hideDPDisplay", "ADV_HIDE_DP_DISPLAY"},
  }};
  auto view = std::make_unique<AdvancedPaneView>(Rect{0, 0, kWidth, kHeight}, this);
  view->set_identifier("advancedPane");

  // Rows run down from 386 in steps of 26, so the eleventh row sits at 126, above the page-key
  // rows at 64 and 38.
  double y = kHeight - 34;
  for (std::size_t i = 0; i < _settings.size(); ++i) {
    // The silent list's own options sit indented under the box that turns it on.
    const bool indented = _settings[i].key == std::string_view("CounterSilentList");
    auto box = std::make_unique<platform::ui::CheckBox>(
        Rect{indented ? 40.0 : 20.0, y, indented ? 280.0 : 308.0, 22}, text(kLooks[i].title));
    box->set_identifier(kLooks[i].identifier);
    _settings[i].box = &view->add_subview(std::move(box));
    y -= 26;
    // The button goes on the keep-silent box's own row, with y + 26 undoing the step just taken:
    // that is 360 for the second setting.
    if (_settings[i].key == std::string_view(kKeepSilentKey)) {
      _customizeSilentListButton =
          add_button(*view, Rect{330, y + 26, 150, 24}, "customizeSilentListButton",
                     text("ADV_CUSTOMIZE_SILENT_LIST"), [this] {
                       // Without a parent window, a run loop or a built view, the click does
                       // nothing.
                       if (make_sheets()) _silentSheet->customizeKeepSilentList();
                     });
    }
  }
  // These are the indices of KeepSilent, CounterSilentList and AssignSpaces in the constructor's
  // list.
  _keepSilent = _settings[1].box;
  _counterSilent = _settings[2].box;
  _assignSpaces = _settings[7].box;
  _keepSilent->set_action([this](platform::ui::Button&) { keepSilent(); });

  for (PageDirection direction : {PageDirection::Up, PageDirection::Down}) {
    const bool up = direction == PageDirection::Up;
    const double row_y = up ? 64 : 38;
    auto label = std::make_unique<platform::ui::TextField>(
        Rect{20, row_y, 110, 22}, text(up ? "ADV_PAGE_UP_KEYS" : "ADV_PAGE_DOWN_KEYS"));
    view->add_subview(std::move(label));
    static const char* const kUpKeys[] = {",", "↑", "-", "["};
    static const char* const kDownKeys[] = {".", "↓", "=", "]"};
    for (int box = 0; box < kPageBoxes; ++box) {
      auto check = std::make_unique<platform::ui::CheckBox>(Rect{140.0 + 60 * box, row_y, 56, 22},
                                                            up ? kUpKeys[box] : kDownKeys[box]);
      // Identifiers start at pgup1 or pgdn1 for the leftmost box; the boxes sit 60 points apart,
      // starting at x 140.
      check->set_identifier((up ? "pgup" : "pgdn") + std::to_string(box + 1));
      check->set_action(
          [this, direction, box](platform::ui::Button&) { setPageKey(direction, box); });
      boxes_of(direction)[box] = &view->add_subview(std::move(check));
    }
  }

  add_button(*view, Rect{kWidth - 200, 38, 180, 28}, "modifyKeyMap", text("ADV_MODIFY_KEY_MAP"),
             [this] {
               if (make_sheets()) _keySheet->modifyKeyMap();
             });

  _view = view.release();
  // Called once the controls exist, so the button and the counter-silent box start out matching
  // the keep-silent box.
  apply_keep_silent();
}

bool AdvancedPaneController::make_sheets() {
  if (_parentWindow == nullptr || _loop == nullptr || _view == nullptr) return false;
  if (!_silentSheet) {
    _silentSheet = std::make_unique<SilentListSheet>(*_loop, *_parentWindow, _silentListApps);
  }
  if (!_keySheet) _keySheet = std::make_unique<KeyMapSheet>(*_loop, *_parentWindow);
  return true;
}

PageBoxes& AdvancedPaneController::boxes_of(PageDirection direction) {
  return direction == PageDirection::Up ? _pageUp : _pageDown;
}

void AdvancedPaneController::apply_keep_silent() {
  // The customize button and the counter-silent box can be used only while the keep-silent box is
  // on.
  const bool on = _keepSilent->is_on();
  _customizeSilentListButton->set_enabled(on);
  _counterSilent->set_enabled(on);
}

void AdvancedPaneController::keepSilent() {
  if (_view == nullptr) return;
  apply_keep_silent();
}

void AdvancedPaneController::setPageKey(PageDirection direction, int box) {
  if (_view == nullptr) return;
  PageBoxes& boxes = boxes_of(direction);
  // The pane steps in only when the click left this direction's mask at 0: it checks the clicked
  // box again, so one key stays chosen, and tells the user.
  if (page_mask_of(boxes) != 0) return;
  boxes[box]->set_on(true);
  panekit::redisplay_window_of(_view);
  if (_parentWindow == nullptr || _loop == nullptr) return;
  const char* message = direction == PageDirection::Up ? "NO_PAGEUP_KEY" : "NO_PAGEDN_KEY";
  // A sheet on the parent window is tried first; when begin_sheet returns false, the same message
  // is shown modally instead.
  if (!_pageAlert.begin_sheet(*_parentWindow, *_loop, "INFO_TITLE", message)) {
    _pageAlert.run_modal(*_parentWindow, *_loop, "INFO_TITLE", message);
  }
}

void AdvancedPaneController::loadPrefs(Dictionary& prefs) {
  // The loaded_ flag means only the first call after build_view reads, so later calls do not
  // overwrite the user's changes.
  if (loaded_ || paneView() == nullptr) return;
  for (BoolSetting& setting : _settings) {
    const Value* value = prefs.find(setting.key);
    // A value that is not boolean counts as missing: that gives true for PunctConfirm and false
    // for every other setting.
    const std::optional<bool> stored = value != nullptr ? value->bool_value() : std::nullopt;
    setting.box->set_on(stored.value_or(setting.absent));
  }
  for (PageDirection direction : {PageDirection::Up, PageDirection::Down}) {
    show_page_mask(boxes_of(direction), shown_page_mask(prefs.find(page_mask_key(direction))));
  }
  apply_keep_silent();

  const Value* silent = prefs.find(kSilentListsKey);
  const std::optional<std::string> stored =
      silent != nullptr ? silent->string_value() : std::nullopt;
  // A missing or non-string entry gives split_silent_list an empty string; a sheet already made is
  // then told to reload.
  _silentListApps = split_silent_list(stored.value_or(""));
  if (_silentSheet) _silentSheet->reload();
  loaded_ = true;
}

void AdvancedPaneController::savePrefs(Dictionary& prefs) {
  // Nothing is saved before loadPrefs has run, so an unloaded pane's controls never replace stored
  // values.
  if (!loaded_ || _view == nullptr) return;
  for (const BoolSetting& setting : _settings) prefs.set(setting.key, Value(setting.box->is_on()));
  for (PageDirection direction : {PageDirection::Up, PageDirection::Down}) {
    prefs.set(page_mask_key(direction), Value(page_mask_of(boxes_of(direction))));
  }
  // Every save also edits the Dock's preferences file to match the assign-spaces box; the
  // DockUpdate result is not looked at.
  update_dock_binding(dock_preferences_file(), _assignSpaces->is_on());
  prefs.set(kSilentListsKey, Value(join_silent_list(_silentListApps)));
}

}  // namespace advpane
