// The candidate page the candidate window program shows, read back from the state file its
// window writes (kep-type repeats it on the terminal), and what a desktop bus's own candidate
// list makes of the page the server sends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imk/input_method.h"

namespace platform::imk {

// The window numbers at most this many candidates a page, 1 to 9: each has its digit key.
inline constexpr std::size_t kMaxPageCandidates = 9;

struct WindowPage {
  bool visible = false;
  // As the window shows them, numbering and spacing included ("1.你好", " 2.你").
  std::vector<std::string> labels;
  int page = 0;
  int total = 0;
  std::uint64_t sequence = 0;
  std::filesystem::path picture;  // where the window's picture is written
  // A display shows the window itself: a client need not repeat its page.
  bool on_screen = false;
};

// <render folder>/windows/IMKKEPCandidateWindow/candidate.state
std::filesystem::path candidate_state_path(const std::filesystem::path& render_folder);

// The page in the state file under `render_folder`; nullopt while no state is written, and for
// a file that does not hold a window state, holds more labels than a page has or a label that
// is not UTF-8.
std::optional<WindowPage> read_window_page(const std::filesystem::path& render_folder);

// A candidate as a bus's own list shows it: its text, then its comment after a space.
std::string candidate_list_text(const Candidate& candidate);

// "2/3" for a page of several, "" otherwise: what a bus's own candidate list shows beside it.
std::string candidate_page_position(const CandidatePage& page);

// The X keysym of the key that selects the `index`th candidate (from 0) of a shown page, its
// label's one character, as a click on it in a bus's own list types it; nullopt past the page's
// end or for a label of another kind.
std::optional<std::uint32_t> candidate_selection_keysym(const CandidatePage& page,
                                                        std::size_t index);

}  // namespace platform::imk
