/*
 * SS_PrefsController loads pane bundles from its search path once, builds a window with a toolbar
 * of pane names and, when given a restore action, a button strip along its bottom edge, then shows
 * one pane at a time and remembers the last one in the user defaults. IMKPreferencesController
 * owns it: awakeFromNib reads the user's imkkep.plist or the bundle's shipped copy, hands that
 * dictionary to the panes through setSharedPrefs, sets the pane order and the restore action, and
 * only then asks for the window. Panes load from the shared dictionary each time they are shown
 * and all of them save into it when the window closes, where it is compared with what was read to
 * decide whether the file is written. A file that exists but cannot be read is never written over
 * until a restore replaces it with the shipped copy.
 */
#include "preferences/host/prefs_controller.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "platform/files.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/localized_strings.h"
#include "platform/ui/plugin.h"
#include "platform/ui/view.h"

namespace preferences {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

// The window's content size before any pane shows; loadPrefsPaneNamed then resizes the window to
// each pane's own view.
constexpr double kContentWidth = 350;
constexpr double kContentHeight = 200;
// The strip along the window's bottom edge that holds the restore button, below the panes.
constexpr double kBottomStripHeight = 44;
// The gap left of the restore button, and the least gap kept right of it when the window's width
// is fitted to the button.
constexpr double kStripMargin = 14;
constexpr double kStripButtonHeight = 28;

// Fills only the first "%@"; two placeholders take nested calls, e.g. format1(format1("Restore %@
// to %@", "a"), "b") gives "Restore a to b".
std::string format1(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  std::size_t at = text.find("%@");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Fills the pattern's "%@" in order; a value holding "%@" itself stays as it is.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  auto next = values.begin();
  std::size_t from = 0;
  // Trace with "%@ is left. Reason: %@." and {"f", "r"}: the first match appends "" and "f" and
  // sets from to 2, the second appends " is left. Reason: " and "r", and the tail "." is added
  // after the loop. Placeholders beyond the values stay literal; values beyond the placeholders
  // are ignored.
  for (std::size_t at = pattern.find("%@"); at != std::string_view::npos && next != values.end();
       at = pattern.find("%@", from)) {
    text.append(pattern.substr(from, at - from)).append(*next++);
    from = at + 2;
  }
  return text.append(pattern.substr(from));
}

}  // namespace

SS_PrefsController::SS_PrefsController(platform::ui::WindowRegistry& registry,
                                       platform::RunLoop& loop, platform::Bundle main_bundle,
                                       MessageLog log)
    : registry_(registry), loop_(loop), bundle_(std::move(main_bundle)), log_(std::move(log)) {
  // The defaults are keyed by the bundle identifier; when they cannot be opened, defaults_ stays
  // empty and every later use checks it, so the last pane is simply not remembered.
  std::error_code error;
  defaults_ = platform::ui::UserDefaults::open(bundle_.identifier(), error);
  if (!defaults_) log_("Cannot open the user defaults: " + error.message());
}

SS_PrefsController::~SS_PrefsController() {
  // A shown pane's view is owned by the window's tree as well as by its pane: the window frees
  // it, and the panes, like their libraries, stay for the life of the process.
  window_.reset();
  static std::vector<PreferencePane*>* kept = new std::vector<PreferencePane*>;
  for (auto& pane : panes_) kept->push_back(pane.release());
}

void SS_PrefsController::debugLog(const std::string& message) const {
  // Debug messages go to the same log as the others, but only after setDebug(true).
  if (debug_) log_(format1("[--- PREFERENCES DEBUG MESSAGE ---]\r%@\r\r", message));
}

std::string SS_PrefsController::localized(std::string_view key, std::string_view text) const {
  return platform::ui::localized_string(bundle_, key, text);
}

std::string SS_PrefsController::toolbarIdentifier() const {
  // Both keys grow from the bundle identifier, e.g. "X" gives
  // "X_Preferences_Last_Pane_Defaults_Key" below.
  return bundle_.identifier() + "_Preferences_Toolbar_Identifier";
}

