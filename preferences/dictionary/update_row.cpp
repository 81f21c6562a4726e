/*
 * Builds one update row's view and runs its dictionary's download on the update worker. The
 * constructor lays out the title, status line, progress bar and stop button, then hands the bar
 * and status line to a ControlsReporter. In download, the reporter's stop flag becomes the
 * transfer's abort flag. When run_update_row returns, its outcome is applied to the controls
 * through the main thread, while stop and stop_quietly set the reporter's flag. A failure with a
 * reason may grow the row and tell the table through the height callback.
 */
#include "preferences/dictionary/update_row.h"

#include <algorithm>
#include <string>

#include "preferences/dictionary/pane_bundle.h"

namespace dictpane {

using celldict::update::RowOutcome;
using platform::ui::Rect;

namespace {
// The row's parts, bottom up: the status line, the bar above it, the title on top.
constexpr double kMargin = 8;
// Also the gap kept above the title: 4 + 28 + 18 + 4 = 54, the row's normal height.
constexpr double kStatusY = 4;
constexpr double kStatusHeight = 16;
constexpr double kTitleHeight = 18;
// From the status line's bottom to the title's: the status line, the bar and the gaps.
constexpr double kStatusAndBarHeight = 28;
// Room at the right for the stop button while it shows.
constexpr double kStopRoom = 110;
}  // namespace

UpdateViewController::UpdateViewController(std::shared_ptr<panekit::MainThread> main,
                                           celldict::update::UpdateRow row, int index,
                                           double width)
    : main_(std::move(main)), row_(std::move(row)) {
  // build_view runs first, because the reporter is given the bar and status line pointers, which
  // are null until then.
  build_view(index, width);
  reporter_ = std::make_unique<ControlsReporter>(main_, progress_, runStatus_, true);
}

void UpdateViewController::build_view(int index, double width) {
  const std::string number = std::to_string(index);
  // owned_view_ holds the view only until take_view, and view_ keeps pointing at it after it is
  // handed over.
  owned_view_ = std::make_unique<platform::ui::View>(Rect{0, 0, width, kRowHeight});
  owned_view_->set_identifier("updateRow" + number);
  view_ = owned_view_.get();
  // The title sits on top: y = 4 + 28 = 32, so with its height of 18 it ends 4 below the row's 54.
  auto name = std::make_unique<platform::ui::TextField>(
      Rect{kMargin, kStatusY + kStatusAndBarHeight, width - kStopRoom, kTitleHeight});
  name->set_identifier("rowTitle" + number);
  name_ = &view_->add_subview(std::move(name));
  auto status = std::make_unique<platform::ui::TextField>(
      Rect{kMargin, kStatusY, width - kStopRoom, kStatusHeight});
  status->set_identifier("rowStatus" + number);
  status->set_font(platform::ui::system_font(platform::ui::kSmallSystemFontSize));
  runStatus_ = &view_->add_subview(std::move(status));
  auto bar = std::make_unique<platform::ui::ProgressIndicator>(
      Rect{kMargin, kStatusY + kStatusHeight, width - kStopRoom, 10}, main_->loop());
  bar->set_identifier("rowProgress" + number);
  progress_ = &view_->add_subview(std::move(bar));
  // The button spans width - 92 to width - 12, inside kStopRoom, which is why the three texts end
  // at width - 110.
  auto stop = std::make_unique<platform::ui::Button>(Rect{width - 92, 14, 80, 26}, "Stop");
  stop->set_identifier("rowStop" + number);
  stop->set_action([this](platform::ui::Button&) { this->stop(); });
  stopButton_ = &view_->add_subview(std::move(stop));

  // Waiting for its turn.
  progress_->set_indeterminate(true);
  progress_->start_animation();
  runStatus_->set_text(pane_string("DARUZ_DICT_WAITING_DOWNLOAD"));
}

void UpdateViewController::setTitle(const std::string& title) {
  // An empty title is ignored, so title_ and the field keep what they had.
  if (title.empty()) return;
  title_ = title;
  name_->set_text(title);
}

RowOutcome UpdateViewController::download(const std::filesystem::path& dictionaries,
                                          celldict::update::TransferLimits limits) {
  // The row's own stop flag replaces the caller's abort flag in this copy, so stop() on this row
  // ends the transfer at its next check.
  limits.abort = reporter_->stop_flag();
  // Runs on the calling worker, and progress reaches the controls through the reporter.
  const celldict::update::RowResult result =
      celldict::update::run_update_row(row_, dictionaries, *reporter_, limits);
  // Controls are touched only on the loop's thread, so result is captured by value for it.
  main_->run([this, result] {
    outcome_ = result.outcome;
    switch (result.outcome) {
      // Staged: the bar is left as the reporter last set it, and only the stop button goes.
      case RowOutcome::Staged:
        stopButton_->set_hidden(true);
        break;
      case RowOutcome::Stopped:
        ControlsReporter::apply(*progress_, celldict::kProgressHide, 0, true);
        break;
      default:
        // Any other outcome ends the row with the bar and stop button hidden, and only
        // ImportFailed adds a reason, which may grow the row.
        progress_->stop_animation();
        progress_->set_hidden(true);
        stopButton_->set_hidden(true);
        // The status line still shows how far the rebuild got.
        if (result.outcome == RowOutcome::ImportFailed) {
          show_failure(format_with(pane_string("DARUZ_DICT_UPDATE_FAILED"), result.why));
        }
        break;
    }
    redisplay_window_of(view_);
  });
  // Returned on the worker so its loop can go on, while outcome_ is set on the loop's thread
  // instead.
  return result.outcome;
}

void UpdateViewController::show_failure(const std::string& text) {
  // The status line first gets the full width less both margins (width - 16), so fitting_height
  // measures the text at the width it will show.
  const double width = view_->frame().width;
  runStatus_->set_text(text);
  runStatus_->set_frame(Rect{kMargin, kStatusY, width - 2 * kMargin, kStatusHeight});
  // At least the bar's room, so a text of two lines needs no more.
  const double status_height = std::max(kStatusAndBarHeight - 2, runStatus_->fitting_height());
  runStatus_->set_frame(Rect{kMargin, kStatusY, width - 2 * kMargin, status_height});
  // With one line the height is 26, so the title sits at 4 + 26 + 2 = 32 and the height is max(54,
  // 32 + 18 + 4) = 54, as before. A fitting height of 40 puts the title at 46 and grows the row to
  // 68.
  const double title_y = kStatusY + status_height + 2;
  name_->set_frame(Rect{kMargin, title_y, width - kStopRoom, kTitleHeight});
  const double height = std::max(kRowHeight, title_y + kTitleHeight + kStatusY);
  // When the height is unchanged, there is no frame change and no callback, so the table is not
  // asked to measure again.
  if (height == height_) return;
  height_ = height;
  view_->set_frame(Rect{view_->frame().x, view_->frame().y, width, height_});
  if (heightChanged_) heightChanged_();
}

void UpdateViewController::stop() {
  stop_quietly();
  // Set after stop_quietly, so the text shows even when the row had finished and stop_quietly
  // returned early.
  runStatus_->set_text(pane_string("DARUZ_DICT_DOWNLOAD_ABORT"));
  redisplay_window_of(view_);
}

void UpdateViewController::stop_quietly() {
  // The flag is set even for a finished row, and only its controls are left alone then.
  reporter_->stop();
  // A finished row keeps showing how it ended.
  if (outcome_) return;
  // An unfinished row's bar loses its value and its stop button goes, so the stop cannot be
  // pressed again.
  ControlsReporter::apply(*progress_, celldict::kProgressIndeterminate, 0, true);
  stopButton_->set_hidden(true);
  redisplay_window_of(view_);
}

}  // namespace dictpane
