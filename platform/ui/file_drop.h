// Files dropped on a window (the control port's "drop WINDOW X Y PATH..."): a view takes them
// by being a FileDropTarget as well. The drop goes to the deepest view under the point that is
// one and accepts drops now; the views around it are asked in turn, inside out.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace platform::ui {

class Window;

class FileDropTarget {
 public:
  using Paths = std::vector<std::string>;

  // Whether the view takes drops now (a disabled control may not).
  virtual bool accepts_file_drop() const { return true; }
  // The drop of `paths` at `location` (the view's points): "" when taken, else why not. What
  // is refused is told to whoever dropped.
  virtual std::string perform_file_drop(const Paths& paths, Point location) = 0;

 protected:
  ~FileDropTarget() = default;
};

// Delivers a drop at window point `location`; "" when a view took it, else why not (no such
// view, or the view's refusal).
std::string drop_files(Window& window, Point location, const FileDropTarget::Paths& paths);

}  // namespace platform::ui
