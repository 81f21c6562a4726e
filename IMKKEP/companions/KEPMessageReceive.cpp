// The senders of the server's messages to the candidate window, and the server's own port.
#include "IMKKEP/companions/KEPMessageReceive.h"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <system_error>

#include "CoreSource/base/imelog.h"
#include "CoreSource/base/settings_keys.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/start/config_reload.h"
#include "IMKKEP/companions/KEPCompanions.h"
#include "IMKKEP/companions/KEPStatus.h"
#include "platform/ui/localized_strings.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/server_state.h"
#include "IMKKEP/companions/window_messages.h"
#include "candidatewindow/protocol/notice_message.h"
#include "platform/ports.h"
#include "platform/text.h"

namespace imkkep {

using platform::ui::localized_string;

namespace {

// A window that hangs must never stall typing: a message that cannot be handed over this fast
// is dropped, and the window's next page replaces it.
constexpr std::chrono::milliseconds kSendTimeout{50};
constexpr const char* kCandidateWindowApp = "IMKKEPCandidateWindow.app";

// A window program started again is given what it missed once it serves its port: looked for
// this often, for at most this many tries (a loaded machine starts it slowly).
constexpr std::chrono::milliseconds kReplayInterval{100};
constexpr int kReplayTries = 300;

constexpr std::size_t kMaxNoticeBytes = 2048;
constexpr std::size_t kMaxFontNameBytes = 511;

std::unique_ptr<platform::ports::LocalPort> gReceiverPort;

std::string color_or(const char* color, const char* fallback) {
  return color[0] != '\0' ? std::string(color) : std::string(fallback);
}

using platform::ports::SendStatus;

// The one connection to the window, kept between messages: a connect per message would queue
// a connection in the window's backlog for every key while it does not accept, and wait once
// the backlog is full. Connecting never waits. A window that stops reading costs one key at
// most kSendTimeout; from then on a message is dropped at once while the window has not read
// all it was sent before, so nothing piles up for it to replay when it reads again.
//
// A window that only lags (busy, or not scheduled in time on a loaded machine) is logged once,
// when it reads again, with how long it lagged and how many messages it missed; an outage of
// another kind (nobody serves the port, a broken connection) is logged when it starts too.
class WindowLink {
 public:
  void hold() {
    std::lock_guard lock(mutex_);
    ++holds_;
  }
  void release() {
    std::vector<std::pair<std::int32_t, std::string>> held;
    {
      std::lock_guard lock(mutex_);
      if (holds_ == 0 || --holds_ > 0) return;
      held = std::exchange(held_, {});
    }
    for (const auto& [id, data] : held) send(id, data);
  }

  // Whether the last page message, sent or held, leaves the window without a page.
  bool page_hidden() {
    std::lock_guard lock(mutex_);
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
      if (is_page(it->first)) return hides_page(it->first);
    }
    return hides_page(last_page_.first);
  }

  // Whether the last V-mode list message, sent or held, leaves the list hidden.
  bool vmode_list_hidden() {
    std::lock_guard lock(mutex_);
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
      if (is_vmode_list(it->first)) return hides_vmode_list(it->first);
    }
    return hides_vmode_list(last_vmode_list_);
  }

