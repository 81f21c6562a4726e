// The staged program as a user meets it: its own process, a private HOME and runtime folder, a
// copy of its bundle inside a server bundle under a private root, and its control port.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/plist.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/tests/test_support.h"
#include "platform/ui/control_server.h"
#include "preferences/host/tests/pane_folder.h"

namespace preferences::testing_support {

using namespace std::chrono_literals;
using platform::testing_support::ScopedEnv;

// Gives each test a temporary root, HOME and runtime folder, points the program at them through
// environment variables, and builds the app bundle inside a server bundle under the root.
class StagedProgramTest : public ::testing::Test {
 protected:
  // Members are initialized in declaration order, so `temp_` exists before any path is taken from
  // it, and root_, server_ and app_ each build on the one before.
  StagedProgramTest()
      : root_(temp_.path() / "root"),
        server_(root_ / "Library/Input Methods/IMKKEP.app"),
        app_(server_ / "Contents/SharedSupport/IMKKEPPreferences.app"),
        home_(temp_.path() / "home"),
        runtime_(temp_.path() / "run"),
        root_env_("KEP_ROOT", root_.string()),
        home_env_("HOME", home_.string()),
        runtime_env_("KEP_RUNTIME_DIR", runtime_.string()),
        render_env_("KEP_RENDER_DIR", std::nullopt),
        debug_env_("KEP_PREFERENCES_DEBUG", std::nullopt) {
    fs::create_directories(home_);
    fs::create_directories(runtime_);
    // The runtime folder is owner-only (0700).
    fs::permissions(runtime_, fs::perms::owner_all);
    // Two levels up from the staged executable is its Contents folder, the base of the relative
    // names copied below.
    const fs::path staged = fs::path(KEP_STAGED_PREFERENCES).parent_path().parent_path();
    fs::create_directories(app_ / "Contents/MacOS");
    fs::create_directories(app_ / "Contents/Resources/English.lproj");
    // Only these four files are copied; panes come from add_staged_panes or panes().
    for (const char* file : {"Info.plist", "MacOS/IMKKEPPreferences", "Resources/imkkep.plist",
                             "Resources/English.lproj/Localizable.strings"}) {
      fs::copy_file(staged / file, app_ / "Contents" / file);
    }
    fs::create_directories(server_ / "Contents/Resources");
    // The server bundle's Info.plist holds only its bundle identifier; a save error is ignored.
    Dictionary info;
    info.set("CFBundleIdentifier", Value("com.corvana.inputmethod.IMKKEP"));
    std::error_code error;
    platform::plist::save_atomic(server_ / "Contents/Info.plist", Value(info), error);
    // The shipped settings become the server's resource, the file the restore tests compare
    // against.
    fs::copy_file(KEP_SHIPPED_SETTINGS, server_ / "Contents/Resources/imkkep.plist");
  }

  // Kills every process not yet reaped by exit_status and waits up to 10s for each.
  ~StagedProgramTest() override {
    for (pid_t pid : pids_) {
      std::error_code error;
      platform::process::send_signal(pid, SIGKILL, error);
      platform::process::wait_for_exit(pid, 10s);
    }
  }

