// A client that lists the candidates itself (a desktop bus's panel, where the candidate window
// cannot reach the screen) gets every page with its key, and the window is left without a page
// meanwhile: it draws nothing for keys nobody would see. Other clients' pages still go to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IMKKEP/companions/window_messages.h"
#include "host_window_fixture.h"
#include "keyroad_fixture.h"

namespace keyroad_test {
namespace {

using ListingClientTest = KeyRoadTest;

// Counts the messages whose id equals `id`. Callers pass only the messages sent after a baseline,
// so the count covers one client's keys.
std::size_t count_of(const std::vector<host_test::WindowMessage>& messages, std::int32_t id) {
  return static_cast<std::size_t>(std::count_if(
      messages.begin(), messages.end(), [id](const host_test::WindowMessage& m) { return m.id == id; }));
}

// True when some candidate's text on `page` equals `text` exactly. A candidate that only contains
// `text` does not count.
bool lists(const platform::imk::CandidatePage& page, const std::string& text) {
  return std::any_of(page.candidates.begin(), page.candidates.end(),
                     [&](const platform::imk::Candidate& candidate) { return candidate.text == text; });
}

TEST_F(ListingClientTest, TheWindowGetsNoPageWhileSuchAClientComposes) {
  platform::testing_support::PrivateRuntimeDir runtime;
  host_test::FakeCandidateWindow window;
  ASSERT_TRUE(window.serving());
  // Runs the same steps once for a client that lists candidates and once for one that does not.
  // Both share one window, so each pass has to measure from its own baseline.
  for (bool listing : {true, false}) {
    SCOPED_TRACE(listing ? "a client that lists candidates" : "a client that does not");
    FakeClient client;
    client.info_.wants_candidates = listing;
    imkkep::KEPInputController& controller = open(client);
    // Both baselines are taken after open(), so anything sent while opening the client is not
    // counted against the keys.
    const std::size_t before = window.settled().size();
    const std::size_t pages_before = client.pages.size();

    type(controller, client, "nihao");
    std::vector<host_test::WindowMessage> sent = window.settled();
    // Drops what the window had settled before this pass. For example, with before = 3, the first
    // three messages go and only this client's messages remain.
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    if (listing) {
      EXPECT_EQ(count_of(sent, imkkep::kKEPSMessageTextInput), 0u);
      // Allows at most one hidden-window message for all five keys, rather than none. It rules out
      // one message per key.
      EXPECT_LE(count_of(sent, imkkep::kKEPSMessageHiddenCandidateWindow), 1u)
          << "a window without a page is not told again at each key";
      // "nihao" has five letters, so five keys give the client five new pages.
      ASSERT_EQ(client.pages.size() - pages_before, 5u) << "one page per letter";
      EXPECT_TRUE(lists(client.pages.back(), "你好"));
    } else {
      // Without listing, the window gets one text-input message for each of the five letters.
      EXPECT_EQ(count_of(sent, imkkep::kKEPSMessageTextInput), 5u);
    }

    // Marks the window's count before the commit, so the V-mode check below sees only what the
    // commit and later keys sent.
    const std::size_t typed = window.settled().size();
    type(controller, client, "<space>");
    EXPECT_EQ(client.inserted(), std::vector<std::string>{"你好"});
    if (listing) {
      ASSERT_FALSE(client.pages.empty());
      // An empty candidate list on the client's last page is how the list is hidden.
      EXPECT_TRUE(client.pages.back().candidates.empty()) << "the list is hidden at the commit";
      type(controller, client, "nihao<space>");
      sent = window.settled();
      sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(typed));
      // This spans two commits. A second hide message would show the hide repeating at each
      // commit.
      EXPECT_LE(count_of(sent, imkkep::kKEPSHideVModeWindow), 1u)
          << "a V-mode list never shown is not hidden again at each commit";
    }
    // Empties the fixture's controllers_ before the next pass opens a new client.
    controllers_.clear();
  }
}

}  // namespace
}  // namespace keyroad_test
