/*
 * Turns the numbered messages from the input-method server into state on three windows: the
 * candidate window, the status window and the vmode panel. handleMessage passes each message to
 * applyMessage and then runs one display pass over the windows that were marked changed.
 * Activation chooses plain or skin drawing from the scheme mode and the skin path. Text input
 * fills the candidate view, sizes the window to the view's frame and shows it. Status that arrives
 * while the status bar is hidden is only kept in the status window's state, and a window that
 * fails to be written is reported once until it is written again.
 */
#include "candidatewindow/app/candidate_controller.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "candidatewindow/app/notice_log.h"
#include "candidatewindow/protocol/message_ids.h"
#include "candidatewindow/protocol/notice_message.h"
#include "candidatewindow/protocol/send_to_im.h"
#include "candidatewindow/protocol/status_message.h"
#include "candidatewindow/protocol/text_input_message.h"
#include "candidatewindow/protocol/vmode_show_message.h"
#include "platform/gfx/fonts.h"

namespace kepcandidatewindow {

namespace {

namespace fs = std::filesystem;
using platform::gfx::Colour;
using platform::ui::Rect;

// Hidden windows start with a frame that can be drawn; the first page sizes the candidate window.
constexpr Rect kInitialCandidateFrame{10, 15, 100, 30};
constexpr Rect kInitialStatusFrame{0, 0, 1, 1};
constexpr Rect kInitialVModeFrame{10, 15, 240, 160};

void log_line(const char* text) { std::fprintf(stderr, "%s: %s\n", kProgramName, text); }

// Only the background takes the message's alpha; applyPlainSettings passes 1.0 for the foreground.
Colour colour_of(const kepcandidate::RgbColour& rgb, double alpha) {
  return Colour{rgb.red, rgb.green, rgb.blue, alpha};
}

// The family that draws `name`, or "Hei" at 16 points when no installed font stands for it.
kepskin::SkinFont plain_font(const std::string& name, int size) {
  // The requested name and size are kept when a family resolves. Otherwise both are replaced:
  // plain_font("X", 20) with no family for X gives Hei at 16, not at 20.
  if (auto family = platform::gfx::resolve_family(name)) return {name, *family, size};
  return {"Hei", platform::gfx::resolve_family("Hei").value_or("Hei"), 16};
}

}  // namespace

CandidateController::CandidateController()
    : window(kProgramName, "candidate", kInitialCandidateFrame),
      statusWindow(kProgramName, "status", kInitialStatusFrame),
      vmodePanel(kProgramName, "vmode", kInitialVModeFrame,
                 platform::ui::kTitledWindowMask | platform::ui::kNonactivatingPanelMask),
      font(plain_font("Hei", 16)) {
  view.plain.font = font;
  // The drawer checks candidateViewHidden_ on every draw, so a hidden candidate window paints
  // nothing even when it is displayed.
  window.set_content_drawer([this](platform::gfx::Surface& picture) {
    if (!candidateViewHidden_) view.drawRect(picture);
  });
  auto content = std::make_unique<platform::ui::View>(kInitialCandidateFrame);
  // pageView_ is taken before content is moved into the window, because content is empty after the
  // move; the pointer then points into the view the window holds.
  pageView_ = &content->add_subview(std::make_unique<CandidatePageView>(view));
  pageView_->set_hidden(true);
  window.set_content_view(std::move(content));
  vmodePanel.set_level(platform::ui::kFloatingWindowLevel);
}

void CandidateController::awakeFromNib(platform::ui::WindowRegistry& registry) {
  registry.add(window);
  registry.add(statusWindow);
  registry.add(vmodePanel);
  // The status window starts out of view until an activation with a visible status bar shows it.
  statusViewHidden = true;
  statusWindow.order_out();
  displayChangedWindows();
}

void CandidateController::handleMessage(std::int32_t id, std::string_view payload) {
  applyMessage(id, payload);
  displayChangedWindows();
}

void CandidateController::applyMessage(std::int32_t id, std::string_view payload) {
  using namespace kepcandidate;
  // Unknown ids are ignored. The three vmode key messages act on the list directly, and the
  // display pass in handleMessage then shows their effect.
  switch (id) {
    case kKEPSMessageActivated: activate(payload); break;
    case kKEPSMessageDeactivated: deactivate(); break;
    case kKEPSMessageShowCandidateWindow: showCandidateWindow(false); break;
    case kKEPSMessageHiddenCandidateWindow: showCandidateWindow(true); break;
    case kKEPSMessageTextInput: textInput(payload); break;
    case kKEPSGrowl: notice(payload); break;
    case kKEPSUpdateStatus: updateStatus(payload); break;
    case kKEPSVModeKeyUp: vmodeList.selectPrevious(); break;
    case kKEPSVModeKeyDown: vmodeList.selectNext(); break;
    case kKEPSVModeKeySelect: vmodeList.chooseSelected(); break;
    case kKEPSVModeShow: showVModeList(payload); break;
    case kKEPSHideVModeWindow: showVModePanel(true); break;
    default: break;
  }
}

void CandidateController::activate(std::string_view payload) {
  std::optional<kepcandidate::ActivationMessage> message =
      kepcandidate::readActivationMessage(payload);
  if (!message) return;
  // The status is kept before the process ID is checked, so every activation that parses passes
  // its modes on.
  keepStatus(message->status);
  // Forgetting the shown page makes the next text input redraw even if its payload matches the
  // last page.
  shownPage_.reset();
  imeMode = message->imeMode;
  schemeMode = message->schemeMode;
  // Without a process ID, the shadow, label format and skin settings of the previous activation
  // stay in force.
  if (!message->processId) {
    log_line("No process ID send to candidate window.");
    return;
  }
  kepcandidate::setServerProcessId(*message->processId);
  view.hasShadow = message->shadow;
  statusViewHasShadow = message->shadow;
  statusView.shadow = message->shadow;
  labelFormat = message->formatString;
  view.labelFormat = labelFormat;

  // Scheme 1 draws the horizontal skin scheme and 2 the vertical one; the skin path decides
  // whether these modes really use a skin.
  if (schemeMode == 1 || schemeMode == 2) {
    fontHeight = 0;
    if (!message->skin) {
      applyPlainSettings(*message);
      return;
    }
    std::error_code error;
    if (!fs::exists(*message->skin, error)) {
      // A skin path that does not exist drops to scheme 0, which also keeps the status window
      // hidden. A message with no skin at all keeps the scheme mode but draws plain.
      schemeMode = 0;
      applyPlainSettings(*message);
      return;
    }
    const int loaded = view.setSkinFile(*message->skin);
    // A scheme is chosen only for a fully loaded skin. kSkinNoFolder falls back to plain settings,
    // and any other result keeps the skin mode and goes on to the status bar.
    if (loaded == kepskin::kSkinLoaded) {
      view.setScheme(schemeMode == 1 ? "scheme_h1" : "scheme_v1");
    }
    statusView.setSkinFile(*message->skin);
    if (loaded == kepskin::kSkinNoFolder) {
      applyPlainSettings(*message);
      return;
    }
    applyStatusBar(*message);
    return;
  }
  applyPlainSettings(*message);
}

void CandidateController::applyPlainSettings(const kepcandidate::ActivationMessage& message) {
  font = plain_font(message.fontName, message.fontSize);
  // This replaces the zero set for skin modes, so plain drawing always has the height of the
  // resolved font.
  fontHeight = font.size;
  alpha = message.alpha;
  foregroundColor = colour_of(message.foreground, 1.0);
  backgroundColor = colour_of(message.background, alpha);
  view.plain.font = font;
  view.plain.fontHeight = fontHeight;
  view.plain.foreground = foregroundColor;
  view.plain.background = backgroundColor;
  statusWindow.order_out();
  statusViewHidden = true;
}

void CandidateController::applyStatusBar(const kepcandidate::ActivationMessage& message) {
  // The status bar shows only when the message says explicitly not to hide it; a missing value
  // hides it.
  const bool shown = message.hideStatusBar.has_value() && !*message.hideStatusBar;
  statusViewHidden = !shown;
  showStatusWindow(!shown);
  if (shown) giveStatus(message.status);
}

void CandidateController::deactivate() {
  showVModePanel(true);
  showCandidateWindow(true);
  showStatusWindow(true);
}

void CandidateController::textInput(std::string_view payload) {
  // The server sends the page again after keys that change nothing on it.
  if (shownPage_ == payload && !candidateViewHidden_ && window.is_visible()) return;
  std::optional<kepcandidate::TextInputMessage> message =
      kepcandidate::readTextInputMessage(payload);
  if (!message) return;
  view.page = message->page;
  view.inlineHeight = message->inlineHeight;
  view.showPage = message->showPage;
  view.total = message->totalPage;
  view.traditional = message->traditional;
  view.imeMode = imeMode;
  // Skin mode with no skin ever loaded draws in the plain style (the view's choice).
  view.schemeMode = schemeMode;
  const std::string title = message->title();
  view.displayCandidateString(message->candidates, title,
                              platform::ui::Point{static_cast<double>(message->x),
                                                  static_cast<double>(message->y)},
                              message->fh);
  // A frame that cannot be drawn is logged, but the page is still filled in and shown in the old
  // frame.
  if (!window.set_frame(view.windowFrame)) log_line("The candidate page has no drawable frame.");
  pageView_->followPage();
  platform::plist::Array labels;
  for (const std::string& label : view.shownLabels) labels.emplace_back(label);
  window.show("labels", std::move(labels));
  window.show("page", view.page);
  window.show("total", view.total);
  window.show("title", title);
  window.set_needs_display();
  showCandidateWindow(false);
  // The payload is stored only after the page is shown, so a message that failed to parse never
  // suppresses a later identical page.
  shownPage_ = std::string(payload);
}

void CandidateController::notice(std::string_view payload) {
  if (std::optional<kepcandidate::Notice> notice = kepcandidate::readNotice(payload)) {
    postGrowlNotification(notice->name, notice->text);
  }
}

void CandidateController::updateStatus(std::string_view payload) {
  std::optional<platform::plist::Dictionary> status = kepcandidate::readStatusMessage(payload);
  if (!status) return;
  // While the bar is hidden, statusButtons and statusView keep their old values; only the window
  // state gets the new modes.
  if (statusViewHidden) {
    keepStatus(*status);
    return;
  }
  giveStatus(*status);
}

void CandidateController::keepStatus(const platform::plist::Dictionary& status) {
  // Without a status bar the modes are still kept in the status window's state, where a client
  // that cannot see the window (kep-type) reads them.
  if (!status.empty()) statusWindow.show("STATUS", status);
}

void CandidateController::showVModeList(std::string_view payload) {
  std::optional<kepcandidate::VModeShowMessage> message = kepcandidate::readVModeShowMessage(payload);
  if (!message) return;
  // The list is shown with skin drawing for schemes 1 and 2, and it replaces the candidate window
  // while it is open.
  vmodeList.showFor(*message, schemeMode == 1 || schemeMode == 2);
  showCandidateWindow(true);
  showVModePanel(false);
}

void CandidateController::giveStatus(const platform::plist::Dictionary& status) {
  // statusButtons keeps the last status that was shown, which updateStatus leaves alone while the
  // bar is hidden.
  statusButtons = status;
  statusView.setStatus(status);
  statusWindow.show("STATUS", status);
  statusWindow.make_key_and_order_front();
}

void CandidateController::showCandidateWindow(bool hidden) {
  // The window is marked for display only when its hidden state changes; a repeat of the same
  // request only reorders it.
  if (hidden != candidateViewHidden_) window.set_needs_display();
  candidateViewHidden_ = hidden;
  pageView_->set_hidden(hidden);
  if (hidden) {
    window.order_out();
  } else {
    window.order_front();
  }
}

void CandidateController::showVModePanel(bool hidden) {
  if (hidden) {
    vmodePanel.order_out();
  } else {
    vmodePanel.order_front();
  }
}

void CandidateController::showStatusWindow(bool hidden) {
  // Scheme 0 has no status bar, so the window stays out even when it is asked to show.
  if (hidden || schemeMode == 0) {
    statusWindow.order_out();
  } else {
    statusWindow.order_front();
  }
}

void CandidateController::postGrowlNotification(std::string_view name, std::string_view message) {
  std::error_code error;
  // Each notice is added to the notice log, and each failure is printed, with no once-only limit.
  if (!appendNotice(kepcandidate::Notice{std::string(name), std::string(message)}, error)) {
    std::fprintf(stderr, "%s: the notice was not recorded: %s\n", kProgramName,
                 error.message().c_str());
  }
}

void CandidateController::displayChangedWindows() {
  displayEachWindow(&platform::ui::Window::display_if_needed);
}

void CandidateController::displayChangedStates() {
  displayEachWindow(&platform::ui::Window::display_state_if_needed);
}

void CandidateController::displayEachWindow(bool (platform::ui::Window::*display)(std::error_code&)) {
  for (platform::ui::Window* each : {static_cast<platform::ui::Window*>(&window),
                                     static_cast<platform::ui::Window*>(&statusWindow), &vmodePanel}) {
    std::error_code error;
    // due is read before display is called, so "written again" is printed only when this pass had
    // something to write for a window that had failed before.
    const bool due = each->needs_display();
    if (!(each->*display)(error)) {
      // A full or refused render folder fails every page: say it once.
      if (unwrittenWindows_.insert(each).second) {
        std::fprintf(stderr, "%s: window %s not written: %s\n", kProgramName,
                     each->name().c_str(), error.message().c_str());
      }
    } else if (due && unwrittenWindows_.erase(each) != 0) {
      std::fprintf(stderr, "%s: window %s written again\n", kProgramName, each->name().c_str());
    }
  }
}

}  // namespace kepcandidatewindow
