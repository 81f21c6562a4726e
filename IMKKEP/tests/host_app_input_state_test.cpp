// The modes an application keeps across switches.
#include <gtest/gtest.h>

#include "CoreSource/record/conversation.h"
#include "IMKKEP/controller/KEPAppInputState.h"
#include "IMKKEP/base/server_state.h"

namespace {

// Every test starts and ends by resetting the server state, so per-application modes saved in one
// test never reach the next. The two conversations stand for two applications.
class AppInputStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    imkkep::KEPResetServerState();
    ASSERT_EQ(ime_new_conversation(&editor_), 0);
    ASSERT_EQ(ime_new_conversation(&terminal_), 0);
  }
  void TearDown() override {
    ime_free_conversation(&editor_);
    ime_free_conversation(&terminal_);
    imkkep::KEPResetServerState();
  }
  ime_conversation_t* editor_ = nullptr;
  ime_conversation_t* terminal_ = nullptr;
};

// Saving copies a conversation's modes under the application's path. Restoring writes them back
// onto another conversation. A path that was never saved returns false and leaves the
// conversation's modes as they were.
TEST_F(AppInputStateTest, AnApplicationGetsItsOwnModesBack) {
  editor_->iflag = 0;
  editor_->full_width_punct = 0;
  editor_->roman_mode = 1;
  editor_->sflag = 1;
  imkkep::KEPSaveAppInputState("/Applications/Editor.app", editor_);
  terminal_->iflag = 0;
  terminal_->full_width_punct = 1;
  imkkep::KEPSaveAppInputState("/usr/bin/term", terminal_);

  ime_conversation_t* back = nullptr;
  ASSERT_EQ(ime_new_conversation(&back), 0);
  // Starts with every bit set, so the zero expected after the restore shows that this field is not
  // carried back from the saved state.
  back->iflag = 0xFFFFFFFFu;
  ASSERT_TRUE(imkkep::KEPRestoreAppInputState("/Applications/Editor.app", back));
  EXPECT_EQ(back->full_width_punct, 0);
  EXPECT_EQ(back->roman_mode, 1);
  EXPECT_EQ(back->sflag, 1u);
  EXPECT_EQ(back->iflag, 0u);
  ASSERT_TRUE(imkkep::KEPRestoreAppInputState("/usr/bin/term", back));
  EXPECT_EQ(back->full_width_punct, 1);
  EXPECT_EQ(back->roman_mode, 0);
  EXPECT_FALSE(imkkep::KEPRestoreAppInputState("/opt/never-seen", back));
  EXPECT_EQ(back->full_width_punct, 1) << "nothing saved: the conversation keeps its modes";
  ime_free_conversation(&back);
}

TEST_F(AppInputStateTest, QuoteAndBracketPairingStaysWithItsOwnText) {
  // Restoring the editor's modes onto terminal_ leaves terminal_'s own 0x00020000 in place. The
  // all-ones conversation below comes back as zero.
  editor_->iflag = 0x00050000u;  // the editor's text has an open quote and bracket
  imkkep::KEPSaveAppInputState("/Applications/Editor.app", editor_);

  terminal_->iflag = 0x00020000u;  // the terminal's own open bracket
  ASSERT_TRUE(imkkep::KEPRestoreAppInputState("/Applications/Editor.app", terminal_));
  EXPECT_EQ(terminal_->iflag, 0x00020000u);

  ime_conversation_t* fresh = nullptr;
  ASSERT_EQ(ime_new_conversation(&fresh), 0);
  fresh->iflag = 0xFFFFFFFFu;
  ASSERT_TRUE(imkkep::KEPRestoreAppInputState("/Applications/Editor.app", fresh));
  EXPECT_EQ(fresh->iflag, 0u) << "a new context starts with nothing open";
  ime_free_conversation(&fresh);
}

// An empty path adds nothing to app_state, and restoring under an empty path returns false.
TEST_F(AppInputStateTest, NothingIsSavedWithoutAName) {
  imkkep::KEPSaveAppInputState("", editor_);
  EXPECT_TRUE(imkkep::gServerRun.app_state.empty());
  EXPECT_FALSE(imkkep::KEPRestoreAppInputState("", editor_));
}

}  // namespace
