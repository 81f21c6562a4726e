/*
 * Reads back the candidate window's state file and formats a server's candidate page for a bus's
 * own list. read_window_page reads the property list at candidate_state_path, takes the top-level
 * flags, then the nested "shows" dictionary. A missing or wrongly typed key keeps its default, but
 * too many labels or a label that is not UTF-8 rejects the whole file. The other functions only
 * format Candidate and CandidatePage values.
 */
#include "platform/imk/candidate_page.h"

#include <system_error>

#include "platform/plist.h"
#include "platform/text.h"

namespace platform::imk {

namespace {

constexpr const char* kWindowFolder = "windows/IMKKEPCandidateWindow";
// 0 for a missing key, a value that is not an integer, or one outside int's range: 3000000000
// gives 0, not a wrapped number.
int integer_or_zero(const plist::Dictionary& dictionary, std::string_view key) {
  const plist::Value* value = dictionary.find(key);
  if (value == nullptr) return 0;
  const std::optional<std::int64_t> number = value->integer_value();
  return number && *number >= INT32_MIN && *number <= INT32_MAX ? static_cast<int>(*number) : 0;
}

}  // namespace

std::filesystem::path candidate_state_path(const std::filesystem::path& render_folder) {
  return render_folder / kWindowFolder / "candidate.state";
}

std::optional<WindowPage> read_window_page(const std::filesystem::path& render_folder) {
  std::error_code error;
  std::optional<plist::Value> state = plist::read_file(candidate_state_path(render_folder), error);
  if (!state || state->as_dictionary() == nullptr) return std::nullopt;
  const plist::Dictionary& dictionary = *state->as_dictionary();
  WindowPage page;
  page.picture = render_folder / kWindowFolder / "candidate.png";
  if (const plist::Value* visible = dictionary.find("visible")) {
    page.visible = visible->bool_value().value_or(false);
  }
  if (const plist::Value* on_screen = dictionary.find("onScreen")) {
    page.on_screen = on_screen->bool_value().value_or(false);
  }
  if (const plist::Value* sequence = dictionary.find("sequence")) {
    page.sequence = static_cast<std::uint64_t>(sequence->integer_value().value_or(0));
  }
  const plist::Value* shows = dictionary.find("shows");
  // Without a "shows" dictionary the page has no labels and page and total stay 0, yet it is still
  // returned.
  if (shows == nullptr || shows->as_dictionary() == nullptr) return page;
  const plist::Dictionary& shown = *shows->as_dictionary();
  if (const plist::Value* labels = shown.find("labels");
      labels != nullptr && labels->as_array() != nullptr) {
    // Counted before any label is copied: a list of 10 rejects the file even when every label is
    // valid.
    if (labels->as_array()->size() > kMaxPageCandidates) return std::nullopt;
    for (const plist::Value& label : *labels->as_array()) {
      const std::string* text = label.as_string();
      if (text == nullptr || !text::is_valid_utf8(*text)) return std::nullopt;
      page.labels.push_back(*text);
    }
  }
  page.page = integer_or_zero(shown, "page");
  page.total = integer_or_zero(shown, "total");
  return page;
}

std::string candidate_list_text(const Candidate& candidate) {
  return candidate.comment.empty() ? candidate.text : candidate.text + " " + candidate.comment;
}

std::string candidate_page_position(const CandidatePage& page) {
  // Page 2 of total 3 gives "2/3"; a total of 1, or 0 from a missing key, gives "".
  if (page.total <= 1) return "";
  return std::to_string(page.page) + "/" + std::to_string(page.total);
}

std::optional<std::uint32_t> candidate_selection_keysym(const CandidatePage& page,
                                                        std::size_t index) {
  if (index >= page.candidates.size()) return std::nullopt;
  const std::string& label = page.candidates[index].label;
  // Printable ASCII keysyms are their characters' codes.
  if (label.size() != 1 || label[0] <= 0x20 || label[0] >= 0x7f) return std::nullopt;
  // Cast through unsigned char first, so '1' gives 0x31.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(label[0]));
}

}  // namespace platform::imk
