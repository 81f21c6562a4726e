/*
 * Turns candidate-window protocol messages, each a numeric id with a property-list payload, into
 * the strip's state. apply dispatches on the id: candidate messages replace the page, composition
 * and visibility; status messages update the modes through apply_status_flags; deactivation and
 * hide clear the candidates. A payload that does not parse as a dictionary, or lacks its expected
 * key, leaves the state unchanged.
 */
#include "candidate_strip.h"

#include "platform/plist.h"

namespace kep_type {
namespace {

enum MessageId : std::int32_t {
  kActivated = 100,
  kDeactivated = 101,
  kHideCandidateWindow = 104,
  kTextInput = 106,
  kNotice = 107,
  kUpdateStatus = 113,
};

std::optional<platform::plist::Dictionary> dictionary_of(std::string_view payload) {
  std::optional<platform::plist::Value> value = platform::plist::parse(payload);
  if (!value || !value->as_dictionary()) return std::nullopt;
  return *value->as_dictionary();
}

// A missing key or a non-integer value both give 0.
int integer_of(const platform::plist::Dictionary& dictionary, std::string_view key) {
  const platform::plist::Value* value = dictionary.find(key);
  if (value == nullptr) return 0;
  return static_cast<int>(value->integer_value().value_or(0));
}

// The flag is written only when the key is present and holds a boolean; otherwise it keeps its
// value.
void read_flag(const platform::plist::Dictionary& status, std::string_view key, bool& flag) {
  if (const platform::plist::Value* value = status.find(key)) {
    if (std::optional<bool> on = value->bool_value()) flag = *on;
  }
}

}  // namespace

void apply_status_flags(const platform::plist::Dictionary& status, InputModes& modes) {
  read_flag(status, "ENGLISH", modes.english);
  read_flag(status, "FULL_WIDTH_PUNCT", modes.full_width_punct);
  read_flag(status, "FULL_WIDTH_ROMAN", modes.full_width_roman);
  read_flag(status, "TRADITIONAL", modes.traditional);
  read_flag(status, "PINYIN", modes.pinyin);
  modes.known = true;
}

std::vector<std::string> split_candidates(std::string_view joined) {
  std::vector<std::string> texts;
  // Example: "?" 0x01 "a" 0x01 "b" loses the "?", then splits into "", "a", "b"; the empty piece
  // is dropped, giving ["a", "b"].
  if (!joined.empty() && joined.front() == '?') joined.remove_prefix(1);
  std::size_t start = 0;
  // Using <= means a trailing separator leaves one more, empty, piece, which is skipped.
  while (start <= joined.size()) {
    const std::size_t end = joined.find('\x01', start);
    const std::string_view piece =
        joined.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty()) texts.emplace_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return texts;
}

void CandidateStrip::apply(std::int32_t id, std::string_view payload) {
  switch (id) {
    case kActivated:
      apply_status(payload);
      break;
    // Only the candidates and visibility are cleared; page numbers and composition keep their last
    // values.
    case kDeactivated:
    case kHideCandidateWindow:
      visible_ = false;
      candidates_.clear();
      break;
    case kTextInput:
      apply_candidates(payload);
      break;
    case kNotice:
      notice_ = std::string(payload);
      break;
    case kUpdateStatus:
      apply_status(payload);
      break;
    default:
      break;
  }
}

void CandidateStrip::apply_candidates(std::string_view payload) {
  std::optional<platform::plist::Dictionary> message = dictionary_of(payload);
  if (!message) return;
  const platform::plist::Value* joined = message->find("CANDIDATES");
  if (joined == nullptr || joined->as_string() == nullptr) return;  // the window ignores it too
  candidates_ = split_candidates(*joined->as_string());
  page_ = integer_of(*message, "PAGE");
  total_pages_ = integer_of(*message, "TOTAL_PAGE");
  composition_.clear();
  // "SP" wins when both are present; with neither, the composition stays empty.
  for (const char* key : {"SP", "PY"}) {
    const platform::plist::Value* text = message->find(key);
    if (text != nullptr && text->as_string() != nullptr) {
      composition_ = *text->as_string();
      break;
    }
  }
  visible_ = true;
}

void CandidateStrip::apply_status(std::string_view payload) {
  std::optional<platform::plist::Dictionary> message = dictionary_of(payload);
  if (!message) return;
  const platform::plist::Value* status = message->find("STATUS");
  if (status == nullptr || status->as_dictionary() == nullptr) return;
  apply_status_flags(*status->as_dictionary(), modes_);
}

}  // namespace kep_type
