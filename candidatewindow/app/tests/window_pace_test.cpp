// The window program at full typing speed: pages that wait together are drawn once, a page the
// window already shows is not written again, and a render folder that fails is reported once
// per outage.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "candidatewindow/app/candidate_controller.h"
#include "candidatewindow/app/message_service.h"
#include "candidatewindow/app/picture_pacer.h"
#include "candidatewindow/app/tests/window_scratch.h"
#include "candidatewindow/protocol/ComData.h"
#include "candidatewindow/protocol/message_ids.h"
#include "platform/ports.h"
#include "platform/runloop.h"

namespace kepcandidatewindow {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds one text-input message: PAGE is the page, X is 100 plus the page and Y is 400, so page 3
// lands at (103, 400); TOTAL_PAGE is 9 for every page. The serialized ComData is what the port
// carries.
std::string page_payload(int page, const std::string& candidates) {
  kepcandidate::ComData data;
  data.setObject(candidates, "CANDIDATES");
  data.setObject(100 + page, "X");
  data.setObject(400, "Y");
  data.setObject(page, "PAGE");
  data.setObject(9, "TOTAL_PAGE");
  data.setObject("pinyin", "PY");
  return data.data();
}

// The activation message carries only a process id, the same 4242 in every test.
std::string activation_payload() {
  kepcandidate::ComData data;
  data.setObject(4242, "PROCESS_ID");
  return data.data();
}

// Minus one when the window shows no "page" or a non-integer one, a value no real page here uses,
// so the wait loops keep polling.
std::int64_t shown_page(const platform::ui::Window& window) {
  const platform::plist::Value* page = window.shows().find("page");
  return page ? page->integer_value().value_or(-1) : -1;
}

// An inode and status-change time in nanoseconds. Equal stamps mean the file was neither replaced
// by a new inode nor written between the two reads.
struct FileStamp {
  ino_t inode = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// lstat stamps a link itself, not its target. A failed call records a test failure and returns the
// zeroed stamp. Example: 2 s and 5 ns give 2000000005.
FileStamp stamp(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {info.st_ino, static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

// The search resumes one byte past each hit, so overlapping matches count too. With "\n" it counts
// the lines of a log.
int count_lines_with(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class WindowPaceTest : public ::testing::Test {
 protected:
  // Each test starts with the controller wired to a fresh registry, so its messages reach
  // controller_.window.
  void SetUp() override { controller_.awakeFromNib(registry_); }

  fs::path candidate_file(const char* extension) {
    // The picture is candidate.png and the state plist candidate.state, both in the program's
    // folder under the scratch render folder.
    return scratch_.path() / "render" / "windows" / kProgramName / (std::string("candidate") + extension);
  }

  // Declared first, so the scratch folder is built before the registry and controller and torn
  // down after them.
  candidate_test::WindowScratch scratch_{std::nullopt, 0};
  platform::ui::WindowRegistry registry_;
  CandidateController controller_;
};

TEST_F(WindowPaceTest, PagesWaitingOnThePortAreAppliedAndDrawnOnce) {
  platform::RunLoop loop;
  std::error_code error;
  // Each display a second after the last: no picture is held back for a refresh.
  PicturePacer::Clock::time_point now{};
  // The lambda holds now by reference; now outlives the service because both live to the end of
  // the test.
  auto service = registerMessageService(controller_, loop, error, [&now] { return now += 1s; });
  ASSERT_TRUE(service) << error.message();
  auto port = platform::ports::RemotePort::open(kepcandidate::kCandidateWindowPortName, error);
  ASSERT_TRUE(port) << error.message();

  // Queued before the window's loop turns, as they are when typing outruns it.
  constexpr int kPages = 10;
  // All eleven messages are queued before the loop first runs, so the window finds them waiting
  // together.
  ASSERT_EQ(port->send(kepcandidate::kKEPSMessageActivated, activation_payload(), 2s, 2s, false).status,
            platform::ports::SendStatus::Success);
  for (int page = 1; page <= kPages; ++page) {
    const std::string candidates = "第" + std::to_string(page) + "\x01页";
    ASSERT_EQ(port->send(kepcandidate::kKEPSMessageTextInput, page_payload(page, candidates), 2s, 2s, false)
                  .status,
              platform::ports::SendStatus::Success);
  }
  // Taken before the loop runs, so the count covers the whole batch.
  const std::uint64_t before = controller_.window.sequence();
  // The deadline bounds every wait loop here, so a window that never catches up fails the asserts
  // rather than hanging the test.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (shown_page(controller_.window) != kPages && std::chrono::steady_clock::now() < give_up) {
    loop.run_for(20ms);
  }
  ASSERT_EQ(shown_page(controller_.window), kPages);
  // The last page is on disk already: nothing waits for a later turn.
  EXPECT_EQ(controller_.window.sequence(), before + 1) << "one display for the whole batch";
  EXPECT_FALSE(controller_.window.needs_display());
  // The state file must carry the same sequence and page as the window, which shows it was written
  // for the batch's last page.
  std::optional<platform::plist::Value> state = platform::plist::read_file(candidate_file(".state"), error);
  ASSERT_TRUE(state && state->as_dictionary()) << error.message();
  EXPECT_EQ(state->as_dictionary()->find("sequence")->integer_value(), static_cast<std::int64_t>(before + 1));
  EXPECT_EQ(state->as_dictionary()->find("shows")->as_dictionary()->find("page")->integer_value(), kPages);

  // A later page on its own is displayed by itself, with the next sequence number.
  ASSERT_EQ(port->send(kepcandidate::kKEPSMessageTextInput, page_payload(3, "再\x01来"), 2s, 2s, false).status,
            platform::ports::SendStatus::Success);
  while (shown_page(controller_.window) != 3 && std::chrono::steady_clock::now() < give_up) loop.run_for(20ms);
  ASSERT_EQ(shown_page(controller_.window), 3);
  // The single later page is one display of its own.
  EXPECT_EQ(controller_.window.sequence(), before + 2);
}

// Pages that come faster than a display refresh: each writes its state at once, the picture is
// drawn at most once per refresh, and the last one drawn is the latest page.
TEST_F(WindowPaceTest, PicturesKeepToTheRefreshAndEndOnTheLatestPage) {
  platform::RunLoop loop;
  std::error_code error;
  PicturePacer::Clock::time_point now{};
  // The clock stands still until the test moves it by one interval, so the pacer's waiting is
  // under the test's control.
  auto service = registerMessageService(controller_, loop, error, [&now] { return now; });
  ASSERT_TRUE(service) << error.message();
  auto port = platform::ports::RemotePort::open(kepcandidate::kCandidateWindowPortName, error);
  ASSERT_TRUE(port) << error.message();
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  // A failed ASSERT here only leaves the lambda; the test goes on to its next checks.
  auto send = [&](std::int32_t id, const std::string& payload) {
    ASSERT_EQ(port->send(id, payload, 2s, 2s, false).status, platform::ports::SendStatus::Success);
  };
  auto state_page = [&] {
    std::optional<platform::plist::Value> state = platform::plist::read_file(candidate_file(".state"), error);
    // Minus one while the state file is missing or unreadable, so run_until keeps polling.
    if (!state || !state->as_dictionary()) return std::int64_t{-1};
    const platform::plist::Value* page = state->as_dictionary()->find("shows")->as_dictionary()->find("page");
    return page ? page->integer_value().value_or(-1) : -1;
  };
  // Polls every 5 ms and returns the last check, so callers can assert on a deadline that passed.
  auto run_until = [&](const std::function<bool()>& done) {
    while (!done() && std::chrono::steady_clock::now() < give_up) loop.run_for(5ms);
    return done();
  };

  send(kepcandidate::kKEPSMessageActivated, activation_payload());
  send(kepcandidate::kKEPSMessageTextInput, page_payload(1, "一"));
  // Waiting for the picture to finish as well makes first_picture the stamp of a complete picture.
  ASSERT_TRUE(run_until([&] { return state_page() == 1 && !controller_.window.needs_display(); }));
  const FileStamp first_picture = stamp(candidate_file(".png"));

  // Within the refresh (the clock stands still): states only, each page's at once.
  for (int page = 2; page <= 4; ++page) {
    const FileStamp picture = stamp(candidate_file(".png"));
    send(kepcandidate::kKEPSMessageTextInput, page_payload(page, "第\x01页" + std::to_string(page)));
    ASSERT_TRUE(run_until([&] { return state_page() == page; })) << page;
    // Each page's state is on disk while its picture stays untouched.
    EXPECT_EQ(stamp(candidate_file(".png")), picture) << page;
    EXPECT_TRUE(controller_.window.needs_display()) << "the picture of page " << page << " is owed";
  }
  EXPECT_EQ(stamp(candidate_file(".png")), first_picture);

  // The refresh is over: the owed picture is drawn, of the latest page, and states agree.
  now += PicturePacer::kInterval;
  ASSERT_TRUE(run_until([&] { return !controller_.window.needs_display(); }));
  EXPECT_FALSE(stamp(candidate_file(".png")) == first_picture);
  EXPECT_EQ(state_page(), 4);
  // The window's contents are encoded with the compression the comparison expects; matching the
  // file byte for byte shows that page 4, not an earlier page, was drawn.
  std::optional<platform::gfx::Surface> drawn = controller_.window.render();
  ASSERT_TRUE(drawn);
  std::ifstream file(candidate_file(".png"), std::ios::binary);
  const std::string on_disk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(drawn->png_bytes(platform::gfx::PngCompression::Fast), on_disk)
      << "the picture on disk is the latest page";

  // A page after a quiet refresh is drawn at once.
  now += PicturePacer::kInterval;
  const FileStamp latest = stamp(candidate_file(".png"));
  send(kepcandidate::kKEPSMessageTextInput, page_payload(5, "五"));
  ASSERT_TRUE(run_until([&] { return state_page() == 5 && !controller_.window.needs_display(); }));
  EXPECT_FALSE(stamp(candidate_file(".png")) == latest);
}

// After a picture drawn at start, nextPicture(t) gives the earliest time from t that is a full
// interval past the last picture. With 1 ms elapsed the wait is the interval less 1 ms; at or past
// the interval it is zero.
TEST(PicturePacerTest, OnePicturePerRefresh) {
  using namespace std::chrono;
  const PicturePacer::Clock::time_point start{};
  struct Case {
    PicturePacer::Clock::duration since_last;
    PicturePacer::Clock::duration wait;  // until the next picture may be drawn
  };
  const Case cases[] = {{0ms, PicturePacer::kInterval},
                        {1ms, PicturePacer::kInterval - 1ms},
                        {PicturePacer::kInterval - 1ns, 1ns},
                        {PicturePacer::kInterval, 0ms},
                        {1s, 0ms}};
  PicturePacer fresh;
  EXPECT_EQ(fresh.nextPicture(start), start) << "the first picture is never held back";
  for (const Case& c : cases) {
    // Each case gets a fresh pacer, so one case's picture cannot shift another's wait.
    PicturePacer pacer;
    pacer.pictureDrawn(start);
    EXPECT_EQ(pacer.nextPicture(start + c.since_last) - (start + c.since_last), c.wait)
        << duration_cast<nanoseconds>(c.since_last).count();
  }
}

TEST_F(WindowPaceTest, ThePageTheWindowShowsIsNotWrittenAgain) {
  controller_.handleMessage(kepcandidate::kKEPSMessageActivated, activation_payload());
  const std::string page = page_payload(2, "你好\x01你");
  controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, page);
  ASSERT_TRUE(controller_.window.is_visible());
  const std::uint64_t sequence = controller_.window.sequence();
  const FileStamp picture = stamp(candidate_file(".png"));
  const FileStamp state = stamp(candidate_file(".state"));

  for (std::int32_t id : {kepcandidate::kKEPSMessageTextInput, kepcandidate::kKEPSMessageShowCandidateWindow}) {
    // applyMessage only updates the window, and displayChangedWindows then draws. Both the
    // text-input and show messages are tried with the page already shown.
    controller_.applyMessage(id, page);
    EXPECT_FALSE(controller_.window.needs_display()) << id << ": nothing to draw";
    controller_.displayChangedWindows();
    EXPECT_EQ(controller_.window.sequence(), sequence) << id;
    EXPECT_EQ(stamp(candidate_file(".png")), picture) << id;
    EXPECT_EQ(stamp(candidate_file(".state")), state) << id;
  }
  // Hidden twice: one write; the same page after it shows the window again.
  controller_.handleMessage(kepcandidate::kKEPSMessageHiddenCandidateWindow, "");
  controller_.handleMessage(kepcandidate::kKEPSMessageHiddenCandidateWindow, "");
  // The second hide finds the window already hidden and adds nothing.
  EXPECT_EQ(controller_.window.sequence(), sequence + 1);
  // The same page after a hide counts as a change because the window becomes visible again.
  controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, page);
  EXPECT_TRUE(controller_.window.is_visible());
  EXPECT_EQ(controller_.window.sequence(), sequence + 2);

  // A new appearance draws the same page anew.
  kepcandidate::ComData red;
  red.setObject(4242, "PROCESS_ID");
  red.setObject("ff0000", "BACKGROUND_COLOR");
  // A new background colour alters the appearance, so the unchanged page payload draws a new
  // picture with the next sequence number.
  controller_.handleMessage(kepcandidate::kKEPSMessageActivated, red.data());
  controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, page);
  EXPECT_EQ(controller_.window.sequence(), sequence + 3);
  EXPECT_FALSE(stamp(candidate_file(".png")) == picture);
}

TEST_F(WindowPaceTest, ARenderFolderThatFailsIsReportedOncePerOutage) {
  controller_.handleMessage(kepcandidate::kKEPSMessageActivated, activation_payload());
  controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, page_payload(1, "一"));
  const fs::path windows = scratch_.path() / "render" / "windows";
  // The folder must exist first, so the outage below is a change from a working state.
  ASSERT_TRUE(fs::exists(windows / kProgramName));

