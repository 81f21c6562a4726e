// What the desktop session's tests share: a sink that records what reaches the application, a
// session's options against the tests' served input method, and key presses by letter.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/desktop_session.h"
#include "platform/imk/tests/imk_test_support.h"

namespace platform::imk::testing_support {

class RecordingSink final : public DesktopSink {
 public:
  void show_preedit(const Preedit& preedit) override { preedits.push_back(preedit.text); }
  void commit_text(std::string_view text) override { commits.emplace_back(text); }
  void show_candidates(const CandidatePage& page) override { pages.push_back(page); }
  void focused_context_served() override { ++served; }
  int served = 0;
  std::vector<CandidatePage> pages;
  std::vector<std::string> preedits;
  std::vector<std::string> commits;
};

inline DesktopOptions test_options() {
  DesktopOptions options;
  options.connection_name = kTestConnectionName;
  // Generous: the tests' server is never meant to stall.
  options.reply_timeout = std::chrono::seconds(2);
  return options;
}

inline bool press(DesktopSession& session, char letter,
                  DesktopSession::Clock::time_point now = DesktopSession::Clock::now()) {
  return session.key_event(static_cast<unsigned char>(letter), letter, 0, false, now);
}
inline bool release(DesktopSession& session, char letter) {
  return session.key_event(static_cast<unsigned char>(letter), letter, 0, true,
                           DesktopSession::Clock::now());
}

class DesktopSessionTest : public ServedInputMethodTest {
 protected:
  RecordingSink sink_;
};

}  // namespace platform::imk::testing_support
