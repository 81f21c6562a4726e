// The input menu as each controller offers it, and the actions of its mode items.
#include <mutex>

#include "CoreSource/record/conversation.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/start/config_reload.h"
#include "IMKKEP/base/KEPInputMenu.h"
#include "IMKKEP/controller/KEPInputController.h"
#include "IMKKEP/engine/KEPInputModes.h"
#include "IMKKEP/companions/KEPMessageReceive.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/server_state.h"

namespace imkkep {
namespace {

// Stored in ime_settings.mode; the window-status reply also treats 0 as pinyin.
constexpr int kFullPinyin = 0;
constexpr int kDoublePinyin = 1;
constexpr int kCodeTable = 2;

}  // namespace

// Copies the shared menu's items on every call, so each controller lists the same items with the
// states last set on them.
std::vector<platform::imk::MenuItem> KEPInputController::menu() {
  std::vector<platform::imk::MenuItem> listed;
  for (const platform::ui::MenuItem& item : KEPInputMenu::shared().menu().items()) {
    listed.push_back({item.tag, item.title, item.state, item.key_equivalent, item.key_modifiers,
                      item.enabled, item.separator});
  }
  return listed;
}

// This is the mutex that handleEventOnce holds around key handling, so a menu action never
// interleaves with a key.
void KEPInputController::invokeMenuItem(int tag, platform::imk::Client& /*client*/) {
  // A menu action changes the engine's modes as a key would.
  std::lock_guard<std::mutex> lock(gServer.handle_locker);
  KEPInputMenu::shared().perform(tag, *this);
}

// Called during activation while the window's update flag is held at 0. It pushes the
// conversation's widths, the traditional flag and the global silent mode into the shared menu.
void KEPInputController::applyModesToMenu() {
  ime_conversation_t* c = _convsHandle;
  KEPSetFullPunctMode(c, c->full_width_punct);
  KEPSetFullCharMode(c, c->full_width_char);
  KEPSetMenuItemOn(kMenuTradOutput, (c->mode & IME_MODE_TRADITIONAL) != 0);
  KEPSetMenuItemOn(kMenuSilent, gServer.silent_mode != 0);
  // The activation's own message, which follows, tells the window the scheme.
  KEPApplyPinyinMode();
  KEPApplyMenuShortcuts();
}

// Key handling clears the same flag on every key; each menu action clears it once it is done.
void KEPInputController::endMenuAction() const { _convsHandle->switch_flag = 0; }

void KEPInputController::setFullPunctMode(platform::ui::MenuItem& /*sender*/) {
  KEPSetFullPunctMode(_convsHandle, _convsHandle->full_width_punct == 0 ? 1 : 0);
  endMenuAction();
}

void KEPInputController::setFullWidthRoman(platform::ui::MenuItem& /*sender*/) {
  // Turning full-width letters off leaves the composition open; only turning them on commits it.
  if (_convsHandle->full_width_char != 0) {
    KEPSetFullCharMode(_convsHandle, 0);
  } else {
    KEPSetFullCharMode(_convsHandle, 1);
    // What was typed goes in as typed: full-width letters cannot continue a pinyin composition.
    KEPSessionFix(this);
  }
  endMenuAction();
}

void KEPInputController::setFullWidthSpace(platform::ui::MenuItem& /*sender*/) {
  KEPSetHZSpace(_convsHandle);
  endMenuAction();
}

void KEPInputController::setRomanMode(platform::ui::MenuItem& /*sender*/) {
  KEPSetEnglishMode(_convsHandle, _convsHandle->roman_mode == 0 ? 1 : 0);
  endMenuAction();
}

void KEPInputController::setTradOutput(platform::ui::MenuItem& /*sender*/) {
  // Acts only when the engine's big5 switch is enabled, and then on the engine's current
  // conversation, which activation points at the active controller's.
  if (ime_switch_big5 != 0) KEPSwitchSimplTrad(ime_match.current_convs);
  endMenuAction();
}

// The global scheme must be set before KEPSetPinyinMode applies it. setInputMode keeps the scheme
// last chosen from this controller's menu.
void KEPInputController::setInputScheme(int scheme) {
  ime_settings.mode = scheme;
  KEPSetPinyinMode(this);
  setInputMode = scheme;
  endMenuAction();
}

void KEPInputController::setPinyinMode(platform::ui::MenuItem& /*sender*/) {
  setInputScheme(kFullPinyin);
}

void KEPInputController::setDoublePinyinMode(platform::ui::MenuItem& /*sender*/) {
  KEPLog("Set double pinyin..");
  setInputScheme(kDoublePinyin);
}

void KEPInputController::setPlugMode(platform::ui::MenuItem& /*sender*/) {
  setInputScheme(kCodeTable);
}

void KEPInputController::setSilentMode(platform::ui::MenuItem& /*sender*/) {
  // The notice follows the old state: silent becoming normal posts GO_NORMAL_MODE, and the reverse
  // posts GO_SILENT_MODE. Either notice names current_process_name, which applySilentList may have
  // replaced with a listed path.
  const int was_silent = gServer.silent_mode;
  gServer.silent_mode = gServer.silent_mode == 0 ? 1 : 0;
  if (was_silent != 0) {
    PostGrowlLocalizedString("Silent Mode", gServerRun.current_process_name, "GO_NORMAL_MODE",
                             " Back to input mode.");
  } else {
    PostGrowlLocalizedString("Silent Mode", gServerRun.current_process_name, "GO_SILENT_MODE",
                             " enter silent mode.");
  }
  KEPSetMenuItemOn(kMenuSilent, gServer.silent_mode != 0);
  endMenuAction();
}

}  // namespace imkkep
