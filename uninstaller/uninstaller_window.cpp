/*
 * Builds the uninstaller window in code and sizes it to its texts. make_window creates the five
 * views with empty frames, gives them the identifiers tests look up, installs them as the content
 * view, and then calls lay_out. lay_out measures the titles, widens and heightens the window as
 * needed, and places every view. Going up from the bottom margin, it stacks the buttons, the check
 * box, the progress bar and the status line. It may be called again after any text changes.
 */
#include "uninstaller/uninstaller_window.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/view.h"

namespace kepuninstaller {

using platform::ui::Rect;

namespace {

constexpr double kMargin = 20;
constexpr double kButtonGap = 12;
constexpr double kMinButtonWidth = 110;
constexpr double kButtonHeight = 30;
constexpr double kKeepBottom = 64;
constexpr double kKeepHeight = 22;
constexpr double kProgressBottom = 100;
constexpr double kProgressHeight = 14;
// The status line starts above the bar and has room for two lines at least.
constexpr double kStatusBottom = 124;
constexpr double kStatusMinHeight = 48;
// The space left above the minimal status line in the default frame, 190 - 124 - 48 = 18, kept
// constant as the window grows.
constexpr double kTopMargin = kWindowFrame.height - kStatusBottom - kStatusMinHeight;

double button_width(const platform::ui::Button& button) {
  // At least kMinButtonWidth, wider when the title needs it; ceil keeps widths whole.
  return std::max(kMinButtonWidth, std::ceil(button.fitting_width()));
}

}  // namespace

UninstallerWindow make_window(const char* program, platform::RunLoop& loop, const Texts& texts) {
  UninstallerWindow made;
  made.window = std::make_unique<platform::ui::Window>(program, kWindowName, kWindowFrame);
  made.window->set_title(texts(kWindowTitle));
  auto root = std::make_unique<platform::ui::View>();

  made.status = &root->add_subview(std::make_unique<platform::ui::TextField>(Rect{}));
  made.status->set_identifier("status");
  made.progress = &root->add_subview(std::make_unique<platform::ui::ProgressIndicator>(Rect{}, loop));
  made.progress->set_identifier("progress");
  made.keep = &root->add_subview(std::make_unique<platform::ui::CheckBox>(Rect{}, texts(kKeepTitle)));
  made.keep->set_identifier("keep");
  made.yesButton = &root->add_subview(std::make_unique<platform::ui::Button>(Rect{}, texts(kUninstallTitle)));
  made.yesButton->set_identifier("yesButton");
  made.noButton = &root->add_subview(std::make_unique<platform::ui::Button>(Rect{}, texts(kCancelTitle)));
  made.noButton->set_identifier("noButton");

  made.window->set_content_view(std::move(root));
  lay_out(made);
  return made;
}

void lay_out(UninstallerWindow& made) {
  const double yes = button_width(*made.yesButton);
  const double no = button_width(*made.noButton);
  const double keep = std::ceil(made.keep->fitting_width());
  // The widest of the default frame, the two buttons with margins and gap, and the check box with
  // margins. Two 110-wide buttons need 20 + 110 + 12 + 110 + 20 = 272, under 460, so the width
  // stays 460.
  const double width = std::max({kWindowFrame.width, kMargin + no + kButtonGap + yes + kMargin,
                                 kMargin + keep + kMargin});
  const double text_width = width - 2 * kMargin;

  // The status line gets its final width before it is measured, since its wrapped height depends
  // on that width.
  made.status->set_frame(Rect{kMargin, kStatusBottom, text_width, kStatusMinHeight});
  const double status_height =
      made.status->is_hidden() ? kStatusMinHeight : std::max(kStatusMinHeight, made.status->fitting_height());
  // A hidden status line keeps the minimal height; with 48 the window is 124 + 48 + 18 = 190 high,
  // the default.
  const double height = kStatusBottom + status_height + kTopMargin;
  // Growing, the window keeps its top edge, as a person sees it grow downwards.
  const Rect old = made.window->frame();
  // y drops by the growth, so old.y + old.height, the top edge, stays put.
  made.window->set_frame(Rect{old.x, old.y + old.height - height, width, height});

  made.status->set_frame(Rect{kMargin, kStatusBottom, text_width, status_height});
  made.progress->set_frame(Rect{kMargin, kProgressBottom, text_width, kProgressHeight});
  made.keep->set_frame(Rect{kMargin, kKeepBottom, text_width, kKeepHeight});
  const double right = width - kMargin;
  // The buttons sit on the bottom margin, right-aligned: uninstall at the right edge and cancel
  // kButtonGap to its left.
  made.yesButton->set_frame(Rect{right - yes, kMargin, yes, kButtonHeight});
  made.noButton->set_frame(Rect{right - yes - kButtonGap - no, kMargin, no, kButtonHeight});
}

}  // namespace kepuninstaller