std::string SS_PrefsController::lastPaneDefaultsKey() const {
  return bundle_.identifier() + "_Preferences_Last_Pane_Defaults_Key";
}

// Loads each bundle with bundleExtension_ in searchPath_ that offers the pane protocol's entry,
// joining its principal class to classes_. False when the folder cannot be read or no pane ends up
// registered.
bool SS_PrefsController::loadPreferencePanes() {
  const platform::ui::ClassProtocol protocol{kPaneProtocolName, kPaneAbiVersion,
                                             {kPreferencePanesEntry}};
  std::error_code error;
  auto folder =
      platform::ui::load_plugin_folder(searchPath_, bundleExtension_, protocol, error, *classes_);
  if (!folder) {
    log_("Pane bundles are not loaded from " + searchPath_.string() + ": " + error.message());
    return false;
  }
  // Refused bundles are told of only in debug mode; the rest still load.
  for (const auto& failure : folder->failures) {
    const std::string path = failure.bundle_path.string();
    switch (failure.refusal) {
      case platform::ui::PluginRefusal::cannot_open:
        debugLog(format1("Could not initialize bundle: %@", path));
        break;
      case platform::ui::PluginRefusal::no_principal_class:
        debugLog(format1("Could not obtain name of Principal Class for bundle: %@", path));
        break;
      case platform::ui::PluginRefusal::class_name_used:
        debugLog(format1("Did not load bundle: %@ because its Principal Class was already used "
                         "in another Preference pane.",
                         path));
        break;
      default:
        debugLog(format1("Did not load bundle: %@ because its Principal Class is either not an "
                         "NSObject subclass, or does not conform to the PreferencePane Protocol.",
                         path));
        break;
    }
  }
  for (const auto& loaded : folder->loaded) {
    auto factory = loaded.entry<PreferencePanesFactory>(kPreferencePanesEntry);
    if (factory == nullptr) continue;
    // One bundle's factory may return several panes; null entries are skipped.
    for (auto& pane : factory()) {
      if (!pane) continue;
      std::string name = pane->paneName();
      // A pane without a name of its own would collide with the next one.
      if (name.empty()) name = loaded.class_name;
      // The first pane with a name wins. A later one is never moved into panes_, so it leaves with
      // the vector the factory returned.
      if (preferencePanes_.count(name) != 0) {
        debugLog(format1("Did not load bundle: %@ because its Principal Class was already used "
                         "in another Preference pane.",
                         loaded.bundle_path.string()));
        continue;
      }
      // preferencePanes_ finds a pane by name and panes_ owns it; both are filled together, so
      // each name has exactly one owner.
      preferencePanes_[name] = pane.get();
      panes_.push_back(std::move(pane));
    }
  }
  return !preferencePanes_.empty();
}

std::vector<std::string> SS_PrefsController::toolbarItemIdentifiers() const {
  // Cached after the first call. Without an order, every pane comes in the map's name order; with
  // one, only its names that exist do, so a loaded pane left out of the order gets no toolbar
  // item. With the order {"General", "Fuzzy"} and only Fuzzy loaded, the result is {"Fuzzy"}, and
  // General is told of once.
  if (toolbarItems_) return *toolbarItems_;
  std::vector<std::string> items;
  if (panesOrder_.empty()) {
    for (const auto& [name, pane] : preferencePanes_) items.push_back(name);
  }
  for (const auto& name : panesOrder_) {
    if (preferencePanes_.count(name) != 0) {
      items.push_back(name);
    } else {
      debugLog(format1("Did not add preference pane \"%@\" to the toolbar ordering array, "
                       "because that pane does not exist.",
                       name));
    }
  }
  toolbarItems_ = items;
  return items;
}

