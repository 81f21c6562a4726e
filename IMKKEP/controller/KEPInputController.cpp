/*
 * Creates one controller per client input context, each owning an engine conversation that is
 * registered in the server's conversation table, and answers the framework's lifecycle calls for
 * it. Activation makes the controller both the server's active session and the engine's current
 * conversation. It then reloads settings, restores or initialises the conversation's modes,
 * decides English and silent mode, fills the menu, sends the activation message and re-shows any
 * pending composition. Deactivation saves the modes, tells the window when another input source
 * takes over, and clears the active pointers; the destructor clears them too before freeing the
 * conversation. Commit and composed-string calls turn the open composition into output and reset
 * the conversation.
 */
#include "IMKKEP/controller/KEPInputController.h"

#include <strings.h>

#include <utility>

#include "CoreSource/base/config.h"
#include "CoreSource/match/imeconvs1.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/start/config_reload.h"
#include "CoreSource/text/candidate_text.h"
#include "IMKKEP/controller/KEPActiveInputArea.h"
#include "IMKKEP/controller/KEPAppInputState.h"
#include "IMKKEP/companions/KEPCompanions.h"
#include "IMKKEP/engine/KEPConvertEngine.h"
#include "IMKKEP/engine/KEPInputModes.h"
#include "IMKKEP/companions/KEPMessageReceive.h"
#include "IMKKEP/controller/KEPSilentList.h"
#include "IMKKEP/windows/KEPServerWindows.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/server_state.h"
#include "platform/bundle.h"
#include "platform/notify.h"

