/*
 * Turns a click on a shown candidate into its selection key, typed through the session's ordinary
 * key path as a press followed by a release.
 */
#include "platform/desktop/candidate_click.h"

#include "platform/desktop/desktop_keys.h"
#include "platform/imk/candidate_page.h"

namespace platform::imk {

void type_selection_key(DesktopSession& session, std::uint32_t keysym, std::uint32_t x_state,
                        DesktopSession::Clock::time_point now) {
  const std::uint32_t lock = x_state & kXLockMask;
  // Press before release, under one key id: take_key() records the press's outcome in held_ and
  // the release looks it up there.
  session.key_event(keysym, kClickKeyId, lock, false, now);
  session.key_event(keysym, kClickKeyId, lock, true, now);
}

bool click_candidate(DesktopSession& session, const CandidatePage& page, std::size_t index,
                     std::uint32_t x_state, DesktopSession::Clock::time_point now) {
  const std::optional<std::uint32_t> keysym = candidate_selection_keysym(page, index);
  if (!keysym) return false;
  type_selection_key(session, *keysym, x_state, now);
  return true;
}

}  // namespace platform::imk