  // The pane bundles staged beside the program, copied as they are installed.
  void add_staged_panes() {
    // A recursive copy that overwrites files already there.
    const fs::path staged =
        fs::path(KEP_STAGED_PREFERENCES).parent_path().parent_path() / "SharedSupport";
    fs::copy(staged, app_ / "Contents/SharedSupport",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  testing_support::PaneFolder& panes() {
    // Made on first use, over the app's SharedSupport folder.
    if (!panes_) panes_.emplace(app_ / "Contents/SharedSupport");
    return *panes_;
  }

  // Starts the program with no arguments; on failure it records a test failure, returns -1 and
  // tracks nothing.
  pid_t launch() {
    std::error_code error;
    const fs::path program = app_ / "Contents/MacOS/IMKKEPPreferences";
    auto pid = platform::process::launch(program, {}, error);
    EXPECT_TRUE(pid) << error.message();
    if (!pid) return -1;
    pids_.push_back(*pid);
    return *pid;
  }
  // The exit status of a program that ends by itself, within a generous bound.
  std::optional<int> exit_status(pid_t pid) {
    // If the program is still running after 60s this gives nullopt, and the pid stays tracked so
    // the destructor kills it.
    auto status = platform::process::wait_for_exit(pid, 60s);
    if (!status) return std::nullopt;
    std::erase(pids_, pid);
    // A signal death maps to 128 plus the signal, as shells report it; SIGKILL (9) reads 137.
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
  }

  // Opens the port anew for each command; failures come back as text, so an ASSERT_EQ against "ok"
  // prints the reason.
  static std::string control(const std::string& command) {
    std::error_code error;
    auto remote = platform::ports::RemotePort::open(
        platform::ui::control_port_name("IMKKEPPreferences"), error);
    if (!remote) return "unreachable: " + error.message();
    auto reply = remote->send(1, command, 10s, 10s);
    return reply.data ? *reply.data : "no reply";
  }

  fs::path window_file(const std::string& name) const {
    return runtime_ / "windows/IMKKEPPreferences" / name;
  }
  Dictionary read_dictionary(const fs::path& file) const {
    std::error_code error;
    auto value = platform::plist::read_file(file, error);
    // A missing, unreadable or non-dictionary file reads as an empty dictionary, so callers just
    // see missing keys.
    return value && value->as_dictionary() ? *value->as_dictionary() : Dictionary{};
  }
  static std::string text(const Dictionary& dict, std::string_view key) {
    const Value* value = dict.find(key);
    return value && value->string_value() ? *value->string_value() : "<none>";
  }
  // Waits (up to a minute) for the window state's `key` ("shows.KEY" for what the window
  // shows) to read `expected` (booleans read "1" and "0").
  bool wait_for_state(std::string_view key, const std::string& expected,
                      const std::string& window = "Preferences.state") {
    // "shows." is 6 characters; "shows.answer" looks up "answer" inside the state's "shows"
    // dictionary.
    const bool shown = key.starts_with("shows.");
    if (shown) key.remove_prefix(6);
    auto deadline = std::chrono::steady_clock::now() + 60s;
    // Re-reads the file every 50ms; a file not yet written reads as empty and simply fails this
    // round.
    while (std::chrono::steady_clock::now() < deadline) {
      Dictionary state = read_dictionary(window_file(window));
      if (shown) {
        const Value* shows = state.find("shows");
        state = shows && shows->as_dictionary() ? *shows->as_dictionary() : Dictionary{};
      }
      if (text(state, key) == expected) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // Once the state's `key` reads `expected`, closes the window, which ends the program.
  void close_after(pid_t pid, std::string_view key, const std::string& expected) {
    // The key is streamed so that a timeout says which key was waited for.
    EXPECT_TRUE(wait_for_state(key, expected)) << key;
    ASSERT_EQ(control("close Preferences"), "ok");
    EXPECT_EQ(exit_status(pid), 0);
  }
  static std::vector<std::string> toolbar_items(const Dictionary& state) {
    std::vector<std::string> names;
    const Value* toolbar = state.find("toolbar");
    if (!toolbar || !toolbar->as_dictionary()) return names;
    const Value* items = toolbar->as_dictionary()->find("items");
    if (!items || !items->as_array()) return names;
    // Toolbar items that are not text appear as empty names.
    for (const auto& each : *items->as_array()) names.push_back(each.string_value().value_or(""));
    return names;
  }

  TempDir temp_;
  fs::path root_;
  fs::path server_;
  fs::path app_;
  fs::path home_;
  fs::path runtime_;
  ScopedEnv root_env_;
  ScopedEnv home_env_;
  ScopedEnv runtime_env_;
  ScopedEnv render_env_;
  ScopedEnv debug_env_;
  std::optional<testing_support::PaneFolder> panes_;
  std::vector<pid_t> pids_;
};

}  // namespace preferences::testing_support
