/*
 * Builds both windows in code and lays them out by measuring their contents. make_update_window
 * and make_download_window create views inside a content view the window owns, keep raw pointers
 * to them and call lay_out. show_release and show_status set a text and lay the window out again.
 * The progress helpers drive the bar and then rewrite the status line. Coordinates grow upward, so
 * each "bottom" is measured from the window's lower edge.
 */
#include "updater/updater_windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/screens.h"
#include "platform/ui/view.h"
#include "updater/updater_settings.h"

namespace kepupdater {

using platform::ui::Rect;
using platform::ui::Size;

namespace {

constexpr double kMargin = 20;
constexpr double kButtonGap = 12;
constexpr double kMinButtonWidth = 110;
constexpr double kButtonHeight = 30;

// The update window at its smallest; the release note keeps at least a dozen lines.
constexpr Size kUpdateMinSize{520, 360};
constexpr double kVersionLineMinHeight = 40;
constexpr double kNoteMinHeight = 220;
constexpr double kNoteGap = 10;

// The download window at its smallest: one status line over the bar, the button below.
constexpr Size kDownloadMinSize{420, 130};
constexpr double kDownloadStatusMinHeight = 22;
constexpr double kDownloadStatusBottom = 94;
constexpr double kDownloadTopMargin = 14;
constexpr double kProgressBottom = 68;
constexpr double kProgressHeight = 14;
// The button row sits at 14, below the usual margin.
constexpr double kDownloadButtonBottom = kMargin - 6;

platform::ui::Button& add_button(platform::ui::View& root, const char* identifier, std::string title) {
  auto& button = root.add_subview(std::make_unique<platform::ui::Button>(Rect{}, std::move(title)));
  // The identifier is how tests and other code find this button.
  button.set_identifier(identifier);
  return button;
}

double button_width(const platform::ui::Button& button) {
  // Widths are rounded up to whole points, with 110 as the minimum. A fitting width of 87.3 gives
  // 110, and 131.2 gives 132.
  return std::max(kMinButtonWidth, std::ceil(button.fitting_width()));
}

// The height a label needs to show its text whole at `width`, and never less than `least`.
double label_height(platform::ui::TextField& label, double width, double least) {
  // The width is set before fitting_height is asked, so the text is measured at the width it will
  // be shown at.
  Rect frame = label.frame();
  frame.width = width;
  label.set_frame(frame);
  return std::max(least, label.fitting_height());
}

// A window that grows keeps its top edge, as a person sees it grow downwards.
void resize_keeping_top(platform::ui::Window& window, Size size) {
  const Rect old = window.frame();
  // For example, with old y 100 and height 360, a new height of 400 gives y 60, and the top stays
  // at 460.
  window.set_frame(Rect{old.x, old.y + old.height - size.height, size.width, size.height});
}

}  // namespace

UpdateWindow make_update_window(const TextOf& text) {
  UpdateWindow made;
  // The window starts at its minimum size at the origin; lay_out then grows it if needed.
  made.window = std::make_unique<platform::ui::Window>(
      kProgramName, kUpdateWindowName, Rect{0, 0, kUpdateMinSize.width, kUpdateMinSize.height},
      platform::ui::kTitledWindowMask | platform::ui::kClosableWindowMask);
  made.window->set_title(text("UPDATE_TITLE"));
  auto root = std::make_unique<platform::ui::View>();
  made.status = &root->add_subview(std::make_unique<platform::ui::TextField>(Rect{}));
  made.status->set_identifier("status");
  made.note = &root->add_subview(std::make_unique<platform::ui::TextView>(Rect{}));
  made.note->set_identifier("note");
  made.note->set_editable(false);
  made.updateButton = &add_button(*root, "updateButton", text("BUTTON_UPDATE"));
  made.laterButton = &add_button(*root, "laterButton", text("BUTTON_LATER"));
  made.ingoreButton = &add_button(*root, "ingoreButton", text("BUTTON_IGNORE"));
  made.window->set_content_view(std::move(root));
  lay_out(made);
  return made;
}

void lay_out(UpdateWindow& made) {
  const double ignore = button_width(*made.ingoreButton);
  const double later = button_width(*made.laterButton);
  const double update = button_width(*made.updateButton);
  // The ignore button stands apart at the left; later and update go together at the right.
  const double width =
      std::max(kUpdateMinSize.width, kMargin + ignore + 2 * kButtonGap + later + kButtonGap + update + kMargin);
  const double text_width = width - 2 * kMargin;
  const double status_height = label_height(*made.status, text_width, kVersionLineMinHeight);
  // The note begins above the button row: 20+30+20 = 70.
  const double note_bottom = kMargin + kButtonHeight + kMargin;
  // A 40-point status line gives 70+220+10+40+20 = 360, which is the minimum. A 60-point status
  // line would give 380.
  const double height =
      std::max(kUpdateMinSize.height, note_bottom + kNoteMinHeight + kNoteGap + status_height + kMargin);
  resize_keeping_top(*made.window, {width, height});

  // The status line is pinned to the top: 360-20-40 = 300. The note fills the space from 70 up to
  // 290.
  const double status_bottom = height - kMargin - status_height;
  made.status->set_frame(Rect{kMargin, status_bottom, text_width, status_height});
  made.note->set_frame(Rect{kMargin, note_bottom, text_width, status_bottom - kNoteGap - note_bottom});
  const double right = width - kMargin;
  // Update sits flush right, later sits 12 points to its left, and ignore sits alone at the left
  // margin.
  made.updateButton->set_frame(Rect{right - update, kMargin, update, kButtonHeight});
  made.laterButton->set_frame(Rect{right - update - kButtonGap - later, kMargin, later, kButtonHeight});
  made.ingoreButton->set_frame(Rect{kMargin, kMargin, ignore, kButtonHeight});
}

void show_release(UpdateWindow& made, std::string status, std::string note) {
  made.status->set_text(std::move(status));
  made.note->set_text(std::move(note));
  lay_out(made);
}

DownloadWindow make_download_window(platform::RunLoop& loop, const TextOf& text) {
  DownloadWindow made;
  made.window = std::make_unique<platform::ui::Window>(
      kProgramName, kDownloadWindowName, Rect{0, 0, kDownloadMinSize.width, kDownloadMinSize.height},
      platform::ui::kTitledWindowMask | platform::ui::kClosableWindowMask);
  made.window->set_title(text("DOWNLOAD_TITLE"));
  auto root = std::make_unique<platform::ui::View>();
  made.downloadStatus = &root->add_subview(std::make_unique<platform::ui::TextField>(Rect{}));
  made.downloadStatus->set_identifier("downloadStatus");
  made.downloadProgress = &root->add_subview(std::make_unique<platform::ui::ProgressIndicator>(Rect{}, loop));
  made.downloadProgress->set_identifier("downloadProgress");
  made.stopDownloadButton = &add_button(*root, "stopDownloadButton", text("BUTTON_STOP"));
  made.installButton = &add_button(*root, "installButton", text("BUTTON_INSTALL"));
  made.installButton->set_hidden(true);
  made.window->set_content_view(std::move(root));
  lay_out(made);
  return made;
}

void lay_out(DownloadWindow& made) {
  // Stop and install take turns in one place, as wide as the wider title.
  const double button = std::max(button_width(*made.stopDownloadButton), button_width(*made.installButton));
  const double width = std::max(kDownloadMinSize.width, kMargin + button + kMargin);
  const double text_width = width - 2 * kMargin;
  const double status_height = label_height(*made.downloadStatus, text_width, kDownloadStatusMinHeight);
  // The status line's bottom is fixed at 94, so 94+22+14 = 130, the minimum. A taller status line
  // grows the window while the bar (68) and the button (14) keep their places.
  const double height = std::max(kDownloadMinSize.height, kDownloadStatusBottom + status_height + kDownloadTopMargin);
  resize_keeping_top(*made.window, {width, height});

  made.downloadStatus->set_frame(Rect{kMargin, kDownloadStatusBottom, text_width, status_height});
  made.downloadProgress->set_frame(Rect{kMargin, kProgressBottom, text_width, kProgressHeight});
  const Rect place{width - kMargin - button, kDownloadButtonBottom, button, kButtonHeight};
  made.stopDownloadButton->set_frame(place);
  // Both buttons share one frame; the controller keeps one of them hidden.
  made.installButton->set_frame(place);
}

void show_status(DownloadWindow& made, std::string text) {
  made.downloadStatus->set_text(std::move(text));
  lay_out(made);
}

void begin_progress(DownloadWindow& made) {
  platform::ui::ProgressIndicator& bar = *made.downloadProgress;
  bar.set_indeterminate(true);
  // Setting the maximum to 0 marks the length as unknown, and show_progress keys on that.
  bar.set_max_value(0);
  bar.set_double_value(0);
  bar.start_animation();
}

void show_progress(DownloadWindow& made, std::uint64_t received, std::optional<std::uint64_t> total) {
  platform::ui::ProgressIndicator& bar = *made.downloadProgress;
  // The range is set once, from the first positive total, while the maximum is still 0. A total of
  // 0 counts as unknown.
  if (total && *total > 0 && bar.max_value() <= 0) {
    bar.set_max_value(static_cast<double>(*total));
    bar.set_indeterminate(false);
  }
  bar.set_double_value(static_cast<double>(received));
  const double kilobytes = static_cast<double>(received) / 1024;
  char status[96];
  if (bar.max_value() > 0) {
    // For example, 2048 bytes of 10240 read "2KB/10KB"; %.0f rounds.
    std::snprintf(status, sizeof status, "%.0fKB/%.0fKB", kilobytes, bar.max_value() / 1024);
  } else {
    std::snprintf(status, sizeof status, "%.0fKB", kilobytes);
  }
  show_status(made, status);
}

void end_progress(DownloadWindow& made) {
  platform::ui::ProgressIndicator& bar = *made.downloadProgress;
  bar.stop_animation();
  bar.set_indeterminate(false);
  // Without a told length the bar had no range: what arrived is the whole.
  if (bar.max_value() <= 0) bar.set_max_value(std::max(1.0, bar.double_value()));
  bar.set_double_value(bar.max_value());
}

void fail_progress(DownloadWindow& made) {
  platform::ui::ProgressIndicator& bar = *made.downloadProgress;
  bar.stop_animation();
  bar.set_indeterminate(false);
  // The bar is set to its minimum value, which leaves it empty.
  bar.set_double_value(bar.min_value());
}

void place_window(platform::ui::Window& window) {
  const Rect visible = platform::ui::main_screen().visible_frame;
  const Rect frame = window.frame();
  // For example, a 1440x900 visible frame at the origin and a 420x130 window give x 510 and y
  // 385+100 = 485. Since y grows upward, this places the window above the centre.
  window.set_frame_origin({visible.x + (visible.width - frame.width) / 2,
                           visible.y + (visible.height - frame.height) / 2 + 100});
}

}  // namespace kepupdater
