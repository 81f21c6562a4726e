/*
 * Shows a shared panel and registers it with the registry's DialogAnswers as the waiter for
 * answers of its kind, holding that waiter id until closing or destruction withdraws it.
 */
#include "platform/ui/shared_panel.h"

#include "platform/ui/window_registry.h"

namespace platform::ui {

SharedPanel::SharedPanel(WindowRegistry& registry, std::string program, std::string name,
                         std::string_view kind, Rect frame)
    : Window(std::move(program), std::move(name), frame, kTitledWindowMask | kClosableWindowMask),
      registry_(registry),
      kind_(kind) {
  set_level(kFloatingWindowLevel);
  set_delegate(this);
}

SharedPanel::~SharedPanel() { stop_waiting(); }

void SharedPanel::open() {
  // Centres only when first shown, so reopening keeps the place the user moved it to.
  if (!is_visible()) center();
  order_front();
  // A second open() while already open keeps the existing waiter, so answers are never taken
  // twice.
  if (waiter_ == 0) {
    waiter_ = registry_.answers().wait(
        kind_, [this](const DialogAnswers::Values& values) { return take_answer(values); });
  }
  set_needs_display();
  display_reporting_errors();
}

void SharedPanel::window_will_close(Window&) {
  stop_waiting();
  panel_did_close();
}

void SharedPanel::stop_waiting() {
  if (waiter_ != 0) registry_.answers().stop_waiting(waiter_);
  // Reset so is_open() reports false and a later open() registers again.
  waiter_ = 0;
}

}  // namespace platform::ui
