// The candidate window's state file followed from fcitx5's event loop.
#include "candidate_page_follower.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/plist.h"
#include "platform/tests/test_support.h"

namespace kep_fcitx5 {
namespace {

using platform::imk::WindowPage;

class CandidatePageFollowerTest : public ::testing::Test {
 protected:
  // Runs the loop (once: fcitx5's loop cannot run again) until a step ends it, a minute at most.
  void run_loop() {
    auto limit = loop_.addTimeEvent(CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC) + 60'000'000, 0,
                                    [this](fcitx::EventSourceTime*, std::uint64_t) {
                                      loop_.exit();
                                      return true;
                                    });
    loop_.exec();
  }

  // The window's state file, replaced whole as the window replaces it.
  void write_page(std::int64_t sequence, bool visible, platform::plist::Array labels) {
    platform::plist::Dictionary shows;
    shows.set("labels", std::move(labels));
    platform::plist::Dictionary state;
    state.set("visible", visible);
    state.set("sequence", sequence);
    state.set("shows", std::move(shows));
    std::error_code error;
    ASSERT_TRUE(platform::plist::save_atomic(state_path(), state, error)) << error.message();
  }

  std::filesystem::path state_path() const {
    return platform::imk::candidate_state_path(render_.path());
  }

  platform::testing_support::TempDir render_;
  fcitx::EventLoop loop_;
};

TEST_F(CandidatePageFollowerTest, EachNewPageIsHandedOnOnceAndACorruptFileAsNone) {
  // The window program starts after fcitx5: its folder does not exist yet.
  std::error_code error;
  std::vector<std::optional<WindowPage>> pages;
  // Each page handed on writes the next file: a page handed on twice would come before it.
  CandidatePageFollower follower(
      loop_, render_.path(),
      [&](const std::optional<WindowPage>& page) {
        pages.push_back(page);
        if (pages.size() == 1) {
          // A write is reported by several events; the page is handed on once all the same.
          write_page(2, false, {});
        } else if (pages.size() == 2) {
          std::ofstream(state_path(), std::ios::trunc) << "<plist><dict><key>vis";
        } else {
          loop_.exit();
        }
      },
      error);
  ASSERT_FALSE(error) << error.message();
  EXPECT_FALSE(follower.current());
  // The window refuses to write into a folder others may enter.
  for (const std::filesystem::path& made : {state_path().parent_path().parent_path(),
                                            state_path().parent_path()}) {
    EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all)
        << made;
  }
  write_page(1, true, {"1.你好", " 2.你"});
  run_loop();
  ASSERT_EQ(pages.size(), 3u) << "not every page was handed on within a minute";
  ASSERT_TRUE(pages[0]);
  EXPECT_EQ(pages[0]->sequence, 1u);
  EXPECT_EQ(pages[0]->labels.size(), 2u);
  ASSERT_TRUE(pages[1]);
  EXPECT_EQ(pages[1]->sequence, 2u) << "the first page was handed on twice";
  EXPECT_FALSE(pages[1]->visible);
  EXPECT_FALSE(pages[2]) << "a corrupt file shows no page";
}

TEST_F(CandidatePageFollowerTest, AFolderThatCannotBeMadeIsAnError) {
  const std::filesystem::path blocked = render_.path() / "file";
  std::ofstream(blocked) << "not a folder";
  std::error_code error;
  CandidatePageFollower follower(loop_, blocked, [](const std::optional<WindowPage>&) {}, error);
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace kep_fcitx5
