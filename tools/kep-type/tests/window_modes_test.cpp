// While the candidate window program runs, kep-type shows the modes that program keeps in its
// status window's state, whether or not the status bar shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tests/test_support.h"
#include "platform/ui/window.h"
#include "type_screen.h"
#include "window_modes.h"

namespace kep_type {
namespace {

namespace fs = std::filesystem;
using platform::testing_support::ScopedEnv;
using platform::testing_support::TempDir;

// The status window as the window program writes it: hidden (no status bar), STATUS kept.
void write_status_window(platform::ui::Window& window,
                         std::optional<platform::plist::Dictionary> status) {
  if (status) window.show("STATUS", std::move(*status));
  std::error_code error;
  ASSERT_TRUE(window.display(error)) << error.message();
}

platform::plist::Dictionary status_of(bool english, bool full_width_punct, bool traditional,
                                      bool pinyin) {
  platform::plist::Dictionary status;
  status.set("ENGLISH", english);
  status.set("FULL_WIDTH_PUNCT", full_width_punct);
  status.set("FULL_WIDTH_ROMAN", false);
  status.set("TRADITIONAL", traditional);
  status.set("PINYIN", pinyin);
  return status;
}

TEST(WindowModesTest, TheStatusWindowsStateGivesTheModes) {
  TempDir render;
  ScopedEnv render_env("KEP_RENDER_DIR", render.path().string());
  EXPECT_FALSE(read_window_modes(render.path()));  // nothing written yet
  platform::ui::Window window("IMKKEPCandidateWindow", "status", {0, 0, 1, 1});
  write_status_window(window, std::nullopt);
  EXPECT_FALSE(read_window_modes(render.path()));  // no status kept yet

  struct Case {
    bool english, full_width_punct, traditional, pinyin;
    const char* line;
  };
  const Case cases[] = {
      {false, true, false, true, "中 | 全角标点 | 简体 | 全拼"},
      {true, true, false, true, "英 | 全角标点 | 简体 | 全拼"},
      {false, false, true, false, "中 | 半角标点 | 繁体 | 双拼"},
  };
  std::uint64_t last_sequence = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    write_status_window(window, status_of(c.english, c.full_width_punct, c.traditional, c.pinyin));
    const std::optional<WindowModes> modes = read_window_modes(render.path());
    ASSERT_TRUE(modes);
    EXPECT_TRUE(modes->modes.known);
    EXPECT_EQ(modes_line(modes->modes), c.line);
    EXPECT_GT(modes->sequence, last_sequence);
    last_sequence = modes->sequence;
  }
}

TEST(WindowModesTest, TheScreenShowsTheWindowProgramsModesWhileItServes) {
  TypeDocument document(64);
  CandidateStrip strip;  // gets no message while the window program serves the port
  InputModes window_modes;
  window_modes.known = true;
  window_modes.english = true;
  ScreenState state;
  state.document = &document;
  state.strip = &strip;
  state.window_program_serves = true;
  state.window_modes = &window_modes;
  TypeScreen screen;
  const std::string block = screen.draw(state, 80);
  EXPECT_EQ(block.substr(block.rfind("\r\n") + 2), "英 | 半角标点 | 简体 | 全拼");

  state.note = "menu item 77 does nothing: no such item (Ctrl-T lists them)";
  const std::string noted = screen.draw(state, 120);
  EXPECT_NE(noted.find("全拼  menu item 77 does nothing"), std::string::npos) << noted;
}

}  // namespace
}  // namespace kep_type