  int send(std::int32_t id, std::string_view data) {
    std::lock_guard lock(mutex_);
    if (holds_ > 0) {
      held_.emplace_back(id, std::string(data));
      return 0;
    }
    remember(id, data);
    if (failing_ && port_ && port_->unread_bytes() > 0) {
      ++dropped_;
      return -2;
    }
    if (!port_) {
      std::error_code error;
      port_ = platform::ports::RemotePort::open(kCandidateWindowPortName, error,
                                                std::chrono::milliseconds(0));
      if (!port_) {
        failed(platform::ports::open_failure_status(error));
        return -2;
      }
    }
    // A window started again that takes this message still lacks the activation's settings:
    // the replay on the companion loop sends them, with the page again.
    const SendStatus status =
        port_->send(id, data, kSendTimeout, kSendTimeout, /*wait_for_reply=*/false).status;
    if (status != SendStatus::Success) {
      failed(status);
      return -2;
    }
    if (failing_) {
      if (lagging_) {
        const auto lagged = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - failing_since_);
        KEPLogAlways("The candidate window lagged for %lld ms; %zu messages to it were dropped.",
                     static_cast<long long>(lagged.count()), dropped_);
      } else {
        KEPLogAlways("Messages to the candidate window are delivered again (%zu dropped).",
                     dropped_);
      }
      failing_ = false;
      dropped_ = 0;
    }
    return 0;
  }

 private:
  void failed(SendStatus status) {
    ++dropped_;
    const bool lag = status == SendStatus::SendTimeout;
    if (!failing_) {
      failing_ = true;
      failing_since_ = std::chrono::steady_clock::now();
      lagging_ = lag;
      if (!lag) {
        KEPLogAlways("Messages to the candidate window are dropped: %s.",
                     platform::ports::describe(status));
      }
    } else if (lagging_ && !lag) {
      // The lag turned into an outage: said now, not only when it ends.
      lagging_ = false;
      KEPLogAlways("Messages to the candidate window are dropped: %s.",
                   platform::ports::describe(status));
    }
    // Each time, not once per outage: a restarted window may die again, and the restart
    // itself is held back for a few seconds between tries. Whoever starts it again (this
    // failure, or the periodic check just before), the window that comes is owed what this
    // message was to show.
    if (status == SendStatus::InvalidPort) {
      KEPCompanionGone(kCandidateWindowApp);
      schedule_replay();
    }
  }

  // What a window started again needs to show what the lost one showed: the activation's
  // settings, the modes, and the page (or that none shows).
  void remember(std::int32_t id, std::string_view data) {
    if (id == kKEPSMessageActivated) last_activation_ = data;
    if (id == kKEPSUpdateStatus) last_status_ = data;
    if (is_page(id)) last_page_ = {id, std::string(data)};
    if (is_vmode_list(id)) last_vmode_list_ = id;
  }

  static bool hides_page(std::int32_t id) {
    return id == kKEPSMessageHiddenCandidateWindow || id == kepcandidate::kKEPSMessageDeactivated;
  }
  static bool is_page(std::int32_t id) { return id == kKEPSMessageTextInput || hides_page(id); }
  static bool hides_vmode_list(std::int32_t id) {
    return id == kKEPSHideVModeWindow || id == kepcandidate::kKEPSMessageDeactivated;
  }
  static bool is_vmode_list(std::int32_t id) { return id == kKEPSVModeShow || hides_vmode_list(id); }

  // The window program was started again and missed the message of the key that found it gone:
  // once it serves, it is sent what it missed, without waiting for another key.
  void schedule_replay() {
    replay_due_ = true;
    if (replay_scheduled_) return;
    replay_scheduled_ = true;
    auto attempt = [this, tries_left = kReplayTries]() mutable {
      std::lock_guard lock(mutex_);
      // Given up after the last try, so that the next window that goes is looked for again.
      if (!replay_due_ || replay() || --tries_left == 0) {
        replay_scheduled_ = false;
        return true;
      }
      return false;
    };
    // Without a loop to retry on (tests), the next window that goes is looked for again.
    if (!KEPRetryOnCompanionLoop(kReplayInterval, kReplayTries, std::move(attempt))) {
      replay_scheduled_ = false;
    }
  }

  // True when the window took what it missed (or nothing was missed).
  bool replay() {
    std::error_code error;
    if (!port_) port_ = platform::ports::RemotePort::open(kCandidateWindowPortName, error,
                                                          std::chrono::milliseconds(0));
    if (!port_) return false;
    std::vector<std::pair<std::int32_t, std::string_view>> missed;
    if (!last_activation_.empty()) missed.emplace_back(kKEPSMessageActivated, last_activation_);
    if (!last_status_.empty()) missed.emplace_back(kKEPSUpdateStatus, last_status_);
    if (last_page_.first != 0) missed.emplace_back(last_page_.first, last_page_.second);
    for (const auto& [id, data] : missed) {
      if (port_->send(id, data, kSendTimeout, kSendTimeout, /*wait_for_reply=*/false).status !=
          SendStatus::Success) {
        return false;
      }
    }
    replay_due_ = false;
    KEPLogAlways("The candidate window was started again; it was sent the page it missed.");
    return true;
  }

  std::mutex mutex_;
  std::optional<platform::ports::RemotePort> port_;
  bool failing_ = false;
  // Whether the failure so far is the window not reading in time, and since when it fails.
  bool lagging_ = false;
  std::chrono::steady_clock::time_point failing_since_;
  std::size_t dropped_ = 0;
  // What a window started again is sent (see remember), and whether it is still owed.
  std::string last_activation_;
  std::string last_status_;
  std::pair<std::int32_t, std::string> last_page_{0, {}};
  // The last message that showed or hid the V-mode list; 0 (not known hidden) before one.
  std::int32_t last_vmode_list_ = 0;
  bool replay_due_ = false;
  bool replay_scheduled_ = false;
  // Holds in force, and the messages waiting for the last to end.
  int holds_ = 0;
  std::vector<std::pair<std::int32_t, std::string>> held_;
};

