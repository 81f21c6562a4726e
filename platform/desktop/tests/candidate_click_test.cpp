// A click on a candidate in a framework's own list reaches the server as its label's key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop/candidate_click.h"
#include "platform/desktop/desktop_keys.h"
#include "platform/desktop/tests/desktop_test_support.h"

namespace platform::imk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Clock = DesktopSession::Clock;

class CandidateClickTest : public testing_support::DesktopSessionTest {};

DesktopOptions listing_options() {
  DesktopOptions options = testing_support::test_options();
  options.candidate_lists = true;
  return options;
}

TEST_F(CandidateClickTest, AClickTypesTheLabelsDigitUnderTheCapsLockAloneAndItsReleaseStaysHere) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(listing_options(), sink_);
  session.focus_in("ctx", "editor", Clock::now());
  ASSERT_TRUE(session.key_event('v', 55, 0, false, Clock::now()));
  ASSERT_EQ(sink_.pages.size(), 1u);
  // A copy: the session's answers add pages to the sink.
  const CandidatePage page = sink_.pages.back();
  ASSERT_EQ(page.candidates.size(), 2u);
  log_.take();

  // Shift and Control held while clicking change nothing; Caps Lock is the keyboard's state.
  EXPECT_TRUE(click_candidate(session, page, 1,
                              kXShiftMask | kXControlMask | kXLockMask, Clock::now()));
  // The digit's press alone: the server answered it, so its release is not passed on.
  EXPECT_THAT(log_.take(), ElementsAre("key 2 19 0x10000 caps"));

  EXPECT_TRUE(click_candidate(session, page, 0, kXShiftMask, Clock::now()));
  EXPECT_THAT(log_.take(), ElementsAre("key 1 18 0 nocaps"));
}

TEST_F(CandidateClickTest, AClickPastThePageTypesNothing) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(listing_options(), sink_);
  session.focus_in("ctx", "editor", Clock::now());
  ASSERT_TRUE(session.key_event('m', 46, 0, false, Clock::now()));
  log_.take();
  const CandidatePage page{{{"你", "1", ""}}, 1, 1};
  EXPECT_FALSE(click_candidate(session, page, 1, 0, Clock::now()));
  EXPECT_FALSE(click_candidate(session, CandidatePage{{{"你", "ab", ""}}, 1, 1}, 0, 0,
                               Clock::now()));
  EXPECT_THAT(log_.take(), IsEmpty());
}

}  // namespace
}  // namespace platform::imk
