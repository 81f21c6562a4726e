/*
 * Routes dropped paths to a view. It hit-tests the window point, then walks outward through
 * superviews to the first FileDropTarget that accepts drops now.
 */
#include "platform/ui/file_drop.h"

#include <cstdio>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {

std::string drop_files(Window& window, Point location, const FileDropTarget::Paths& paths) {
  View* content = window.content_view();
  View* view = content ? content->hit_test(location) : nullptr;
  for (; view != nullptr; view = view->superview()) {
    auto* target = dynamic_cast<FileDropTarget*>(view);
    // A view that is no target, or refuses now, passes the drop to its superview.
    if (target == nullptr || !target->accepts_file_drop()) continue;
    return target->perform_file_drop(paths, view->convert_from_window(location));
  }
  char at[64];
  std::snprintf(at, sizeof at, "%g,%g", location.x, location.y);
  return std::string("no view at ") + at + " of \"" + window.name() + "\" takes dropped files";
}

}  // namespace platform::ui