WindowLink& window_link() {
  static WindowLink link;
  return link;
}

}  // namespace

int KEPHideWindowPage() {
  if (window_link().page_hidden()) return 0;
  return SendMessageToUI2(kKEPSMessageHiddenCandidateWindow, {});
}

int KEPHideVModeList() {
  if (window_link().vmode_list_hidden()) return 0;
  return SendMessageToUI2(kKEPSHideVModeWindow, {});
}

void KEPHoldWindowMessages() { window_link().hold(); }
void KEPReleaseWindowMessages() { window_link().release(); }

int SendMessageToUI2(std::int32_t id, std::string_view data) {
  return window_link().send(id, data);
}

int KEPSendActiveMessage(KEPInputController* /*controller*/) {
  ComData payload;
  payload.setObject(ime_shadow != 0, "SHADOW");
  payload.setObject(static_cast<double>(static_cast<float>(ime_candidate_alpha) / 100.0f), "ALPHA");
  const char* font = ime_setting_string("FontName");
  payload.setObject(std::string(platform::text::utf8_prefix(font ? font : "", kMaxFontNameBytes)),
                    "FONT_NAME");
  payload.setObject(ime_font_size, "FONT_SIZE");
  payload.setObject(color_or(ime_settings.candidate_fcolor, "000000"), "FOREGROUND_COLOR");
  payload.setObject(color_or(ime_settings.candidate_bcolor, "ffffff"), "BACKGROUND_COLOR");
  payload.setObject(ime_settings.mode, "IME_MODE");
  payload.setObject(static_cast<std::int64_t>(getpid()), "PROCESS_ID");
  const char* skin = ime_setting_string("SkinPath");
  if (skin != nullptr && ime_setting_bool("EnableDaruzSkin", ImeSettingReader::Server)) {
    std::string skin_path = skin;  // the next string read reuses the settings buffer
    payload.setObject(ime_setting_int("SkinLayout", ImeSettingReader::Server) != 0 ? 2 : 1,
                      "SCHEME_MODE");
    payload.setObject(skin_path, "SKIN");
  } else {
    payload.setObject(0, "SCHEME_MODE");
  }
  if (const char* format = ime_setting_string("FormatString")) {
    payload.setObject(std::string(format), "FORMAT_STRING");
  }
  payload.setObject(ime_setting_bool("HideDaruzStatusBar", ImeSettingReader::Server) != 0,
                    "HIDE_STATUS_BAR");
  payload.setObject(KEPGetStatus(), "STATUS");
  return SendComData(kKEPSMessageActivated, payload);
}

int PostGrowlNotification(std::string_view title, std::string_view text) {
  // Written by the window's own rule, so a text holding ':' (an application's path) is shown.
  const std::optional<std::string> notice = kepcandidate::writeNotice(title, text, kMaxNoticeBytes);
  if (!notice) return -2;
  return SendMessageToUI2(kKEPSGrowl, *notice);
}

int PostGrowlLocalizedString(std::string_view title, std::string_view prefix, std::string_view key,
                             std::string_view default_text) {
  std::string text = std::string(prefix) + localized_string(kServerBundleIdentifier, key, default_text);
  return PostGrowlNotification(title, text);
}

int KEPSendVModeUp() { return SendMessageToUI2(kKEPSVModeKeyUp, {}); }
int KEPSendVModeDown() { return SendMessageToUI2(kKEPSVModeKeyDown, {}); }
int KEPSendVModeSelect() { return SendMessageToUI2(kKEPSVModeKeySelect, {}); }

int KEPUpdateStatus() {
  if (gServerRun.update_flag != 1) return 0;
  ComData payload;
  payload.setObject(KEPGetStatus(), "STATUS");
  return SendComData(kKEPSUpdateStatus, payload);
}

namespace {

// The window's messages are never answered.
std::optional<std::string> KEPMessagePortCallBack(std::int32_t id, std::string_view data) {
  KEPHandleWindowMessage(id, data);
  return std::nullopt;
}

}  // namespace

int KEPInitializeMessageReceiving(platform::RunLoop& loop) {
  std::string name = std::string(kServerPortPrefix) + "." + std::to_string(getpid());
  std::error_code error;
  std::unique_ptr<platform::ports::LocalPort> port =
      platform::ports::LocalPort::create(name, KEPMessagePortCallBack, loop, error);
  IME_INFO("The message receiver server created.");
  if (!port) return -1;
  gReceiverPort = std::move(port);
  return 0;
}

void KEPCloseMessageReceiving() { gReceiverPort.reset(); }

}  // namespace imkkep