namespace imkkep {
namespace {

// Compared case-insensitively with the new input source at deactivation: switching to a source of
// this name, in any case, leaves the window untold.
constexpr const char* kServerInputSourceName = "IMKKEP";
constexpr std::int32_t kDeactivateMessage = 101;
// Marks a conversation whose width settings were never initialised; activateServer and
// handleEventOnce replace it with 0 and fill in defaults on first use.
constexpr std::uint32_t kFreshConversation = 0xFFFFFFFFu;
// Activation only logs past this size; no entry is removed here.
constexpr std::size_t kConversationTableWarning = 200;
constexpr int kSwitchCapsLock = 0x10000;
constexpr int kSwitchShift = 0x20000;
// Processor types by the client's word width: a 64-bit process carries bit 0x1000000.
constexpr std::int32_t kProcessor64 = 0x1000007;
constexpr std::int32_t kProcessor32 = 0x7;

// The conversation's address is its table key, so create and the destructor must both key by it
// for each insert to meet its erase.
std::uintptr_t table_key(const ime_conversation_t* conversation) {
  return reinterpret_cast<std::uintptr_t>(conversation);
}

// Any non-zero value from the configuration counts as true.
bool setting(const char* key, int fallback) { return ime_config_get_bool(key, fallback) != 0; }

// The composition text with the syllable separators left out: the client takes it as the
// text the user typed.
std::optional<std::string> composition_text(ime_conversation_t* c) {
  // Every read clears the mark first, so no mark left from earlier editing stays in the
  // conversation.
  ime_clear_mark(c);
  int caret = IME_MARKED_NO_SEPARATORS;
  return ime_marked_buffer2(c, &caret);
}

}  // namespace

// The private constructor rules out make_unique. On failure the half-built controller is destroyed
// on return and nullptr goes back to the framework. try_emplace keeps an existing entry if the
// same address is already in the table.
std::unique_ptr<KEPInputController> KEPInputController::create(platform::imk::Client& client) {
  std::unique_ptr<KEPInputController> controller(new KEPInputController(client));
  if (ime_new_conversation(&controller->_convsHandle) != 0) {
    KEPLogAlways("Create the conversation failed!");
    return nullptr;
  }
  ime_conversation_t* c = controller->_convsHandle;
  gServerRun.convs_table.try_emplace(table_key(c), ConversationHandle{c});
  c->switch_flag = 0;
  c->iflag = kFreshConversation;
  // The layout is forced only when the client allows it and the setting exists; otherwise the
  // client keeps its own layout.
  if (client.info().can_override_keyboard) {
    const char* layout = ime_config_get_string("KeyboardLayout", nullptr);
    if (layout != nullptr) client.override_keyboard(layout);
  }
  return controller;
}

KEPInputController::KEPInputController(platform::imk::Client& client) : _client(&client) {}

// Clearing the global pointers before the free means neither the server nor the engine is left
// pointing at this controller or its freed conversation.
KEPInputController::~KEPInputController() {
  stopBeingActive();
  if (_convsHandle != nullptr) {
    gServerRun.convs_table.erase(table_key(_convsHandle));
    ime_free_conversation(&_convsHandle);
  }
}

void KEPInputController::stopBeingActive() {
  // Each pointer is cleared only when it still refers to this controller, so a controller
  // activated since then stays current.
  if (gServerRun.active_session == this) gServerRun.active_session = nullptr;
  if (_convsHandle != nullptr && ime_match.current_convs == _convsHandle)
    ime_match.current_convs = nullptr;
}

void KEPInputController::activateServer(platform::imk::Client& client) {
  inProcessing = false;
  // Re-activating the current controller returns before any reload, state change or message.
  if (gServerRun.active_session == this) {
    KEPLog("Active server %p is equal to current. Ignore...", static_cast<void*>(this));
    return;
  }
  gServerRun.active_session = this;
  KEPLog("=======> Activate server:%p", static_cast<void*>(this));
  if (gServerRun.convs_table.size() > kConversationTableWarning) {
    KEPLogAlways("IMKKEP: Conversation handle table is over %zu objects.",
                 kConversationTableWarning);
  }
  // Settings and dictionaries changed on disk are taken in at each activation.
  IMEReload();
  KEPLaunchSoftwareUpdater();
  // This runs only on the controller's first activation and only when the engine's big5 output is
  // set. Later activations keep whatever the user chose since.
  if (firstStartup && ime_big5_output) _convsHandle->mode |= IME_MODE_TRADITIONAL;
  firstStartup = false;

  const platform::imk::ClientInfo& info = client.info();
  gServerRun.current_process_name = info.application_path;
  // For example, a non-empty path with word width 32 gives kProcessor32. An empty path, or a width
  // of 64, gives kProcessor64.
  gServerRun.active_arch =
      info.application_path.empty() || info.word_width != 32 ? kProcessor64 : kProcessor32;
  KEPLog(
      "Activate server:%p in %s", static_cast<void*>(this),
      gServerRun.current_process_name.empty() ? "NULL" : gServerRun.current_process_name.c_str());
  ime_match.current_convs = _convsHandle;

  ime_conversation_t* c = _convsHandle;
  // The modes set from here on reach the window once, with the activation message.
  const std::uint8_t update_flag = std::exchange(gServerRun.update_flag, 0);
  if (setting("KeepWindowState", 0)) KEPRestoreAppInputState(gServerRun.current_process_name, c);
  // Fresh-conversation defaults: punctuation is full-width unless ProportionalWidthPunctation is
  // set, and space is full-width only when FullWidthSpace is set.
  if (c->iflag == kFreshConversation) {
    KEPLog("Initialize the handle %p iflag...", static_cast<void*>(c));
    c->iflag = 0;
    c->full_width_char = 0;
    c->full_width_punct = setting("ProportionalWidthPunctation", 0) ? 0 : 1;
    c->full_width_space = setting("FullWidthSpace", 0) ? 1 : 0;
    c->switch_flag = 0;
  }
  applyEnglishModeAtActivation(client);
  // isSpecialApp reads appIdentifier, so the identifier must be stored first.
  appIdentifier = info.bundle_identifier;
  specialApp = isSpecialApp() ? 1 : 0;
  applySilentList(info);
  // The menu shows this context's modes before the window is told them.
  applyModesToMenu();
  // The saved flag is put back just before the active message, so later mode changes are sent to
  // the window again.
  gServerRun.update_flag = update_flag;
  KEPLog("Post active message...");
  KEPSendActiveMessage(this);
  showPendingComposition();
  // The fallback is an empty string here, so an unset layout and an empty one both skip the
  // override.
  const char* layout = ime_config_get_string("KeyboardLayout", "");
  if (layout != nullptr && *layout != '\0' && info.can_override_keyboard) {
    client.override_keyboard(layout);
  }
  KEPLog("Activate done.[%x]", c->iflag);
}

// Under the Caps Lock switch, English means the light is on and nothing is typed (inoff 0),
// inverted by ReverseCapsLock. With the light on and inoff 0 this gives English, or Chinese when
// reversed; with the light on and 3 keys typed it gives Chinese, or English when reversed. Under
// the Shift switch the stored roman_mode is re-applied. Other switch modes change nothing.
void KEPInputController::applyEnglishModeAtActivation(platform::imk::Client& client) {
  ime_conversation_t* c = _convsHandle;
  const bool light = client.caps_lock_on();
  const bool typing = c->inoff > 0;
  const bool reverse = setting("ReverseCapsLock", 0);
  KEPLog("Activate switch=%d, space=%d punct=%d char=%d roman=%d.", gServer.switch_mode,
         c->full_width_space, c->full_width_punct, c->full_width_char, c->roman_mode);
  if (gServer.switch_mode == kSwitchCapsLock) {
    const bool caps_means_english = light && !typing;
    const bool english = reverse ? !caps_means_english : caps_means_english;
    KEPLog(english ? "Caps lock is on.. set to english mode." : "Caps lock is off.. set to Chinese mode.");
    KEPSetEnglishMode2(c, english ? 1 : 0);
    // With Caps Lock reversed, punctuation is full-width only while the light is on.
    if (reverse && c->full_width_punct != 0 && (!light || typing)) c->full_width_punct = 0;
  } else if (gServer.switch_mode == kSwitchShift) {
    KEPSetEnglishMode2(c, c->roman_mode);
  }
}

// Candidates come back only with typed keys and candidates present, outside roman mode and outside
// the D and V modes. If no candidate buffer can be built, the V-mode window is hidden instead.
// Nothing typed and no candidates hides the candidate window. Any other state leaves the windows
// as they are.
void KEPInputController::showPendingComposition() {
  ime_conversation_t* c = _convsHandle;
  if (c->inoff > 0 && c->ncand > 0 && c->roman_mode == 0 &&
      (c->mode & (IME_MODE_D | IME_MODE_V)) == 0) {
    if (std::optional<std::string> buffer = ime_candidate_buffer(c)) {
      // 9 is the position code that the window-reply code names kReuseStoredPosition.
      KEPSendInputText(this, buffer, 9);
      KEPShowCandidateWindow(this);
    } else {
      KEPHideVModeWindow(this);
    }
  } else if (c->inoff == 0 && c->ncand == 0) {
    KEPHideCandidateWindow(this);
  }
}

// Silent mode is reset on every activation. It is set again only when KeepSilent is on,
// SilentLists is non-empty and the application path is known; CounterSilentList is passed through
// to the checker. A match by bundle identifier replaces current_process_name with the listed path,
// so the notice and later uses see that name.
void KEPInputController::applySilentList(const platform::imk::ClientInfo& info) {
  KEPLog("Check the current KeepSilent list...");
  gServer.silent_mode = 0;
  const char* lists = ime_config_get_string("SilentLists", "");
  if (setting("KeepSilent", 0) && lists != nullptr && *lists != '\0' &&
      !info.application_path.empty()) {
    const SilentVerdict verdict = KEPCheckSilentList(
        lists, info.application_path, info.bundle_identifier, setting("CounterSilentList", 0));
    gServer.silent_mode = verdict.silent ? 1 : 0;
    if (verdict.by_bundle_identifier) gServerRun.current_process_name = verdict.listed_path;
    if (verdict.silent) {
      const std::string& name =
          verdict.listed_path.empty() ? info.application_path : verdict.listed_path;
      PostGrowlLocalizedString("Silent Mode", name, "GO_SILENT_MODE", " enter silent mode.");
      if (KEPServerWindows* windows = KEPServerWindows::current()) windows->closeAccPanel();
    }
  }
  KEPLog("Setup the silent menu item.");
}

// The modes are saved under the path of the client being deactivated. The window is told only when
// the input source changed to a named source that is not this server.
void KEPInputController::deactivateServer(platform::imk::Client& client,
                                          platform::imk::DeactivationReason reason,
                                          std::string_view new_input_source) {
  KEPLog("=======>Deactivate server :%p.", static_cast<void*>(this));
  // The modes belong to this controller's application, whichever was activated last.
  if (setting("KeepWindowState", 0)) {
    KEPSaveAppInputState(client.info().application_path, _convsHandle);
  }
  // The size test is needed because strncasecmp compares only new_input_source.size() bytes:
  // without it, "imk" would match the first three letters of "IMKKEP" and count as this server.
  if (reason == platform::imk::DeactivationReason::InputSourceChanged &&
      !new_input_source.empty() &&
      (new_input_source.size() != std::string_view(kServerInputSourceName).size() ||
       strncasecmp(new_input_source.data(), kServerInputSourceName, new_input_source.size()) !=
           0)) {
    KEPServerWindows* windows = KEPServerWindows::current();
    // The accessory panel is closed through a notification, and only when it is showing.
    if (windows != nullptr && windows->accessory().panel().is_visible()) {
      platform::notify::NotificationCenter::local().post({"CLOSEACC", ""});
    }
    SendMessageToUI2(kDeactivateMessage, {});
  }
  // This runs last, after the save, which reads this controller's conversation.
  stopBeingActive();
}

void KEPInputController::caretMoved(platform::imk::Client&) { KEPFollowCaret(this); }

// The conversation is reset last, after the active input area has committed the composed text from
// it.
void KEPInputController::commitComposition(platform::imk::Client& /*client*/) {
  ime_clear_mark(_convsHandle);
  _convsHandle->buildmode = 2;
  KEPUpdateActiveInputArea(this, kCommitComposed);
  KEPHideCandidateWindow(this);
  KEPHideVModeWindow(this);
  ime_convs_reset(_convsHandle);
}

// This only reads; the composition stays open.
std::optional<std::string> KEPInputController::originalString(platform::imk::Client& /*client*/) {
  if (_convsHandle == nullptr) return std::nullopt;
  return composition_text(_convsHandle);
}

// Returns nullopt when nothing is typed. Otherwise the text is taken before the reset and the
// windows are closed, so the composition ends here.
std::optional<std::string> KEPInputController::composedString(platform::imk::Client& /*client*/) {
  if (_convsHandle->inoff == 0) return std::nullopt;
  std::optional<std::string> text = composition_text(_convsHandle);
  ime_convs_reset(_convsHandle);
  KEPHideVModeWindow(this);
  KEPHideCandidateWindow(this);
  return text;
}

// Compares appIdentifier, ignoring case, with each string in the SpecialApps array of the server
// bundle's info. A missing bundle or key, or a value that is not an array, gives false; entries
// that are not strings are skipped.
bool KEPInputController::isSpecialApp() const {
  if (appIdentifier.empty()) return false;
  const std::optional<platform::Bundle> bundle = platform::Bundle::find(kServerBundleIdentifier);
  if (!bundle) return false;
  const platform::plist::Value* apps = bundle->info().find("SpecialApps");
  const platform::plist::Array* list = apps != nullptr ? apps->as_array() : nullptr;
  if (list == nullptr) return false;
  for (const platform::plist::Value& entry : *list) {
    const std::string* name = entry.as_string();
    if (name != nullptr && strcasecmp(name->c_str(), appIdentifier.c_str()) == 0) return true;
  }
  return false;
}

// Returns 0 for a null controller or an empty composition. Otherwise it returns
// KEPUpdateActiveInputArea's result. Unlike commitComposition, it leaves the V-mode window as it
// is.
int KEPSessionFix(KEPInputController* controller) {
  if (controller == nullptr || controller->conversation()->inoff == 0) return 0;
  ime_conversation_t* c = controller->conversation();
  ime_clear_mark(c);
  c->buildmode = 2;
  const int result = KEPUpdateActiveInputArea(controller, kCommitComposed);
  KEPHideCandidateWindow(controller);
  ime_convs_reset(c);
  return result;
}

// Passes on create's nullptr when the conversation cannot be built.
std::unique_ptr<platform::imk::InputController> KEPInputMethod::createController(
    platform::imk::Client& client) {
  return KEPInputController::create(client);
}

}  // namespace imkkep