void SS_PrefsController::createPreferencesWindow() {
  window_ = std::make_unique<platform::ui::Window>(
      kProgramName, kPreferencesWindowName, Rect{0, 0, kContentWidth, kContentHeight},
      platform::ui::kTitledWindowMask | platform::ui::kClosableWindowMask |
          platform::ui::kResizableWindowMask);
  window_->set_title(localized("Preferences", "Preferences"));
  auto toolbar = std::make_unique<platform::ui::Toolbar>(toolbarIdentifier());
  toolbar->set_display_mode(platform::ui::ToolbarDisplayMode::IconAndLabel);
  toolbar->set_size_mode(platform::ui::ToolbarSizeMode::Default);
  for (const auto& name : toolbarItemIdentifiers()) {
    // at() finds every name here, since the identifiers come only from preferencePanes_'s keys.
    PreferencePane* pane = preferencePanes_.at(name);
    platform::ui::ToolbarItem* item = toolbar->add_item(name, name);
    if (item == nullptr) continue;
    item->set_palette_label(name);
    if (auto tip = pane->paneToolTip(); tip && !tip->empty()) item->set_tool_tip(*tip);
    item->set_image(pane->paneIcon());
    item->set_selectable(true);
    item->set_action([this](platform::ui::ToolbarItem& sender) { prefsToolbarItemClicked(sender); });
  }
  // A single pane hides the toolbar unless setAlwaysShowsToolbar(true) was called.
  toolbar->set_visible(alwaysShowsToolbar_ || preferencePanes_.size() > 1);
  window_->set_toolbar(std::move(toolbar));
  const double toolbar_height = window_->toolbar()->height();
  // The toolbar's height is added so that the content area keeps kContentHeight.
  window_->set_frame({0, 0, kContentWidth, kContentHeight + toolbar_height});
  if (alwaysOpensCentered_) window_->center();
  Rect frame = window_->frame();
  window_->set_frame_origin({frame.x - 300, frame.y + 100});
  window_->set_content_view(std::make_unique<platform::ui::View>());
  if (restoreDefaults_) {
    // The button sits kStripMargin from the left, centred in the strip: (44 - 28) / 2 = 8. It
    // starts with width 0 and is then fitted to its title.
    auto button = std::make_unique<platform::ui::Button>(
        Rect{kStripMargin, (kBottomStripHeight - kStripButtonHeight) / 2, 0, kStripButtonHeight},
        localized("RESTORE_DEFAULTS_BUTTON", "Restore Defaults…"));
    button->set_identifier(kRestoreDefaultsButton);
    Rect fitted = button->frame();
    fitted.width = button->fitting_width();
    button->set_frame(fitted);
    button->set_action([this](platform::ui::Button&) { restoreDefaults_(); });
    // restoreButton_ points into the window's tree: loadPrefsPaneNamed never hides it and widens
    // the window to fit it.
    restoreButton_ = &window_->content_view()->add_subview(std::move(button));
  }
  window_->set_delegate(delegate_);
  // The delegate hears of the close; the registry makes the window reachable from outside the
  // process.
  registry_.add(*window_);
}

double SS_PrefsController::bottomStripHeight() const {
  return restoreButton_ != nullptr ? kBottomStripHeight : 0;
}

