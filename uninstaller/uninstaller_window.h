// The uninstallers' window, built in code: a status line over a progress bar, the check box
// that keeps the user's data, and the uninstall and cancel buttons. The views are named after
// the controller's outlets, so tests and kep-ui reach them by those names.
//
// The window is laid out for its texts: buttons and the check box as wide as their titles,
// the status line as tall as its wrapped text. It grows for them (its top edge staying where
// it is) and is never smaller than kWindowFrame.
#pragma once

#include <memory>

#include "platform/runloop.h"
#include "platform/ui/controls.h"
#include "platform/ui/progress_indicator.h"
#include "platform/ui/window.h"
#include "uninstaller/uninstaller_texts.h"

namespace kepuninstaller {

inline constexpr const char* kWindowName = "Uninstaller";
inline constexpr platform::ui::Rect kWindowFrame{0, 480, 460, 190};

struct UninstallerWindow {
  std::unique_ptr<platform::ui::Window> window;
  platform::ui::TextField* status = nullptr;
  platform::ui::ProgressIndicator* progress = nullptr;
  platform::ui::CheckBox* keep = nullptr;
  platform::ui::Button* yesButton = nullptr;
  platform::ui::Button* noButton = nullptr;
};

UninstallerWindow make_window(const char* program, platform::RunLoop& loop, const Texts& texts);

// Lays the window out again for its texts; call after changing one.
void lay_out(UninstallerWindow& made);

}  // namespace kepuninstaller
