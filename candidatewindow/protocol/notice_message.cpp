/*
 * Builds and splits "name:text" notices. readNotice splits at the first ':'. writeNotice refuses a
 * name that holds ':' and cuts the text so the result fits max_bytes, so the ':' it adds is the
 * one readNotice finds.
 */
#include "candidatewindow/protocol/notice_message.h"

#include "platform/text.h"

namespace kepcandidate {

std::optional<Notice> readNotice(std::string_view payload) {
  if (payload.empty() || payload.size() > kMaxNoticeBytes) return std::nullopt;
  if (!platform::text::is_valid_utf8(payload)) return std::nullopt;
  const std::size_t colon = payload.find(':');
  // A trailing empty piece does not count as the text.
  if (colon == std::string_view::npos || colon + 1 == payload.size()) return std::nullopt;
  return Notice{std::string(payload.substr(0, colon)), std::string(payload.substr(colon + 1))};
}

std::optional<std::string> writeNotice(std::string_view name, std::string_view text, std::size_t max_bytes) {
  if (name.find(':') != std::string_view::npos) return std::nullopt;
  if (!platform::text::is_valid_utf8(name) || !platform::text::is_valid_utf8(text)) return std::nullopt;
  // The name and its ':' must leave at least one byte for text: an 11-byte name with max_bytes 12
  // gives nullopt.
  if (name.size() + 1 >= max_bytes) return std::nullopt;
  // The text gets the remaining bytes. For example, name "n" with max_bytes 12 leaves 10 bytes,
  // which hold three 3-byte characters (9 bytes).
  const std::string_view kept = platform::text::utf8_prefix(text, max_bytes - name.size() - 1);
  if (kept.empty()) return std::nullopt;
  return std::string(name) + ":" + std::string(kept);
}

}  // namespace kepcandidate
