#include "platform/imk/candidate_page.h"

#include <system_error>

#include "platform/plist.h"
#include "platform/text.h"

namespace platform::imk {

namespace {

constexpr const char* kWindowFolder = "windows/IMKKEPCandidateWindow";
// What may stand between a candidate's number and its text in the label formats people use.
constexpr std::string_view kSeparators[] = {".", ":", ")", "]", "、", "．", "："};

int integer_or_zero(const plist::Dictionary& dictionary, std::string_view key) {
  const plist::Value* value = dictionary.find(key);
  if (value == nullptr) return 0;
  const std::optional<std::int64_t> number = value->integer_value();
  return number && *number >= INT32_MIN && *number <= INT32_MAX ? static_cast<int>(*number) : 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of `number` written at the start of `text` (leading zeros allowed); 0 when it is not.
std::size_t number_end(std::string_view text, int number) {
  long long value = 0;
  for (std::size_t i = 0; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value == number) return i + 1;
    if (value > number) return 0;
  }
  return 0;
}

void skip_spaces(std::string_view text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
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
  if (shows == nullptr || shows->as_dictionary() == nullptr) return page;
  const plist::Dictionary& shown = *shows->as_dictionary();
  if (const plist::Value* labels = shown.find("labels");
      labels != nullptr && labels->as_array() != nullptr) {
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

PageCandidate split_label(std::string_view label, int number) {
  std::size_t start = 0;
  skip_spaces(label, start);
  label.remove_prefix(start);
  for (std::size_t at = 0; at < label.size(); ++at) {
    // Only a whole number counts: the 1 of "21" is not the first candidate's.
    if (!is_digit(label[at]) || (at > 0 && is_digit(label[at - 1]))) continue;
    const std::size_t end = number_end(label.substr(at), number);
    if (end == 0) continue;
    std::size_t text_at = at + end;
    for (std::string_view separator : kSeparators) {
      // A separator with nothing after it is the candidate itself: "、" of "3、" in the
      // format that writes the number and then the text.
      std::size_t after = text_at + separator.size();
      skip_spaces(label, after);
      if (label.substr(text_at).starts_with(separator) && after < label.size()) {
        text_at += separator.size();
        break;
      }
    }
    std::string numbering(label.substr(0, text_at));
    skip_spaces(label, text_at);
    return {std::move(numbering), std::string(label.substr(text_at))};
  }
  return {"", std::string(label)};
}

std::vector<PageCandidate> page_candidates(const WindowPage& page) {
  std::vector<PageCandidate> candidates;
  for (std::size_t i = 0; i < page.labels.size(); ++i) {
    candidates.push_back(split_label(page.labels[i], static_cast<int>(i) + 1));
  }
  return candidates;
}

std::string candidate_page_position(const WindowPage& page) {
  if (page.total <= 1) return "";
  return std::to_string(page.page) + "/" + std::to_string(page.total);
}

std::optional<std::uint32_t> candidate_selection_keysym(const WindowPage& page, std::size_t index) {
  if (!page.visible || index >= page.labels.size()) return std::nullopt;
  // Pages hold at most nine, numbered from 1; the keysyms of digits are their ASCII codes.
  return static_cast<std::uint32_t>('1' + index);
}

}  // namespace platform::imk
