// Reading a window's state for text a person cannot read whole: the views that say "clipped"
// (or, when asked, "truncated"), hidden ones and what they hold left out. What tests of every
// program with windows assert is empty.
#pragma once

#include <string>
#include <vector>

#include "platform/plist.h"
#include "platform/ui/window.h"

namespace platform::ui {

struct CutView {
  // The view's place in the tree: identifiers (or kinds, for unnamed views) from the root,
  // joined by '/'; the toolbar's start at "toolbar".
  std::string path;
  // What it shows: its text, title or label.
  std::string text;
  bool truncated = false;
};

// `state` is a window's state (Window::state, or a state file read back).
std::vector<CutView> clipped_views(const plist::Value& state, bool include_truncated = false);

// One line per view, for a test's failure message.
std::string describe(const std::vector<CutView>& views);

// How many shown views of `state` say whether their text fits: a sweep that checked none proved
// nothing.
int views_checked_for_fit(const plist::Value& state);

// The state the window's last display wrote, read back; a null value when there is none.
plist::Value written_state(const Window& window);

}  // namespace platform::ui