  // The windows folder replaced by a file: every write fails.
  fs::remove_all(windows);
  { std::FILE* file = std::fopen(windows.c_str(), "w"); ASSERT_TRUE(file); std::fclose(file); }
  // Stderr is captured around the seven failing pages, 2 to 8, which must log exactly one line,
  // the refused one.
  testing::internal::CaptureStderr();
  for (int page = 2; page <= 8; ++page) {
    controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, page_payload(page, "第\x01页" + std::to_string(page)));
  }
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines_with(log, "\n"), 1) << log;
  EXPECT_EQ(count_lines_with(log, "window candidate not written: refused"), 1) << log;

  // Back again: said once, then quiet.
  fs::remove(windows);
  testing::internal::CaptureStderr();
  for (int page = 9; page <= 12; ++page) {
    // The folder is gone again, and the first write recreates it, as the picture checked below
    // shows.
    controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, page_payload(page, "好\x01页" + std::to_string(page)));
  }
  log = testing::internal::GetCapturedStderr();
  // Four good pages give one line naming the program; later successes stay quiet.
  EXPECT_EQ(log, std::string(kProgramName) + ": window candidate written again\n");
  EXPECT_EQ(shown_page(controller_.window), 12);
  EXPECT_TRUE(fs::exists(candidate_file(".png")));

  // A second outage is reported again.
  fs::remove_all(windows);
  { std::FILE* file = std::fopen(windows.c_str(), "w"); ASSERT_TRUE(file); std::fclose(file); }
  testing::internal::CaptureStderr();
  controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, page_payload(13, "再"));
  controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, page_payload(14, "次"));
  log = testing::internal::GetCapturedStderr();
  // The match leaves off the reason, so only the count of outage lines is checked.
  EXPECT_EQ(count_lines_with(log, "window candidate not written"), 1) << log;
}

}  // namespace
}  // namespace kepcandidatewindow
