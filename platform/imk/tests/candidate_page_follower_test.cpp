// The candidate window's state file followed for a desktop front end's loop.
#include "platform/imk/candidate_page_follower.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/files.h"
#include "platform/plist.h"
#include "platform/testing/hostile_plists.h"
#include "platform/tests/test_support.h"

namespace platform::imk {
namespace {

class CandidatePageFollowerTest : public ::testing::Test {
 protected:
  // Serves the follower as a front end's loop would, until `pages` holds `count` pages, a
  // minute at most.
  void serve_until(CandidatePageFollower& follower, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (pages.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd readable{follower.descriptor(), POLLIN, 0};
      if (::poll(&readable, 1, 1000) > 0) follower.serve();
    }
    ASSERT_GE(pages.size(), count) << "not every page was handed on within a minute";
  }

  // The window's state file, replaced whole as the window replaces it.
  void write_page(std::int64_t sequence, bool visible, plist::Array labels) {
    plist::Dictionary shows;
    shows.set("labels", std::move(labels));
    plist::Dictionary state;
    state.set("visible", visible);
    state.set("sequence", sequence);
    state.set("shows", std::move(shows));
    std::error_code error;
    ASSERT_TRUE(plist::save_atomic(state_path(), state, error)) << error.message();
  }

  std::filesystem::path state_path() const { return candidate_state_path(render_.path()); }

  testing_support::TempDir render_;
  std::vector<std::optional<WindowPage>> pages;
};

TEST_F(CandidatePageFollowerTest, EachNewPageIsHandedOnOnceAndACorruptFileAsNone) {
  // The window program starts after the front end: its folder does not exist yet.
  std::error_code error;
  CandidatePageFollower follower(
      render_.path(), [this](const std::optional<WindowPage>& page) { pages.push_back(page); },
      error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_GE(follower.descriptor(), 0);
  EXPECT_FALSE(follower.current());
  // The window refuses to write into a folder others may enter.
  for (const std::filesystem::path& made : {state_path().parent_path().parent_path(),
                                            state_path().parent_path()}) {
    EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all)
        << made;
  }
  write_page(1, true, {"1.你好", " 2.你"});
  serve_until(follower, 1);
  ASSERT_TRUE(pages[0]);
  EXPECT_EQ(pages[0]->sequence, 1u);
  EXPECT_EQ(pages[0]->labels.size(), 2u);

  // A write is reported by several events; the page is handed on once all the same.
  write_page(2, false, {});
  serve_until(follower, 2);
  ASSERT_TRUE(pages[1]);
  EXPECT_EQ(pages[1]->sequence, 2u) << "the first page was handed on twice";
  EXPECT_FALSE(pages[1]->visible);

  std::ofstream(state_path(), std::ios::trunc) << "<plist><dict><key>vis";
  serve_until(follower, 3);
  EXPECT_FALSE(pages[2]) << "a corrupt file shows no page";
}

// A hostile state file in the runtime folder, a binary list chaining 70,000 deep or doubling at
// each of 40 levels, shows no page and takes nothing down: the next page the window writes is
// followed as before.
TEST_F(CandidatePageFollowerTest, AHostileStateFileShowsNoPageAndFollowingGoesOn) {
  std::error_code error;
  CandidatePageFollower follower(
      render_.path(), [this](const std::optional<WindowPage>& page) { pages.push_back(page); },
      error);
  ASSERT_FALSE(error) << error.message();
  const std::string hostile[] = {testing_support::hostile_binary_chain(),
                                 testing_support::hostile_binary_doubling()};
  std::int64_t sequence = 0;
  for (const std::string& bytes : hostile) {
    write_page(++sequence, true, {"1.你好"});
    serve_until(follower, pages.size() + 1);
    ASSERT_TRUE(pages.back());
    ASSERT_TRUE(files::write_atomic(state_path(), bytes, error)) << error.message();
    serve_until(follower, pages.size() + 1);
    EXPECT_FALSE(pages.back()) << "a hostile file shows no page";
  }
  write_page(++sequence, true, {"1.你好"});
  serve_until(follower, pages.size() + 1);
  ASSERT_TRUE(pages.back());
  EXPECT_EQ(pages.back()->sequence, static_cast<std::uint64_t>(sequence));
}

TEST_F(CandidatePageFollowerTest, AFolderThatCannotBeMadeIsAnError) {
  const std::filesystem::path blocked = render_.path() / "file";
  std::ofstream(blocked) << "not a folder";
  std::error_code error;
  CandidatePageFollower follower(blocked, [](const std::optional<WindowPage>&) {}, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(follower.descriptor(), -1);
}

}  // namespace
}  // namespace platform::imk
