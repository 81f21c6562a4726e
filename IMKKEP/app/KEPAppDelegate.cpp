/*
 * Fills the shared input menu when the delegate singleton is first built, and runs the commands
 * its items name. Mode items are table rows whose actions call a member of whichever controller
 * KEPInputMenu::perform has made the target at that moment. The accessory and command items act on
 * the delegate itself. Commands hand a web page, an application identifier or a document path to
 * the desktop workspace and only log failures. The server windows live in windows_ between
 * createWindows and destroyWindows, and window commands do nothing outside that span.
 */
#include "IMKKEP/app/KEPAppDelegate.h"

#include <filesystem>
#include <system_error>

#include "CoreSource/base/datafolder.h"
#include "IMKKEP/companions/KEPCompanions.h"
#include "IMKKEP/engine/KEPConvertEngine.h"
#include "IMKKEP/controller/KEPActiveInputArea.h"
#include "IMKKEP/controller/KEPInputController.h"
#include "platform/ui/localized_strings.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/server_state.h"
#include "platform/imk/keys.h"
#include "platform/workspace.h"

namespace imkkep {

using platform::ui::localized_string;

namespace {

using ControllerAction = void (KEPInputController::*)(platform::ui::MenuItem&);

// One row per mode item: tag is what perform and the check-mark helpers look items up by,
// title_key is localized with default_title as fallback, and action is a controller member called
// on the current target.
struct ModeItem {
  int tag;
  const char* title_key;
  const char* default_title;
  ControllerAction action;
};

// The menu's order: the width modes, English, the input schemes, then the output modes.
constexpr ModeItem kWidthItems[] = {
    {kMenuFullPunct, "MENU_FULL_PUNCT", "Full-width Punctuation",
     &KEPInputController::setFullPunctMode},
    {kMenuFullWidthRoman, "MENU_FULL_ROMAN", "Full-width Characters",
     &KEPInputController::setFullWidthRoman},
    {kMenuFullWidthSpace, "MENU_FULL_SPACE", "Full-width Space",
     &KEPInputController::setFullWidthSpace},
    {kMenuRoman, "MENU_ENGLISH", "English Mode", &KEPInputController::setRomanMode},
};
constexpr ModeItem kSchemeItems[] = {
    {kMenuPinyin, "MENU_PINYIN", "Full Pinyin", &KEPInputController::setPinyinMode},
    {kMenuDoublePinyin, "MENU_DOUBLE_PINYIN", "Double Pinyin",
     &KEPInputController::setDoublePinyinMode},
    {kMenuPlug, "MENU_CODE_TABLE", "Code Table", &KEPInputController::setPlugMode},
};
constexpr ModeItem kOutputItems[] = {
    {kMenuSilent, "MENU_SILENT", "Silent Mode", &KEPInputController::setSilentMode},
    {kMenuTradOutput, "MENU_TRADITIONAL", "Traditional Chinese Output",
     &KEPInputController::setTradOutput},
};

// Command rows carry no action: addCommandItems maps the tag to a delegate member by a switch, so
// a new row needs a case there, or its default does nothing.
struct CommandItem {
  int tag;
  const char* title_key;
  const char* default_title;
};

constexpr CommandItem kCommandItems[] = {
    {kMenuPreferences, "MENU_PREFERENCES", "Preferences..."},
    {kMenuUserDictionaryManager, "MENU_USER_DICTIONARY_MANAGER", "User Dictionary Manager..."},
    {kMenuReleaseNote, "MENU_RELEASE_NOTE", "Release Notes"},
    {kMenuHelp, "MENU_HELP", "Help"},
    {kMenuOtherSoftware, "MENU_OTHER_SOFTWARE", "Other Software"},
    {kMenuBlog, "MENU_BLOG", "Blog"},
    {kMenuAbout, "MENU_ABOUT", "About"},
};

constexpr const char* kUserDictionaryManager = "com.corvana.jev2";
constexpr const char* kWebSite = "https://kep.example.org";
// Without "!", so that a copy the user keeps in the data folder is shown instead of ours.
constexpr const char* kReleaseNoteResource = "ReleaseNote.rtf";

// The page is appended to the site base with no separator added, so every page argument begins
// with "/"; a failure is only logged.
void open_web_page(const char* page) {
  const std::string url = std::string(kWebSite) + page;
  std::error_code error;
  if (!platform::workspace::open_url(url, error)) {
    KEPLogAlways("Open the page '%s' failed: %s", url.c_str(), error.message().c_str());
  }
}

}  // namespace

// A function-local static, built on first call; because the constructor builds the menu, this
// first call is what fills the shared menu.
KEPAppDelegate& KEPAppDelegate::shared() {
  static KEPAppDelegate delegate;
  return delegate;
}

KEPAppDelegate::KEPAppDelegate() { buildMenu(); }

void KEPAppDelegate::buildMenu() {
  platform::ui::Menu& menu = KEPInputMenu::shared().menu();
  // Generic lambda, so the three arrays of different lengths share one body.
  auto add_group = [&menu](const auto& group) {
    for (const ModeItem& mode : group) {
      platform::ui::MenuItem item;
      item.tag = mode.tag;
      item.title = localized_string(kServerBundleIdentifier, mode.title_key, mode.default_title);
      // The target is looked up when the item is chosen, not when it is built; outside
      // KEPInputMenu::perform it is nullptr and the mode item does nothing.
      item.action = [action = mode.action](platform::ui::MenuItem& sender) {
        KEPInputController* target = KEPInputMenu::shared().target();
        if (target != nullptr) (target->*action)(sender);
      };
      menu.add(std::move(item));
    }
  };
  // The groups are added in table order, with a separator after each, which gives the menu its
  // layout.
  add_group(kWidthItems);
  menu.add_separator();
  add_group(kSchemeItems);
  menu.add_separator();
  add_group(kOutputItems);
  menu.add_separator();
  platform::ui::MenuItem accessory;
  accessory.tag = kMenuAccessory;
  accessory.title = localized_string(kServerBundleIdentifier, "MENU_ACCESSORY", "Accessory Panel");
  accessory.key_equivalent = "A";
  // Together with key_equivalent this gives the item the shortcut Shift-Option-A.
  accessory.key_modifiers = platform::imk::kShiftFlag | platform::imk::kOptionFlag;
  // Captures this, which stays valid because the delegate is a process-lifetime static.
  accessory.action = [this](platform::ui::MenuItem&) { showAccPanel(); };
  menu.add(std::move(accessory));
  menu.add_separator();
  addCommandItems();
}

void KEPAppDelegate::addCommandItems() {
  for (const CommandItem& command : kCommandItems) {
    platform::ui::MenuItem item;
    item.tag = command.tag;
    item.title =
        localized_string(kServerBundleIdentifier, command.title_key, command.default_title);
    // The tag is copied into the closure and dispatched when the item runs; unknown tags fall to
    // default and do nothing.
    item.action = [this, tag = command.tag](platform::ui::MenuItem& /*sender*/) {
      switch (tag) {
        case kMenuPreferences: showPref(); break;
        case kMenuUserDictionaryManager: showJEV(); break;
        case kMenuReleaseNote: showReleaseNote(); break;
        case kMenuHelp: showHelp(); break;
        case kMenuOtherSoftware: showOtherSoftware(); break;
        case kMenuBlog: showBlog(); break;
        case kMenuAbout:
          // About has no effect before createWindows or after destroyWindows.
          if (windows_) windows_->about().showAbout();
          break;
        default: break;
      }
    };
    KEPInputMenu::shared().menu().add(std::move(item));
  }
}

void KEPAppDelegate::showPref() {
  const std::filesystem::path program = KEPSharedSupportPath() / "IMKKEPPreferences.app";
  KEPLog("Launch preferences...%s", program.c_str());
  KEPLaunchApp2("IMKKEPPreferences.app");
}

void KEPAppDelegate::showJEV() {
  std::error_code error;
  if (!platform::workspace::open_application(kUserDictionaryManager, error)) {
    KEPLogAlways("Open the user dictionary manager '%s' failed: %s", kUserDictionaryManager,
                 error.message().c_str());
  }
}

void KEPAppDelegate::showReleaseNote() {
  // A nonzero answer from the lookup, or a path that does not exist, ends with a log line and
  // nothing opened.
  char path[512];
  std::error_code missing;
  // The lookup answers a path in the default folder even for a resource found nowhere.
  if (ime_get_resource_filename(kReleaseNoteResource, path) != 0 ||
      !std::filesystem::exists(path, missing)) {
    KEPLogAlways("The release notes '%s' were not found.", kReleaseNoteResource);
    return;
  }
  std::error_code error;
  // No application named: the desktop's text editor shows it.
  if (!platform::workspace::open_document(path, "", error)) {
    KEPLogAlways("Open the release notes '%s' failed: %s", path, error.message().c_str());
  }
}

void KEPAppDelegate::showHelp() { open_web_page("/wordpress/?page_id=15"); }

void KEPAppDelegate::showOtherSoftware() { open_web_page("/wordpress/?page_id=477"); }

void KEPAppDelegate::showBlog() { open_web_page("/wordpress/?cat=1"); }

void KEPAppDelegate::createWindows(platform::RunLoop& loop,
                                   platform::ui::WindowRegistry* registry) {
  // A second call builds the new windows before the assignment destroys the old ones.
  windows_ = std::make_unique<KEPServerWindows>(loop, registry, KEPSendAccText);
}

void KEPAppDelegate::destroyWindows() { windows_.reset(); }

void KEPAppDelegate::showAccPanel() {
  if (windows_) windows_->showAccPanel();
}

void KEPAppDelegate::closeAccPanel() {
  if (windows_) windows_->closeAccPanel();
}

// Delegates to the shared menu, which makes controller the target only for this one run.
bool KEPAppDelegate::perform(int tag, KEPInputController& controller) {
  return KEPInputMenu::shared().perform(tag, controller);
}

}  // namespace imkkep