bool SS_PrefsController::createPreferencesWindowAndDisplay() {
  // Loading is tried only once, even when it fails.
  if (!panesLoaded_) {
    panesLoaded_ = true;
    if (!loadPreferencePanes()) {
      debugLog(format1(format1("Could not load any valid preference panes. The preference pane "
                               "bundle extension was \"%@\" and the search path was: %@",
                               bundleExtension_),
                       searchPath_.string()));
      std::string bundle_name = bundle_.identifier();
      // The alert names the program by CFBundleName from its Info, or else by the bundle
      // identifier.
      if (const Value* name = bundle_.info().find("CFBundleName"); name && name->as_string()) {
        bundle_name = *name->as_string();
      }
      platform::ui::Alert alert(registry_, loop_, kProgramName);
      alert.set_message_text(localized("Preferences", "Preferences"));
      alert.set_informative_text(
          format1(localized("Preferences are not available for %@.",
                            "Preferences are not available for %@."),
                  bundle_name));
      alert.add_button("OK", localized("OK", "OK"));
      // run_modal blocks until the alert is answered; the caller then gets false.
      alert.run_modal();
      alert.display_reporting_errors();
      return false;
    }
  }
  if (!window_) {
    createPreferencesWindow();
    // The first pane in toolbar order is registered as the default for the last-pane key, so a
    // user with no stored value starts there. A stored name that no longer loads falls through to
    // each other pane in order until one does.
    std::string first = toolbarItemIdentifiers().empty() ? std::string()
                                                         : toolbarItemIdentifiers().front();
    if (defaults_) {
      Dictionary registered;
      registered.set(lastPaneDefaultsKey(), Value(first));
      defaults_->register_defaults(registered);
    }
    std::string last = defaults_ ? defaults_->string(lastPaneDefaultsKey()).value_or(first) : first;
    if (!loadPrefsPaneNamed(last, false)) {
      debugLog(format1("Could not load last-used preference pane \"%@\". Trying to load another "
                       "pane instead.",
                       last));
      for (const auto& name : toolbarItemIdentifiers()) {
        if (name != last && loadPrefsPaneNamed(name, false)) break;
      }
    }
  }
  window_->make_key_and_order_front();
  window_->display_reporting_errors();
  return true;
}

bool SS_PrefsController::loadPrefsPaneNamed(const std::string& name, bool display) {
  // The panes must already be loaded, or the lookup below fails.
  if (!window_) createPreferencesWindow();
  auto found = preferencePanes_.find(name);
  if (found == preferencePanes_.end()) {
    debugLog(format1("Could not load preference pane \"%@\", because that pane does not exist.",
                     name));
    return false;
  }
  PreferencePane* pane = found->second;
  // The parent window is set before paneView is asked for.
  pane->setParentWindow(window_.get());
  platform::ui::View* view = pane->paneView();
  if (view == nullptr) {
    debugLog(format1("Could not load \"%@\" preference pane because its view could not be "
                     "loaded from the bundle.",
                     name));
    return false;
  }
  // A view enters the window's tree once and stays there, hidden while another pane shows.
  platform::ui::View* holder = window_->content_view();
  bool held = false;
  for (const auto& subview : holder->subviews()) {
    if (subview.get() == view) held = true;
    // Every other pane view is hidden and the pane's own view unhidden; the restore button is left
    // as it is.
    if (subview.get() != restoreButton_) subview->set_hidden(subview.get() != view);
  }
  // The content view takes the view into its tree here, once; see the destructor for why that does
  // not free it twice.
  if (!held) holder->add_subview(std::unique_ptr<platform::ui::View>(view));
  // The pane sits on the strip of the restore button, never over it.
  const double strip = bottomStripHeight();
  view->set_frame_origin({0, strip});
  const Rect old_frame = window_->frame();
  const double toolbar_height = window_->toolbar() ? window_->toolbar()->height() : 0;
  const Rect view_frame = view->frame();
  double width = view_frame.width;
  if (restoreButton_ != nullptr) {
    const Rect button = restoreButton_->frame();
    // E.g. a button at x 14 and 150 wide makes the window at least 178 wide, even for a narrower
    // pane.
    width = std::max(width, button.x + button.width + kStripMargin);
  }
  Rect frame{old_frame.x, 0, width, view_frame.height + strip + toolbar_height};
  // Keeps the top edge in place: the new top, y plus height, equals the old one, so the window
  // grows or shrinks downward.
  frame.y = old_frame.y + old_frame.height - frame.height;
  // The previous pane's fixed limits are lifted first so that they do not clamp the new frame.
  window_->set_min_size({0, 0});
  window_->set_max_size({std::numeric_limits<double>::max(), std::numeric_limits<double>::max()});
  window_->set_frame(frame);
  // Each pane reloads from the shared dictionary every time it is shown, after the window is sized
  // to it.
  if (prefs_) pane->loadPrefs(*prefs_);
  const double max = std::numeric_limits<double>::max();
  // An axis the pane does not allow to resize is fixed at the frame's size by equal minimum and
  // maximum.
  window_->set_min_size({pane->allowsHorizontalResizing() ? 0 : frame.width,
                         pane->allowsVerticalResizing() ? 0 : frame.height});
  window_->set_max_size({pane->allowsHorizontalResizing() ? max : frame.width,
                         pane->allowsVerticalResizing() ? max : frame.height});
  // The title holds the pane name, which prefsToolbarItemClicked compares against.
  window_->set_title(name);
  currentPane_ = name;
  if (defaults_) {
    defaults_->set(lastPaneDefaultsKey(), Value(name));
    std::error_code error;
    // The choice is written at once; a failure is only logged.
    if (!defaults_->synchronize(error)) log_("The last pane is not remembered: " + error.message());
  }
  if (window_->toolbar()) window_->toolbar()->set_selected_item_identifier(name);
  if (display) window_->display_reporting_errors();
  return true;
}

