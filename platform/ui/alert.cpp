/*
 * Keeps an alert's texts, buttons and answer, and rewrites its state summary after every change.
 * start refuses an alert without buttons or a second run, resets the previous answer, builds the
 * views and hands the run to DialogRun with a callback that checks an answer. key_down, an
 * accepted answer and run_modal's fallback all finish through end, which records the key and how
 * it was given, then passes the return code to DialogRun::finish.
 */
#include "platform/ui/alert.h"

namespace platform::ui {

Alert::Alert(WindowRegistry& registry, RunLoop& loop, std::string program, std::string name)
    : Window(std::move(program), std::move(name), Rect{0, 0, kWidth, 120}),
      run_(*this, registry, loop, kAlertAnswer) {
  set_level(kModalPanelWindowLevel);
  registry.add(*this);
  // The summary is written at construction, so the state exists before any setter runs.
  show_summary();
}

Alert::~Alert() = default;

void Alert::set_message_text(std::string text) {
  message_ = std::move(text);
  show_summary();
}

void Alert::set_informative_text(std::string text) {
  informative_ = std::move(text);
  show_summary();
}

int Alert::add_button(std::string key, std::string title) {
  // return_code at 0 or above means the key already has a button. Return codes count from 1000, so
  // a third button gets 1002.
  if (running_ || key.empty() || return_code(key) >= 0) return -1;
  // The first button added becomes the default.
  if (buttons_.empty()) default_key_ = key;
  buttons_.push_back(AlertButton{std::move(key), std::move(title)});
  show_summary();
  return kAlertFirstButtonReturn + static_cast<int>(buttons_.size()) - 1;
}

bool Alert::set_default_button(std::string_view key) {
  if (return_code(key) < 0) return false;
  default_key_ = std::string(key);
  show_summary();
  return true;
}

int Alert::return_code(std::string_view key) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].key == key) return kAlertFirstButtonReturn + static_cast<int>(i);
  }
  return -1;
}

std::string Alert::described_message() const {
  return "alert \"" + (message_.empty() ? name() : message_) + "\"";
}

int Alert::run_modal() {
  if (!start(nullptr, nullptr, !DialogRun::modal_runs_wait())) return -1;
  run_.wait_for_user();
  // If the wait returns with the alert still running, nothing answered it, so the default button
  // ends it.
  if (running_) end(default_key_, "by default");
  // run_modal returns the return code of the answering key, for example 1001 when the second
  // button answered.
  return return_code(answer_);
}

bool Alert::begin(EndHandler on_end) { return start(std::move(on_end), nullptr, false); }

bool Alert::begin_sheet(Window& parent, EndHandler on_end) {
  return start(std::move(on_end), &parent, false);
}

bool Alert::start(EndHandler on_end, Window* parent, bool modal) {
  if (buttons_.empty() || running_) return false;
  if (parent != nullptr && !can_begin_sheet(*parent)) return false;
  running_ = true;
  // Cleared so that answer() and the summary do not show a previous run's result.
  answer_.clear();
  answered_by_.clear();
  parent_ = parent ? parent->name() : std::string();
  build_views();
  show_summary();
  run_.start(parent, std::move(on_end), modal, described_message(),
             [this](const DialogAnswers::Values& values, std::string_view how) {
               std::string refused = check_answer(values);
               // Only an accepted answer ends the alert; a refusal is handed back to DialogRun and
               // the alert keeps running.
               if (refused.empty()) end(values.front(), how);
               return refused;
             });
  return true;
}

std::string Alert::check_answer(const DialogAnswers::Values& values) const {
  // The answer must be exactly one value, a button key.
  if (values.size() != 1) return "an alert is answered by one button key";
  if (return_code(values.front()) < 0) return "the alert has no button \"" + values.front() + "\"";
  return {};
}

bool Alert::key_down(std::string_view characters) {
  // Other keys, or any key while not running, return false and leave the key unhandled.
  if (!running_ || (characters != "\r" && characters != " ")) return false;
  end(default_key_, "by the keyboard");
  return true;
}

void Alert::end(const std::string& key, std::string_view how) {
  // running_ is cleared first, so the check in run_modal sees that the alert has ended.
  running_ = false;
  answer_ = key;
  answered_by_ = std::string(how);
  show_summary();
  run_.finish(return_code(key), described_message(), key, how);
}

void Alert::show_summary() {
  plist::Dictionary shows;
  shows.set("message", message_);
  shows.set("informative", informative_);
  plist::Array buttons;
  for (const AlertButton& each : buttons_) {
    plist::Dictionary button;
    button.set("key", each.key);
    button.set("title", each.title);
    // Each button's return code is recomputed from its position, for example 1000 for the first.
    button.set("returnCode", return_code(each.key));
    button.set("default", each.key == default_key_);
    buttons.push_back(std::move(button));
  }
  shows.set("buttons", std::move(buttons));
  shows.set("default", default_key_);
  // parent_ is set by start and not cleared by end, so a finished sheet's state still names its
  // parent.
  shows.set("sheet", !parent_.empty());
  if (!parent_.empty()) shows.set("parent", parent_);
  shows.set("running", running_);
  shows.set("answer", answer_);
  shows.set("answeredBy", answered_by_);
  set_shows(std::move(shows));
}

}  // namespace platform::ui
