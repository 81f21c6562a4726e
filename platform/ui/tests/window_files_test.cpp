// What a window writes and where: the render folder must be private to the user, and a window
// that looks as it did at its last display is not written again.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using test_support::RenderDir;

// Identifies one version of a file. A write in place keeps the inode but moves the status-change
// time, and a rename over the path brings a new inode, so equal stamps mean the file was left
// untouched.
struct FileStamp {
  ino_t inode = 0;
  // Compared to the nanosecond, since two writes within one second share tv_sec.
  struct timespec changed {};
  bool operator==(const FileStamp& other) const {
    return inode == other.inode && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The file's inode and change time: an atomic rewrite gives it a new inode.
FileStamp stamp(const fs::path& path) {
  // lstat, not stat, so a link at the path is stamped itself rather than its target. EXPECT rather
  // than ASSERT because a fatal assertion needs a void function; a failed call returns a zeroed
  // stamp.
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return FileStamp{info.st_ino, info.st_ctim};
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file-type bits, so a
// folder compares directly with 0700. lstat reports a link's own mode.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// create_directories gives new folders the umask's default mode, so the exact mode is set
// afterwards, on the last folder only. A failed chmod ends this helper with a fatal failure, while
// the calling test goes on.
void make_folder(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A folder that belongs to another user: as root, one given away; otherwise /, root's.
fs::path foreign_folder(const fs::path& scratch) {
  // Not root: / belongs to root, so it is another user's folder. As root, the new 0700 folder is
  // handed to another uid and group, and the window must refuse it although its mode is private.
  if (::geteuid() != 0) return "/";
  fs::path foreign = scratch / "foreign";
  make_folder(foreign, 0700);
  EXPECT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  return foreign;
}

// Each case plants one fault in a fresh render folder. The display must fail with the case's error
// and say "refused", count no page, and put nothing in `elsewhere`, the private folder that every
// planted link points at.
TEST(WindowFilesTest, RenderFoldersOthersCouldReachAreRefusedAndNothingIsWrittenThroughThem) {
  TempDir scratch;
  const fs::path elsewhere = scratch.path() / "elsewhere";
  make_folder(elsewhere, 0700);

  // plant is a plain function pointer, so the case lambdas capture nothing and take what they need
  // as arguments.
  struct Case {
    const char* what;
    // Prepares the render folder's place and returns the value of KEP_RENDER_DIR.
    fs::path (*plant)(const fs::path& root, const fs::path& elsewhere);
    std::errc expected;
  };
  // Links along the path are expected to give not_a_directory; folders that are too open or
  // foreign give permission_denied.
  const Case cases[] = {
      {"a render folder others may write to",
       [](const fs::path& root, const fs::path&) {
         // The chmod after creation sets every group and other bit, whatever the umask.
         make_folder(root, 0777);
         return root;
       },
       std::errc::permission_denied},
      {"a render folder others may read",
       [](const fs::path& root, const fs::path&) {
         // Group may read and enter, others nothing: read access alone is enough to be refused.
         make_folder(root, 0750);
         return root;
       },
       std::errc::permission_denied},
      {"a render folder of another user",
       [](const fs::path& root, const fs::path&) { return foreign_folder(root.parent_path()); },
       std::errc::permission_denied},
      {"a link as the render folder",
       [](const fs::path& root, const fs::path& elsewhere) {
         // root itself is a link to a private, valid folder, so following it would write into
         // `elsewhere`.
         fs::create_symlink(elsewhere, root);
         return root;
       },
       std::errc::not_a_directory},
      {"a planted windows link",
       [](const fs::path& root, const fs::path& elsewhere) {
         make_folder(root, 0700);
         // root is acceptable here; only its windows subfolder is a link.
         fs::create_symlink(elsewhere, root / "windows");
         return root;
       },
       std::errc::not_a_directory},
      {"a planted link for the program",
       [](const fs::path& root, const fs::path& elsewhere) {
         // create_directories leaves root at the umask's default mode. The chmod below makes it
         // private, so the link is this case's only fault.
         make_folder(root / "windows", 0700);
         ::chmod(root.c_str(), 0700);
         fs::create_symlink(elsewhere, root / "windows" / "TestProgram");
         return root;
       },
       std::errc::not_a_directory},
      {"a windows folder made by someone else, open to all",
       [](const fs::path& root, const fs::path&) {
         make_folder(root, 0700);
         // root is private; only the windows folder is open to all.
         make_folder(root / "windows", 0777);
         return root;
       },
       std::errc::permission_denied},
      {"a program folder others may enter",
       [](const fs::path& root, const fs::path&) {
         // The two chmods below narrow the parents that create_directories made, leaving 0755 on
         // the program folder, which lets others enter, as the one fault.
         make_folder(root / "windows" / "TestProgram", 0755);
         ::chmod((root / "windows").c_str(), 0700);
         ::chmod(root.c_str(), 0700);
         return root;
       },
       std::errc::permission_denied},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Each case gets its own folder, render1 to render8, so render1 is the world-writable folder
    // checked after the loop.
    const fs::path root = scratch.path() / ("render" + std::to_string(++number));
    // In the foreign case the returned folder is not root, and root is never created.
    const fs::path configured = c.plant(root, elsewhere);
    ScopedEnv env("KEP_RENDER_DIR", configured.string());
    Window window("TestProgram", "panel", Rect{0, 0, 8, 8});
    window.order_front();
    std::error_code error;
    EXPECT_FALSE(window.display(error)) << c.what;
    EXPECT_EQ(error, c.expected) << c.what << ": " << error.message();
    EXPECT_NE(error.message().find("refused"), std::string::npos) << c.what << ": " << error.message();
    // A refused display counts no page.
    EXPECT_EQ(window.sequence(), 0u) << c.what;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what << ": written through a link";
  }
  // scratch/foreign exists only when run as root, and it must stay empty.
  if (::geteuid() == 0) EXPECT_TRUE(fs::is_empty(scratch.path() / "foreign"));
  // The first case's folder keeps 0777: the window refuses it rather than tightening it.
  EXPECT_EQ(mode_of(scratch.path() / "render1"), 0777u) << "refused, not silently changed";
}

// A window keeps the folder it checked at its first write; what happens to the folder between
// pages is judged again at the next one.
TEST(WindowFilesTest, AFolderChangedBetweenPagesIsCheckedAgain) {
  TempDir scratch;
  const fs::path elsewhere = scratch.path() / "elsewhere";
  make_folder(elsewhere, 0700);
  struct Case {
    const char* what;
    // Changes the render folder `root` after the first page; returns the second page's
    // KEP_RENDER_DIR.
    fs::path (*change)(const fs::path& root, const fs::path& elsewhere);
    // The error of the second page; none when it is written to the second page's folder.
    std::optional<std::errc> refused;
  };
  // A removed folder or a newly configured root gets the second page. A link or an open folder put
  // where the checked one was is refused.
  const Case cases[] = {
      {"the program's folder removed",
       [](const fs::path& root, const fs::path&) {
         // The window must make the program folder again rather than rely on the one it checked
         // being there.
         fs::remove_all(root / "windows" / "TestProgram");
         return root;
       },
       std::nullopt},
      {"the program's folder replaced by a link",
       [](const fs::path& root, const fs::path& elsewhere) {
         fs::remove_all(root / "windows" / "TestProgram");
         fs::create_symlink(elsewhere, root / "windows" / "TestProgram");
         return root;
       },
       std::errc::not_a_directory},
      {"the program's folder replaced by one others may enter",
       [](const fs::path& root, const fs::path&) {
         fs::remove_all(root / "windows" / "TestProgram");
         make_folder(root / "windows" / "TestProgram", 0755);
         return root;
       },
       std::errc::permission_denied},
      {"another render folder configured",
       [](const fs::path& root, const fs::path&) { return root.parent_path() / (root.filename().string() + "-new"); },
       std::nullopt},
  };
  int number = 0;
  for (const Case& c : cases) {
    const fs::path root = scratch.path() / ("render" + std::to_string(++number));
    // Held in an optional so the first ScopedEnv can be destroyed before a second one for the same
    // variable is made.
    std::optional<ScopedEnv> env;
    env.emplace("KEP_RENDER_DIR", root.string());
    Window window("TestProgram", "panel", Rect{0, 0, 8, 8});
    window.order_front();
    std::error_code error;
    // The first page checks and uses root, giving sequence 1.
    ASSERT_TRUE(window.display(error)) << c.what << ": " << error.message();
    const fs::path second = c.change(root, elsewhere);
    env.reset();
    env.emplace("KEP_RENDER_DIR", second.string());
    // show changes the state, so the second display has a new page to write.
    window.show("page", 2);
    const bool written = window.display(error);
    if (c.refused) {
      EXPECT_FALSE(written) << c.what;
      EXPECT_EQ(error, *c.refused) << c.what << ": " << error.message();
      // The refused page is not counted; the sequence stays at the first page's.
      EXPECT_EQ(window.sequence(), 1u) << c.what;
    } else {
      EXPECT_TRUE(written) << c.what << ": " << error.message();
      std::optional<plist::Value> state =
          plist::read_file(second / "windows" / "TestProgram" / "panel.state", error);
      ASSERT_TRUE(state && state->as_dictionary()) << c.what << ": " << error.message();
      // Sequence 2 in that folder's state shows it got the page that followed the first.
      EXPECT_EQ(state->as_dictionary()->find("sequence")->integer_value(), 2) << c.what;
      EXPECT_TRUE(fs::exists(second / "windows" / "TestProgram" / "panel.png")) << c.what;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what << ": written through a link";
  }
}

// A failure on the picture still leaves the state file and the sequence it names.
TEST(WindowFilesTest, APictureThatCannotBeWrittenLeavesTheStateWritten) {
  RenderDir render;
  Window window("TestProgram", "big", Rect{0, 0, 200, 200});
  window.order_front();
  std::error_code error;
  // The picture (160 kB of pixels) is past the file-size limit; the state (a few kB) is not.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
  const auto saved_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered, so the unchanged hard limit lets it be raised back. 64 × 1024
  // = 65536 bytes, below the 200 × 200 × 4 = 160000 bytes of pixels.
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The limit and the handler are put back straight after, before any assertion can end the test
  // with the process still limited.
  const bool written = window.display(error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, saved_handler);
  EXPECT_FALSE(written);
  // file_too_large is the errc that matches EFBIG.
  EXPECT_EQ(error, std::errc::file_too_large) << error.message();
  EXPECT_EQ(window.sequence(), 1u);
  // No partial picture is left at the final name.
  EXPECT_FALSE(fs::exists(render.file("big.png")));
  std::optional<plist::Value> state = plist::read_file(render.file("big.state"), error);
  ASSERT_TRUE(state && state->as_dictionary()) << error.message();
  EXPECT_EQ(state->as_dictionary()->find("sequence")->integer_value(), 1);

  // With the limit lifted, the same window writes its picture.
  ASSERT_TRUE(window.display(error)) << error.message();
  EXPECT_TRUE(fs::exists(render.file("big.png")));
}

TEST(WindowFilesTest, MissingRenderFoldersAreCreatedPrivate) {
  TempDir scratch;
  // Two missing levels, a and render, sit above the windows folders.
  const fs::path root = scratch.path() / "a" / "render";
  ScopedEnv env("KEP_RENDER_DIR", root.string());
  Window window("TestProgram", "panel", Rect{0, 0, 8, 8});
  std::error_code error;
  ASSERT_TRUE(window.display(error)) << error.message();
  // Every folder the display had to make is 0700, including the one above the render folder.
  for (const fs::path& folder : {scratch.path() / "a", root, root / "windows", root / "windows" / "TestProgram"}) {
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
  }
  ASSERT_TRUE(window.state_path(error));
  EXPECT_TRUE(fs::exists(*window.state_path(error)));
}

// Draws a square of `colour` in the window's top-left corner.
struct Square {
  // 1 is full red. Lowering it changes the pixels that the window's drawer paints.
  double red = 1;
  void operator()(gfx::Surface& picture) const {
    // The context draws on the picture's own surface. Destroying the context at the end leaves the
    // surface with the picture.
    cairo_t* cairo = cairo_create(picture.cairo());
    cairo_set_source_rgb(cairo, red, 0, 0);
    // cairo's origin is the top-left corner, so this covers the 4 × 4 points there.
    cairo_rectangle(cairo, 0, 0, 4, 4);
    cairo_fill(cairo);
    cairo_destroy(cairo);
  }
};

TEST(WindowFilesTest, AWindowThatLooksAsItDidIsNotWrittenAgain) {
  RenderDir render;
  Window window("TestProgram", "same", Rect{10, 20, 30, 20});
  // Shared with the drawer, so setting red later changes what the same drawer paints.
  auto square = std::make_shared<Square>();
  window.set_content_drawer([square](gfx::Surface& picture) { (*square)(picture); });
  window.show("page", 1);
  window.order_front();
  std::error_code error;
  // The first display_if_needed writes both files as sequence 1. The stamps taken next are what
  // each unchanged case must keep.
  ASSERT_TRUE(window.display_if_needed(error)) << error.message();
  ASSERT_EQ(window.sequence(), 1u);
  const FileStamp picture = stamp(render.file("same.png"));
  const FileStamp state = stamp(render.file("same.state"));

  // Setters given what the window already has, and a content that draws the same.
  const std::vector<std::pair<const char*, std::function<void()>>> unchanged = {
      {"the same frame", [&] { window.set_frame(Rect{10, 20, 30, 20}); }},
      {"the same shows", [&] { window.show("page", 1); }},
      {"ordered front again", [&] { window.order_front(); }},
      {"the same title, level and alpha",
       [&] {
         window.set_title("");
         window.set_level(kNormalWindowLevel);
         window.set_alpha(1.0);
       }},
      {"the content marked but drawing the same", [&] { window.set_needs_display(); }},
  };
  // Each case must succeed, clear needs_display and leave both files' inode and change time as
  // they were, so not even an identical rewrite happens.
  for (const auto& [what, change] : unchanged) {
    change();
    EXPECT_TRUE(window.display_if_needed(error)) << what << ": " << error.message();
    EXPECT_EQ(window.sequence(), 1u) << what;
    EXPECT_FALSE(window.needs_display()) << what;
    EXPECT_EQ(stamp(render.file("same.png")), picture) << what;
    EXPECT_EQ(stamp(render.file("same.state")), state) << what;
  }

  // What does change is written: the content, then the state alone.
  square->red = 0.5;
  // Half red draws different pixels, so the picture is written again.
  window.set_needs_display();
  ASSERT_TRUE(window.display_if_needed(error)) << error.message();
  EXPECT_EQ(window.sequence(), 2u) << "the content draws differently";
  EXPECT_FALSE(stamp(render.file("same.png")) == picture);
  // Same content, new state: only the state differs, yet it takes a new sequence.
  window.show("page", 2);
  ASSERT_TRUE(window.display_if_needed(error));
  EXPECT_EQ(window.sequence(), 3u) << "the state changed";

  // Hidden and hidden again: one write.
  window.order_out();
  // Hiding is a change and is written as sequence 4.
  ASSERT_TRUE(window.display_if_needed(error));
  window.order_out();
  // Hidden again and marked: nothing differs, so nothing is written and the sequence stays 4.
  window.set_needs_display();
  ASSERT_TRUE(window.display_if_needed(error));
  EXPECT_EQ(window.sequence(), 4u);

  // display() itself always writes.
  ASSERT_TRUE(window.display(error));
  EXPECT_EQ(window.sequence(), 5u);
}

TEST(WindowFilesTest, DisplaysReplaceTheFilesAndLeaveNothingElseBehind) {
  RenderDir render;
  // Made beforehand so the leftovers can be planted. create_directories uses the umask's mode,
  // hence the chmods to 0700.
  const fs::path folder = render.dir.path() / "windows" / "TestProgram";
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.parent_path().c_str(), 0700), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  // What an interrupted write left long ago, and one that may still be under way.
  const fs::path stale = folder / ".panel.png.Ab12Cd";
  const fs::path young = folder / ".panel.state.Ef34Gh";
  for (const fs::path& left : {stale, young}) {
    std::FILE* file = std::fopen(left.c_str(), "w");
    ASSERT_TRUE(file);
    std::fclose(file);
  }
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // Ages the first leftover by an hour; the second keeps its creation time.
  fs::last_write_time(stale, long_ago);

  Window window("TestProgram", "panel", Rect{0, 0, 12, 6});
  window.order_front();
  std::error_code error;
  std::vector<FileStamp> states;
  for (int page = 1; page <= 3; ++page) {
    window.show("page", page);
    // display always writes, so each page replaces both files.
    ASSERT_TRUE(window.display(error)) << error.message();
    states.push_back(stamp(render.file("panel.state")));
    std::optional<plist::Value> state = plist::read_file(render.file("panel.state"), error);
    ASSERT_TRUE(state && state->as_dictionary()) << error.message();
    // The state's sequence follows the page: 1, 2, 3.
    EXPECT_EQ(state->as_dictionary()->find("sequence")->integer_value(), page);
    // The folder is private, but the files in it are 0644.
    EXPECT_EQ(mode_of(render.file("panel.state")), 0644u);
    EXPECT_EQ(mode_of(render.file("panel.png")), 0644u);
  }
  // Differing inodes show the state was renamed over, not overwritten.
  EXPECT_NE(states[0].inode, states[1].inode) << "replaced, not rewritten in place";
  std::vector<std::string> names;
  // directory_iterator skips . and .. and lists in no set order, hence the sort.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // The hour-old leftover is gone. The fresh one is kept, beside the two written files.
  EXPECT_EQ(names, (std::vector<std::string>{".panel.state.Ef34Gh", "panel.png", "panel.state"}));
}

TEST(WindowFilesTest, AfterAFailedDisplayTheSameWindowIsWrittenAgain) {
  TempDir scratch;
  // Not created yet; the first display makes it.
  const fs::path root = scratch.path() / "render";
  ScopedEnv env("KEP_RENDER_DIR", root.string());
  Window window("TestProgram", "retry", Rect{0, 0, 8, 8});
  window.order_front();
  std::error_code error;
  ASSERT_TRUE(window.display_if_needed(error)) << error.message();
  // The window's folder replaced by a file: the display fails.
  fs::remove_all(root / "windows" / "TestProgram");
  { std::FILE* file = std::fopen((root / "windows" / "TestProgram").c_str(), "w"); ASSERT_TRUE(file); std::fclose(file); }
  // A new page gives display_if_needed something to write into the blocked folder.
  window.show("page", 2);
  EXPECT_FALSE(window.display_if_needed(error));
  EXPECT_EQ(error, std::errc::not_a_directory) << error.message();
  // With the blocking file gone, the path is free again.
  fs::remove(root / "windows" / "TestProgram");
  // Nothing changed since the failed display, yet what it would have written is missing.
  window.set_needs_display();
  // The failed attempt must not count as displayed, so this call writes.
  ASSERT_TRUE(window.display_if_needed(error)) << error.message();
  // The first page, then this one: the failed attempt counted none.
  EXPECT_EQ(window.sequence(), 2u);
  EXPECT_TRUE(fs::exists(root / "windows" / "TestProgram" / "retry.png"));
}

}  // namespace
}  // namespace platform::ui