void SS_PrefsController::prefsToolbarItemClicked(platform::ui::ToolbarItem& item) {
  // Clicking the pane already shown does nothing. When loading fails, the toolbar's selection goes
  // back to the pane still showing.
  if (item.identifier() == window_->title()) return;
  if (!loadPrefsPaneNamed(item.identifier(), false) && window_->toolbar()) {
    window_->toolbar()->set_selected_item_identifier(currentPane_);
  }
}

void SS_PrefsController::savePrefs(Dictionary& prefs) {
  // Every loaded pane saves, shown or not, in the order the panes were loaded.
  for (auto& pane : panes_) pane->savePrefs(prefs);
}

void SS_PrefsController::reloadPrefs(Dictionary& prefs) {
  for (auto& pane : panes_) pane->reloadPrefs(prefs);
}

// bundle_ and log_ are copied from the arguments before prefs_controller_ takes main_bundle by
// move; this works because prefs_controller_ is declared last and so is built last.
IMKPreferencesController::IMKPreferencesController(platform::ui::WindowRegistry& registry,
                                                   platform::RunLoop& loop,
                                                   platform::Bundle main_bundle, Paths paths,
                                                   MessageLog log, std::function<void()> quit)
    : registry_(registry),
      loop_(loop),
      bundle_(main_bundle),
      paths_(std::move(paths)),
      log_(log),
      quit_(std::move(quit)),
      prefs_controller_(registry, loop, std::move(main_bundle), log) {}

std::string IMKPreferencesController::localized(std::string_view key,
                                                std::string_view text) const {
  return platform::ui::localized_string(bundle_, key, text);
}

