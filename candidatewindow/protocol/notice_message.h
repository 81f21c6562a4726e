// Message 107: a notice for the user, "name:text" in UTF-8. The name holds no ':'; the text may
// (an application's path often does), so the notice splits at its first ':'. The server writes
// and the window reads notices by these two functions, one rule for both ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kepcandidate {

inline constexpr std::size_t kMaxNoticeBytes = 10240;

struct Notice {
  std::string name;
  std::string text;
};

// nullopt unless the payload is 1 to kMaxNoticeBytes of valid UTF-8 holding a ':' with
// something after the first one (the name before it may be empty).
std::optional<Notice> readNotice(std::string_view payload);

// "name:text", the text cut at a character boundary so the whole fits in `max_bytes`; nullopt
// when the name holds ':', either part is not UTF-8, or no text would remain.
std::optional<std::string> writeNotice(std::string_view name, std::string_view text,
                                       std::size_t max_bytes = kMaxNoticeBytes);

}  // namespace kepcandidate
