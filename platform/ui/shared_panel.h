// What the colour and font panels share: one window per program, kept by its registry; open,
// it takes the answers of its kind from the control port (checked by the panel), and closing
// it (its close button, or close()) stops that. Internal to platform/ui.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/dialog_answers.h"
#include "platform/ui/window.h"

namespace platform::ui {

class SharedPanel : public Window, private WindowDelegate {
 public:
  ~SharedPanel() override;

  // Shows the panel in front and takes answers until it closes.
  void open();
  bool is_open() const { return waiter_ != 0; }

 protected:
  SharedPanel(WindowRegistry& registry, std::string program, std::string name,
              std::string_view kind, Rect frame);

  // An answer of the panel's kind (its form checked already): "" when taken, else why not.
  virtual std::string take_answer(const DialogAnswers::Values& values) = 0;
  // The panel closed.
  virtual void panel_did_close() {}

 private:
  void window_will_close(Window& window) override;
  void stop_waiting();

  WindowRegistry& registry_;
  std::string kind_;
  DialogAnswers::WaiterId waiter_ = 0;
};

}  // namespace platform::ui
