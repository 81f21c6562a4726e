/*
 * Builds the three-line block kep-type redraws on the terminal: the document with its caret and
 * marked text, a candidate line and a status line. TypeScreen keeps one flag, drawn_, which says
 * whether a block is on screen. When it is set, draw and keep_lines start with an escape that
 * moves up two lines and clears below, so the new output replaces the old block. keep_lines clears
 * the flag, so the lines it writes stay above the next block. The candidate line comes from the
 * strip, from the window program's page, or from a note that the window shows them, as ScreenState
 * chooses.
 */
#include "type_screen.h"

#include <algorithm>

#include "terminal.h"

namespace kep_type {
namespace {

// Back to the start of the block and clear it.
constexpr std::string_view kOverDrawn = "\r\x1b[2A\x1b[J";

// The escape pair written around the marked text; both halves are empty when no underline was
// asked for.
struct Emphasis {
  std::string_view on;
  std::string_view off;
};

// The marked text as the input method asked: a thick underline is drawn bold and underlined,
// which every terminal shows.
Emphasis emphasis_of(platform::imk::Underline underline) {
  // None leaves the switch and gets the empty pair, as does any value not listed.
  switch (underline) {
    case platform::imk::Underline::Single: return {"\x1b[4m", "\x1b[24m"};
    case platform::imk::Underline::Thick: return {"\x1b[1;4m", "\x1b[22;24m"};
    case platform::imk::Underline::None: break;
  }
  return {"", ""};
}

// Lays out "> ", the committed text before the caret, the marked text split at its caret by "|",
// and the text after the caret. For example, with width 40, marked text of 5 columns and 30
// columns after the caret, after_room is min(30, 10) = 10 and left_room is 40 - 3 - 5 - 10 = 22.
std::string document_line(const TypeDocument& document, int width) {
  const std::string& text = document.text();
  const std::string& marked = document.marked();
  const std::string before = text.substr(0, document.caret());
  const std::string after = text.substr(document.caret());
  // The caret and what was typed last stay in view: the marked text takes at most half the
  // line and what follows the caret keeps up to a quarter; the committed text before the caret
  // has all the rest, so a wide terminal shows as much of it as fits.
  constexpr int kPromptAndCaret = 3;  // "> " and "|"
  const std::string shown_marked = kep_terminal::fit_columns(marked, width / 2);
  const int marked_used = kep_terminal::text_columns(shown_marked);
  const int after_room = std::min(kep_terminal::text_columns(after), width / 4);
  const int left_room = std::max(0, width - kPromptAndCaret - marked_used - after_room);
  const std::string_view shown_before = kep_terminal::last_columns(before, left_room);
  std::string line = "> ";
  line += shown_before;
  if (!marked.empty()) {
    // marked_caret is a byte offset; it is clamped because fit_columns may have cut the marked
    // text shorter than the caret.
    const std::size_t caret = std::min(document.marked_caret(), shown_marked.size());
    const Emphasis emphasis = emphasis_of(document.marked_underline());
    line += emphasis.on;
    line += shown_marked.substr(0, caret);
    line += emphasis.off;
    line += "|";
    line += emphasis.on;
    line += shown_marked.substr(caret);
    line += emphasis.off;
  } else {
    line += "|";
  }
  // The text after the caret gets every column that the shown text before it left unused, so a
  // short prefix lets it pass its quarter.
  line += kep_terminal::fit_columns(
      after, width - kPromptAndCaret - marked_used - kep_terminal::text_columns(shown_before));
  return line;
}

}  // namespace

// Candidates are numbered from 1 in strip order; the page suffix appears only with more than one
// page, and a hidden or empty strip gives "".
std::string candidates_line(const CandidateStrip& strip) {
  if (!strip.visible() || strip.candidates().empty()) return "";
  std::string line;
  int number = 1;
  for (const std::string& candidate : strip.candidates()) {
    if (!line.empty()) line += ' ';
    line += std::to_string(number++) + "." + candidate;
  }
  if (strip.total_pages() > 1) {
    line += " (" + std::to_string(strip.page()) + "/" + std::to_string(strip.total_pages()) + ")";
  }
  return line;
}

std::string modes_line(const InputModes& modes) {
  // Unknown modes give no text, so draw can fall back to its hint line.
  if (!modes.known) return "";
  std::string line = modes.english ? "英" : "中";
  line += modes.full_width_punct ? " | 全角标点" : " | 半角标点";
  if (modes.full_width_roman) line += " | 全角字母";
  line += modes.traditional ? " | 繁体" : " | 简体";
  line += modes.pinyin ? " | 全拼" : " | 双拼";
  return line;
}

std::string keyboard_note(bool caps_lock, const std::optional<std::string>& menu_tag) {
  std::string note = caps_lock ? "Caps Lock" : "";
  // The two-space separator goes in only when "Caps Lock" is already in the note.
  if (menu_tag) note += (note.empty() ? "menu item " : "  menu item ") + *menu_tag + "_";
  return note;
}

std::string TypeScreen::draw(const ScreenState& state, int columns) {
  // Every line is fitted to one column less than the terminal reports.
  const int width = columns - 1;
  // The first draw, and the first after keep_lines, has no block above it to overwrite.
  std::string block(drawn_ ? kOverDrawn : "");
  block += document_line(*state.document, width);
  block += "\r\n";
  if (!state.window_program_serves) {
    block += kep_terminal::fit_columns(candidates_line(*state.strip), width);
  } else if (state.window_page != nullptr) {
    block += kep_terminal::fit_columns(window_page_line(*state.window_page), width);
  } else {
    block += "(the candidate window shows the candidates)";
  }
  block += "\r\n";
  // The window program's modes are used only while it serves and they have been read; otherwise
  // the strip's modes are shown.
  const InputModes& modes = state.window_program_serves && state.window_modes != nullptr
                                ? *state.window_modes
                                : state.strip->modes();
  std::string status = modes_line(modes);
  if (!state.strip->notice().empty()) status += "  " + state.strip->notice();
  const std::string keyboard = keyboard_note(state.caps_lock, state.menu_tag);
  if (!keyboard.empty()) status += (status.empty() ? "" : "  ") + keyboard;
  if (!state.note.empty()) status += (status.empty() ? "" : "  ") + state.note;
  // This hint shows only when modes, notice, keyboard note and note are all empty.
  if (status.empty()) status = "Escape with nothing typed quits.";
  block += kep_terminal::fit_columns(status, width);
  // Set after every draw, so the next draw or keep overwrites this block.
  drawn_ = true;
  return block;
}

std::string TypeScreen::keep(const std::string& line) { return keep_lines({"> " + line}); }

std::string TypeScreen::keep_lines(const std::vector<std::string>& lines) {
  std::string text(drawn_ ? kOverDrawn : "");
  for (const std::string& line : lines) text += line + "\r\n";
  // The kept lines end with "\r\n" and the flag is cleared, so the next draw starts below them
  // instead of moving up over them.
  drawn_ = false;
  return text;
}

}  // namespace kep_type
