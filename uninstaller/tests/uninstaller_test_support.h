// Shared by the uninstallers' tests: a scratch root with the input method and the plug-in,
// a scratch home with the user's data, private runtime and picture folders, and stand-ins of
// the system's programs started from wherever a test copies them.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/plist.h"
#include "platform/process.h"
#include "platform/testing/eventually.h"
#include "platform/tests/test_support.h"
#include "uninstaller/uninstall_targets.h"

namespace uninstaller_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing_support::ScopedEnv;
using platform::testing_support::TempDir;

inline void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder only this user may enter, as the runtime and picture folders must be.
inline fs::path private_folder(const fs::path& path) {
  fs::create_directories(path);
  ::chmod(path.c_str(), 0700);
  return path;
}

using platform::testing_support::eventually;

// The scratch machine: root/ with the installed bundles, home/ with the user's data, and the
// runtime and picture folders, all pointed at by the environment for the test's life.
class Scratch {
 public:
  Scratch()
      : runtime_env_("KEP_RUNTIME_DIR", private_folder(dir_.path() / "run").string()),
        render_env_("KEP_RENDER_DIR", private_folder(dir_.path() / "render").string()),
        home_env_("HOME", (dir_.path() / "home").string()),
        root_env_("KEP_ROOT", (dir_.path() / "root").string()) {
    fs::create_directories(home());
    platform::files::reset_root_cache();
  }
  ~Scratch() {
    for (pid_t pid : started_) {
      std::error_code ignored;
      platform::process::send_signal(pid, SIGKILL, ignored);
      platform::process::wait_for_exit(pid, 20s);
    }
    platform::files::reset_root_cache();
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  fs::path path() const { return dir_.path(); }
  fs::path root() const { return dir_.path() / "root"; }
  fs::path home() const { return dir_.path() / "home"; }
  fs::path bundle() const { return root() / "Library/Input Methods/IMKKEP.app"; }
  fs::path plugin() const { return root() / "Library/QuickLook/KepSkinPreviewer.qlgenerator"; }
  fs::path data_folder() const { return home() / "Library/KEP"; }
  fs::path preferences() const { return home() / "Library/Preferences"; }
  fs::path render() const { return dir_.path() / "render"; }
  fs::path runtime() const { return dir_.path() / "run"; }

  // The staged bundles and their identifiers.
  std::vector<std::pair<fs::path, std::string>> bundles() const {
    const fs::path support = bundle() / "Contents/SharedSupport";
    return {{bundle(), "com.example.kep.inputmethod"},
            {support / "IMKKEPCandidateWindow.app", "com.example.kep.candidatewindow"},
            {support / "KEPUpdater.app", "com.example.kep.updater"},
            {support / "IMKKEPPreferences.app", "com.example.kep.preferences"},
            {support / "IMKKEPPreferences.app/Contents/PlugIns/Skin.bundle", "com.example.kep.preferences.skin"},
            {plugin(), "com.example.kep.previewer"}};
  }

  // The input method with a program, companions and a pane inside, and the previewer plug-in,
  // each bundle with its identifier.
  void install_system() const {
    for (const auto& [folder, identifier] : bundles()) {
      write_file(folder / "Contents/Info.plist", "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
                                                     identifier + "</string></dict></plist>");
    }
    write_file(bundle() / "Contents/MacOS/IMKKEP", "program");
    write_file(bundle() / "Contents/SharedSupport/IMKKEPCandidateWindow.app/Contents/MacOS/IMKKEPCandidateWindow",
               "companion");
    write_file(plugin() / "Contents/MacOS/KepSkinPreviewer", "plug-in");
  }

  // The settings files of the installed programs, as each names its own.
  std::vector<std::string> preference_files() const {
    std::vector<std::string> files;
    for (const auto& [folder, identifier] : bundles()) files.push_back(identifier + ".plist");
    return files;
  }

  // The data folder and every installed program's settings file, plus one of another
  // program that neither uninstaller may touch.
  void install_user_data() const {
    write_file(data_folder() / "udb.lib", "learned words");
    write_file(data_folder() / "Dictionary/1234.scel/version.info", "1");
    for (const std::string& file : preference_files()) write_file(preferences() / file, "<plist/>");
    write_file(preferences() / kForeignPreferences, "<plist/>");
  }
  static constexpr const char* kForeignPreferences = "com.example.editor.plist";
  static constexpr const char* kPreferencesProgramSettings = "com.example.kep.preferences.plist";

  // Copies the sleeper to `path` and starts it there; its pid.
  pid_t start_program(const fs::path& path, bool ignore_term = false) {
    fs::create_directories(path.parent_path());
    fs::copy_file(KEP_SLEEPER_PROGRAM, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    std::error_code error;
    std::vector<std::string> arguments;
    if (ignore_term) arguments.push_back("--ignore-term");
    const std::optional<pid_t> pid = platform::process::launch(path, arguments, error);
    EXPECT_TRUE(pid) << error.message();
    if (!pid) return -1;
    started_.push_back(*pid);
    // Started once the kernel reports the copy as its executable.
    EXPECT_TRUE(eventually([&] {
      std::error_code ignored;
      return fs::read_symlink("/proc/" + std::to_string(*pid) + "/exe", ignored) == path;
    }));
    // One that is to ignore SIGTERM does so only once its main has run.
    if (ignore_term) {
      EXPECT_TRUE(eventually([&] { return ignores_term(*pid); }));
    }
    return *pid;
  }

  // The wait status of a program this test started, once it ended (reaped, so it is never
  // signalled again); nullopt while it still runs after `bound`.
  std::optional<int> ended(pid_t pid, std::chrono::milliseconds bound = 30s) {
    std::optional<int> status = platform::process::wait_for_exit(pid, bound);
    if (status) std::erase(started_, pid);
    return status;
  }

 private:
  // Whether the kernel lists SIGTERM among the signals the process ignores.
  static bool ignores_term(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigIgn:", 0) != 0) continue;
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1)) & 1u;
    }
    return false;
  }

  TempDir dir_;
  ScopedEnv runtime_env_;
  ScopedEnv render_env_;
  ScopedEnv home_env_;
  ScopedEnv root_env_;
  std::vector<pid_t> started_;
};

// The names of the entries of a folder, sorted.
inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace uninstaller_test
