/*
 * Reads the input modes that the candidate window program keeps in its status window's state file,
 * status.state, in the same folder as the candidate window's state. It returns nullopt when the
 * file cannot be read, or when the top level, "shows" or "STATUS" is not a dictionary.
 */
#include "window_modes.h"

#include <system_error>

#include "platform/imk/candidate_page.h"

namespace kep_type {

std::optional<WindowModes> read_window_modes(const std::filesystem::path& render_folder) {
  // The status window is written beside the candidate window, by the same program.
  const std::filesystem::path state_path =
      platform::imk::candidate_state_path(render_folder).parent_path() / "status.state";
  std::error_code error;
  std::optional<platform::plist::Value> state = platform::plist::read_file(state_path, error);
  if (!state || state->as_dictionary() == nullptr) return std::nullopt;
  const platform::plist::Dictionary& window = *state->as_dictionary();
  const platform::plist::Value* shows = window.find("shows");
  if (shows == nullptr || shows->as_dictionary() == nullptr) return std::nullopt;
  const platform::plist::Value* status = shows->as_dictionary()->find("STATUS");
  if (status == nullptr || status->as_dictionary() == nullptr) return std::nullopt;
  WindowModes modes;
  apply_status_flags(*status->as_dictionary(), modes.modes);
  if (const platform::plist::Value* sequence = window.find("sequence")) {
    // A missing sequence leaves 0, and a non-integer sequence also reads as 0.
    modes.sequence = static_cast<std::uint64_t>(sequence->integer_value().value_or(0));
  }
  return modes;
}

}  // namespace kep_type
