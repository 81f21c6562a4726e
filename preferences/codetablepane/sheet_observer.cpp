/*
 * Relays a table build's reports to the sheet's progress bar and status field. Every call that
 * touches a control posts a closure through main_->run, so controls change only inside those
 * closures. stop_ and progress_messages_ are atomics shared by the caller's thread and the loop's
 * thread. left_out_ is written only inside a posted closure.
 */
#include "preferences/codetablepane/sheet_observer.h"

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/progress_indicator.h"
#include "preferences/codetablepane/pane_log.h"
#include "preferences/panekit/pane_bundle.h"
#include "preferences/panekit/redisplay.h"

namespace codetablepane {

using platform::ui::ProgressIndicator;

SheetObserver::SheetObserver(std::shared_ptr<panekit::MainThread> main, ProgressIndicator* bar,
                             platform::ui::TextField* status, std::function<void()> status_shown)
    : main_(std::move(main)), bar_(bar), status_(status), status_shown_(std::move(status_shown)) {}

void SheetObserver::show_text(std::string text) {
  // Moves the text into the closure, which also captures this, so the observer must still be alive
  // when the closure runs.
  main_->run([this, text = std::move(text)] { set_status_text(text); });
}

void SheetObserver::set_status_text(const std::string& text) {
  status_->set_text(text);
  panekit::redisplay_window_of(status_);
  if (status_shown_) status_shown_();
}

void SheetObserver::progress(void (*apply)(ProgressIndicator&, long long), long long value) {
  // Counted before posting, so the count includes messages not yet applied.
  progress_messages_.fetch_add(1);
  main_->run([bar = bar_, apply, value] {
    apply(*bar, value);
    panekit::redisplay_window_of(bar);
  });
}

void SheetObserver::status(std::string_view key) {
  // A build asked to stop says so in the status field until it has.
  if (stop_.load()) return;
  show_text(panekit::pane_string(key));
}

void SheetObserver::report(std::string_view text) {
  main_->run([this, text = std::string(text)] {
    // Unlike status, a report is shown even after a stop has been asked for, and it is kept as
    // left_out_.
    left_out_ = text;
    set_status_text(text);
  });
}

// The bar starts again from 0 with the build's whole range.
void SheetObserver::set_progress_max(long long max) {
  progress([](ProgressIndicator& bar, long long value) {
    bar.set_indeterminate(false);
    bar.set_min_value(0);
    bar.set_max_value(static_cast<double>(value));
    bar.set_double_value(0);
    bar.start_animation();
  }, max);
}

void SheetObserver::increment_progress(long long by) {
  progress([](ProgressIndicator& bar, long long value) { bar.increment_by(static_cast<double>(value)); }, by);
}

void SheetObserver::set_progress(long long value) {
  progress([](ProgressIndicator& bar, long long to) { bar.set_double_value(static_cast<double>(to)); }, value);
}

void SheetObserver::stop() {
  // Only the bar's animation stops; the status text stays as last set.
  main_->run([bar = bar_] {
    bar->stop_animation();
    panekit::redisplay_window_of(bar);
  });
}

// Logged on the calling thread, without posting.
void SheetObserver::log(std::string_view line) { pane_log(std::string(line)); }

}  // namespace codetablepane
