// The user defaults a pane reads and writes.
#pragma once

#include <optional>

#include "platform/ui/user_defaults.h"

namespace panekit {

class PaneDefaults {
 public:
  // The preferences program's own object; where the program offers none (a test that links the
  // pane directly), the host bundle's defaults opened once. Null when neither can be had.
  platform::ui::UserDefaults* get();

 private:
  std::optional<platform::ui::UserDefaults> own_;
};

}  // namespace panekit