bool IMKPreferencesController::awakeFromNib(bool debug) {
  const fs::path file = settingsFile();
  std::error_code error;
  std::optional<Value> read;
  // Why the user's file is left alone; "" when it was read or there is none.
  std::string unreadable_reason;
  // The entry itself, not what it leads to: a link to nothing is the user's, not a missing
  // file to put one in place of.
  const fs::file_status entry = fs::symlink_status(file, error);
  // symlink_status reports a link that leads nowhere as existing, so it is read and reported
  // instead of being treated as a missing file.
  if (fs::exists(entry)) {
    read = platform::plist::read_file(file, error);
    // Three reasons follow: the file parsed but is not a dictionary, a link leads nowhere, or the
    // read error's own message.
    if (!read || !read->as_dictionary()) {
      settings_unreadable_ = true;
      if (read) {
        unreadable_reason = localized("SETTINGS_NOT_A_DICTIONARY", "not a dictionary");
      } else if (fs::is_symlink(entry) && error == std::errc::no_such_file_or_directory) {
        std::error_code link_error;
        unreadable_reason =
            format1(localized("SETTINGS_BROKEN_LINK", "a link to %@, which does not exist"),
                    fs::read_symlink(file, link_error).string());
      } else {
        unreadable_reason = error.message();
      }
      log_("The settings file " + file.string() +
           " cannot be read; it is left as it is and no setting will be saved. (" +
           unreadable_reason + ")");
      // Dropped so that the shipped settings fill the panes while the user's file stays untouched.
      read.reset();
    }
  }
  if (!read) {
    // With no readable user file, this program's own bundle supplies imkkep.plist; if that fails
    // too, settings_ stays empty.
    if (auto shipped = bundle_.resource("imkkep.plist")) read = platform::plist::read_file(*shipped, error);
  }
  if (read && read->as_dictionary()) settings_ = *read->as_dictionary();
  // The snapshot window_will_close compares against; it is also taken from the shipped copy when
  // the user has no file.
  read_settings_ = settings_;

  SS_PrefsController& prefs = prefs_controller_;
  prefs.setDebug(debug);
  prefs.setSearchPath(bundle_.shared_support_path());
  // The order holds localized names, which must match what each pane's paneName returns to get a
  // toolbar item.
  prefs.setPanesOrder({
      localized("GENERAL_PANE_NAME", "General"), localized("CANDIDATE_PANE_NAME", "Candidate"),
      localized("FUZZY_PANE_NAME", "Fuzzy"), localized("DPY_PANE_NAME", "DoublePinyin"),
      localized("DICT_PANE_NAME", "Dictionary"), localized("SKIN_PANE_NAME", "Skin"),
      localized("HOTKEY_PANE_NAME", "Hotkey"), localized("PCT_PANE_NAME", "CodeTable"),
      localized("ADVANCED_PANE_NAME", "Advanced")});
  prefs.setAlwaysShowsToolbar(true);
  prefs.setSharedPrefs(&settings_);
  prefs.setDelegate(this);
  prefs.setRestoreDefaultsAction([this] { restoreToDefault(); });
  if (!prefs.createPreferencesWindowAndDisplay()) return false;
  // The alert comes only once the window has been shown.
  if (settings_unreadable_) showUnreadableSettings(unreadable_reason);
  // A failure here is ignored and does not keep the window from showing.
  fs::create_directories(paths_.settingsFolder / "PlugCodeTable", error);
  return true;
}

void IMKPreferencesController::showUnreadableSettings(const std::string& reason) {
  auto alert = std::make_unique<platform::ui::Alert>(registry_, loop_, kProgramName,
                                                     kUnreadableSettingsAlert);
  alert->set_message_text(
      localized("SETTINGS_UNREADABLE_TITLE", "The settings file could not be read"));
  alert->set_informative_text(
      format(localized("SETTINGS_UNREADABLE_INFO",
                       "%@ is left as it is and no setting will be saved. Reason: %@."),
             {settingsFile().string(), reason}));
  alert->add_button("OK", localized("OK", "OK"));
  // A window of its own: it leaves the window free for the panes' sheets and the restore
  // question.
  alert->begin([](int) {});
  alert->display_reporting_errors();
  // Kept as a member: begin does not block, and the alert must outlive this call.
  unreadable_alert_ = std::move(alert);
}

void IMKPreferencesController::reportFailure(const std::string& message) {
  log_(message);
  platform::ui::Alert alert(registry_, loop_, kProgramName);
  alert.set_message_text(localized("Preferences", "Preferences"));
  alert.set_informative_text(message);
  alert.add_button("OK", localized("OK", "OK"));
  // Blocks until the user answers, unlike the unreadable-settings alert.
  alert.run_modal();
  alert.display_reporting_errors();
}

