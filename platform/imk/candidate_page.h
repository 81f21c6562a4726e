// The candidate page the candidate window program shows, read back from the state file its
// window writes: what a client that cannot see that window repeats (kep-type's line, a desktop
// bus's own candidate list).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One shown label taken apart: its numbering ("1.", "(2)") and the candidate's text.
struct PageCandidate {
  std::string label;
  std::string text;
  friend bool operator==(const PageCandidate&, const PageCandidate&) = default;
};

// <render folder>/windows/IMKKEPCandidateWindow/candidate.state
std::filesystem::path candidate_state_path(const std::filesystem::path& render_folder);

// The page in the state file under `render_folder`; nullopt while no state is written, and for
// a file that does not hold a window state, holds more labels than a page has or a label that
// is not UTF-8.
std::optional<WindowPage> read_window_page(const std::filesystem::path& render_folder);

// `label`, shown as the `number`th of its page, split after the numbering: the leading spaces
// go, then what comes up to the number (leading zeros allowed) and one separator after it
// (".", ":", ")", "]", "、" and spaces) is the label. A label without its number is all text.
PageCandidate split_label(std::string_view label, int number);

// The labels of `page` taken apart, numbered 1, 2, ... in order.
std::vector<PageCandidate> page_candidates(const WindowPage& page);

// "2/3" for a page of several, "" otherwise: what a bus's own candidate list shows beside it.
std::string candidate_page_position(const WindowPage& page);

// The X keysym of the digit that selects the `index`th candidate (from 0) of a shown page, as a
// click on it in a bus's own list types it; nullopt past the page's end.
std::optional<std::uint32_t> candidate_selection_keysym(const WindowPage& page, std::size_t index);

}  // namespace platform::imk
