// The input modes while the candidate window program runs: the server sends them to that
// program, which keeps the latest in its status window's state whether or not the status bar
// shows; kep-type reads them there.
#pragma once

#include <cstdint>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "candidate_strip.h"

namespace kep_type {

struct WindowModes {
  InputModes modes;
  std::uint64_t sequence = 0;  // the state's, which grows with every write
  friend bool operator==(const WindowModes&, const WindowModes&) = default;
};

// The modes in the status window's state under `render_folder`; nullopt while the state holds
// none, or is not a window state.
std::optional<WindowModes> read_window_modes(const std::filesystem::path& render_folder);

}  // namespace kep_type