void IMKPreferencesController::window_will_close(platform::ui::Window&) {
  // Panes write into settings_ first, so the comparison below sees their changes.
  prefs_controller_.savePrefs(settings_);
  // A file the user already has is written only when a pane changed something; a user without
  // one gets what the shown panes hold.
  std::error_code error;
  if (settings_unreadable_) {
    if (!(settings_ == read_settings_)) {
      log_("Settings are not saved: " + settingsFile().string() + " could not be read.");
    }
  } else if (!(settings_ == read_settings_) ||
             (!prefs_controller_.currentPaneName().empty() && !fs::exists(settingsFile(), error))) {
    fs::create_directories(paths_.settingsFolder, error);
    if (!platform::plist::save_atomic(settingsFile(), Value(settings_), error)) {
      reportFailure("Could not save the settings to " + settingsFile().string() + ": " +
                    error.message());
    } else {
      read_settings_ = settings_;
    }
  }
  // The quit runs through the loop after this handler returns, not from inside the close.
  if (quit_) loop_.perform(quit_);
}

void IMKPreferencesController::restoreToDefault() {
  // Asked already: a second click leaves the question that shows.
  if (alert_ && alert_->is_running()) return;
  // The last question leaves first, so that the new one takes its name in the registry.
  alert_.reset();
  auto alert = std::make_unique<platform::ui::Alert>(registry_, loop_, kProgramName);
  alert->set_message_text(localized("QUESTION_TITLE", "Question"));
  alert->set_informative_text(localized("RESTORE_DEFAULT", "Restore the default settings?"));
  alert->add_button("BUTTON_YES", localized("BUTTON_YES", "Yes"));
  alert->add_button("BUTTON_NO", localized("BUTTON_NO", "No"));
  alert->set_default_button("BUTTON_YES");
  // The raw pointer stays valid while alert_ holds the alert, which is until the next question
  // replaces it.
  auto* sheet = alert.get();
  alert_ = std::move(alert);
  auto on_end = [this, sheet](int code) {
    if (code == sheet->return_code("BUTTON_YES")) restore();
  };
  // A sheet on the preferences window when it exists, otherwise a window of its own.
  if (platform::ui::Window* window = prefs_controller_.window()) {
    sheet->begin_sheet(*window, on_end);
  } else {
    sheet->begin(on_end);
  }
  sheet->display_reporting_errors();
}

void IMKPreferencesController::restore() {
  // The path comes from the installed server bundle looked up in main; without that bundle nothing
  // is restored.
  if (!paths_.shippedSettings) {
    reportFailure("Get IMKKEP bundle failed!");
    return;
  }
  log_(format1(format1("Restore resource %@ to %@", paths_.shippedSettings->string()),
               settingsFile().string()));
  std::error_code error;
  // The bytes are parsed only to check they hold a dictionary; those same bytes are written, so
  // the user's file becomes an exact copy of the shipped one.
  auto bytes = platform::files::read_file(*paths_.shippedSettings, error);
  auto value = bytes ? platform::plist::parse(*bytes) : std::nullopt;
  if (!value || !value->as_dictionary()) {
    reportFailure("Could not read " + paths_.shippedSettings->string());
    return;
  }
  fs::create_directories(paths_.settingsFolder, error);
  // Replaced in one step: the user's file is never missing, even for a moment.
  if (!platform::files::write_atomic(settingsFile(), *bytes, error)) {
    reportFailure("Could not save the settings to " + settingsFile().string() + ": " +
                  error.message());
    return;
  }
  log_("Reload the configuration...");
  // Memory now matches the file, and clearing the unreadable flag lets later closes save again;
  // the panes then reload from it.
  settings_ = *value->as_dictionary();
  read_settings_ = settings_;
  settings_unreadable_ = false;
  prefs_controller_.reloadPrefs(settings_);
  if (auto* window = prefs_controller_.window()) window->display_reporting_errors();
}

}  // namespace preferences
