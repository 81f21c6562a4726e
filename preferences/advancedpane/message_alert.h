// The pane's alerts: one message with an OK button, run modally or as a sheet on the
// preferences window. The last one is kept until the next, so the program's control port can
// still describe it.
#pragma once

#include <memory>
#include <string>

#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/window.h"

namespace advpane {

class MessageAlert {
 public:
  // The alert window's name in the program's registry.
  explicit MessageAlert(std::string name) : name_(std::move(name)) {}

  // Title and message are text keys; `detail`, when given, follows the message on lines of its
  // own. Modal: answered at once (OK when nothing is queued).
  void run_modal(platform::ui::Window& parent, platform::RunLoop& loop, const std::string& title,
                 const std::string& message, const std::string& detail = "");
  // As a sheet on `parent`; false when it cannot be shown (parent carries a sheet).
  bool begin_sheet(platform::ui::Window& parent, platform::RunLoop& loop, const std::string& title,
                   const std::string& message);
  platform::ui::Alert* alert() const { return alert_.get(); }
  void reset() { alert_.reset(); }

 private:
  bool make(platform::ui::Window& parent, platform::RunLoop& loop, const std::string& title,
            const std::string& message, const std::string& detail = "");

  std::string name_;
  std::unique_ptr<platform::ui::Alert> alert_;
};

}  // namespace advpane
