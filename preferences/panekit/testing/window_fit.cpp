/*
 * Displays a window, reads back the state file that display wrote, and checks the views in it for
 * texts cut short.
 */
#include "preferences/panekit/testing/window_fit.h"

#include <gtest/gtest.h>

#include <system_error>

#include "platform/ui/clipped_views.h"

namespace panekit_test {

platform::plist::Value displayed_state(platform::ui::Window& window) {
  std::error_code error;
  // Each failure adds a non-fatal failure and returns an empty value, which expect_texts_whole
  // then rejects at its dictionary assertion.
  if (!window.display(error)) {
    ADD_FAILURE() << window.name() << " was not displayed: " << error.message();
    return {};
  }
  const auto path = window.state_path(error);
  if (!path) {
    ADD_FAILURE() << window.name() << " has no state file: " << error.message();
    return {};
  }
  auto state = platform::plist::read_file(*path, error);
  if (!state) {
    ADD_FAILURE() << path->string() << " cannot be read: " << error.message();
    return {};
  }
  return *state;
}

void expect_texts_whole(platform::ui::Window& window, const std::string& what, bool whole_texts) {
  const platform::plist::Value state = displayed_state(window);
  ASSERT_NE(state.as_dictionary(), nullptr) << what;
  // A state in which no view was checked fails too, so an empty state cannot pass unnoticed.
  EXPECT_GT(platform::ui::views_checked_for_fit(state), 0) << what << ": no view was checked";
  const auto cut = platform::ui::clipped_views(state, whole_texts);
  EXPECT_TRUE(cut.empty()) << what << ", window " << window.name() << ":\n"
                           << platform::ui::describe(cut);
}

}  // namespace panekit_test
