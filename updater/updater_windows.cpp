#include "updater/updater_windows.h"

#include "platform/ui/screens.h"
#include "platform/ui/view.h"
#include "updater/updater_settings.h"

namespace kepupdater {

using platform::ui::Rect;

namespace {

constexpr double kMargin = 20;
constexpr double kButtonWidth = 110;
constexpr double kButtonHeight = 30;

platform::ui::Button& add_button(platform::ui::View& root, Rect frame, const char* identifier, std::string title) {
  auto& button = root.add_subview(std::make_unique<platform::ui::Button>(frame, std::move(title)));
  button.set_identifier(identifier);
  return button;
}

}  // namespace

UpdateWindow make_update_window(const TextOf& text) {
  constexpr Rect frame{0, 0, 520, 360};
  UpdateWindow made;
  made.window = std::make_unique<platform::ui::Window>(kProgramName, kUpdateWindowName, frame);
  made.window->set_title(text("UPDATE_TITLE"));
  auto root = std::make_unique<platform::ui::View>(Rect{0, 0, frame.width, frame.height});
  made.status = &root->add_subview(
      std::make_unique<platform::ui::TextField>(Rect{kMargin, frame.height - 60, frame.width - 2 * kMargin, 40}));
  made.status->set_identifier("status");
  made.note = &root->add_subview(std::make_unique<platform::ui::TextView>(
      Rect{kMargin, 70, frame.width - 2 * kMargin, frame.height - 140}));
  made.note->set_identifier("note");
  made.note->set_editable(false);
  const double right = frame.width - kMargin;
  made.updateButton = &add_button(*root, Rect{right - kButtonWidth, kMargin, kButtonWidth, kButtonHeight},
                                  "updateButton", text("BUTTON_UPDATE"));
  made.laterButton = &add_button(*root, Rect{right - 2 * kButtonWidth - 12, kMargin, kButtonWidth, kButtonHeight},
                                 "laterButton", text("BUTTON_LATER"));
  made.ingoreButton =
      &add_button(*root, Rect{kMargin, kMargin, kButtonWidth, kButtonHeight}, "ingoreButton", text("BUTTON_IGNORE"));
  made.window->set_content_view(std::move(root));
  return made;
}

DownloadWindow make_download_window(platform::RunLoop& loop, const TextOf& text) {
  constexpr Rect frame{0, 0, 420, 130};
  DownloadWindow made;
  made.window = std::make_unique<platform::ui::Window>(kProgramName, kDownloadWindowName, frame);
  made.window->set_title(text("DOWNLOAD_TITLE"));
  auto root = std::make_unique<platform::ui::View>(Rect{0, 0, frame.width, frame.height});
  const double width = frame.width - 2 * kMargin;
  made.downloadStatus =
      &root->add_subview(std::make_unique<platform::ui::TextField>(Rect{kMargin, 94, width, 22}));
  made.downloadStatus->set_identifier("downloadStatus");
  made.downloadProgress =
      &root->add_subview(std::make_unique<platform::ui::ProgressIndicator>(Rect{kMargin, 68, width, 14}, loop));
  made.downloadProgress->set_identifier("downloadProgress");
  const Rect button{frame.width - kMargin - kButtonWidth, kMargin - 6, kButtonWidth, kButtonHeight};
  made.stopDownloadButton = &add_button(*root, button, "stopDownloadButton", text("BUTTON_STOP"));
  made.installButton = &add_button(*root, button, "installButton", text("BUTTON_INSTALL"));
  made.installButton->set_hidden(true);
  made.window->set_content_view(std::move(root));
  return made;
}

void place_window(platform::ui::Window& window) {
  const Rect visible = platform::ui::main_screen().visible_frame;
  const Rect frame = window.frame();
  window.set_frame_origin({visible.x + (visible.width - frame.width) / 2,
                           visible.y + (visible.height - frame.height) / 2 + 100});
}

}  // namespace kepupdater
