#include "uninstaller/uninstaller_window.h"

#include "platform/ui/view.h"

namespace kepuninstaller {

using platform::ui::Rect;

namespace {

constexpr double kMargin = 20;
constexpr double kButtonWidth = 110;
constexpr double kButtonHeight = 30;

}  // namespace

UninstallerWindow make_window(const char* program, platform::RunLoop& loop, const Texts& texts) {
  UninstallerWindow made;
  made.window = std::make_unique<platform::ui::Window>(program, kWindowName, kWindowFrame);
  made.window->set_title(texts(kWindowTitle));
  const double width = kWindowFrame.width - 2 * kMargin;
  auto root = std::make_unique<platform::ui::View>(Rect{0, 0, kWindowFrame.width, kWindowFrame.height});

  made.status = &root->add_subview(
      std::make_unique<platform::ui::TextField>(Rect{kMargin, 124, width, 48}));
  made.status->set_identifier("status");
  made.progress = &root->add_subview(
      std::make_unique<platform::ui::ProgressIndicator>(Rect{kMargin, 100, width, 14}, loop));
  made.progress->set_identifier("progress");
  made.keep = &root->add_subview(
      std::make_unique<platform::ui::CheckBox>(Rect{kMargin, 64, width, 22}, texts(kKeepTitle)));
  made.keep->set_identifier("keep");
  const double right = kWindowFrame.width - kMargin;
  made.yesButton = &root->add_subview(std::make_unique<platform::ui::Button>(
      Rect{right - kButtonWidth, kMargin, kButtonWidth, kButtonHeight}, texts(kUninstallTitle)));
  made.yesButton->set_identifier("yesButton");
  made.noButton = &root->add_subview(std::make_unique<platform::ui::Button>(
      Rect{right - 2 * kButtonWidth - 12, kMargin, kButtonWidth, kButtonHeight}, texts(kCancelTitle)));
  made.noButton->set_identifier("noButton");

  made.window->set_content_view(std::move(root));
  return made;
}

}  // namespace kepuninstaller
