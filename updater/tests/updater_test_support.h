// What the updater's tests share: files written whole, and a scratch world for the controller
// (a home with its data folder, a root prefix with the installed input method, private runtime
// and render folders).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/plist.h"
#include "platform/testing/eventually.h"
#include "platform/tests/test_support.h"

namespace updater_test {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Scratch {
 public:
  Scratch()
      : root_env_("KEP_ROOT", (temp_.path() / "root").string()),
        home_env_("HOME", (temp_.path() / "home").string()),
        runtime_env_("KEP_RUNTIME_DIR", (temp_.path() / "run").string()),
        render_env_("KEP_RENDER_DIR", (temp_.path() / "run/render").string()) {
    fs::create_directories(root());
    fs::create_directories(data_folder());
    fs::create_directories(temp_.path() / "run/render");
    fs::permissions(temp_.path() / "run", fs::perms::owner_all);
    fs::permissions(temp_.path() / "run/render", fs::perms::owner_all);
    platform::files::reset_root_cache();
    write_file(input_method() / "Contents/Resources/kepver.txt", "1 2 0\n");
  }
  ~Scratch() { platform::files::reset_root_cache(); }

  const fs::path& path() const { return temp_.path(); }
  fs::path root() const { return temp_.path() / "root"; }
  fs::path home() const { return temp_.path() / "home"; }
  fs::path data_folder() const { return home() / "Library/KEP"; }
  fs::path input_method() const { return root() / "Library/Input Methods/IMKKEP.app"; }

 private:
  platform::testing_support::TempDir temp_;
  platform::testing_support::ScopedEnv root_env_;
  platform::testing_support::ScopedEnv home_env_;
  platform::testing_support::ScopedEnv runtime_env_;
  platform::testing_support::ScopedEnv render_env_;
};

// Bytes no compression shrinks, so a package served in pieces takes as many as its image.
inline std::string incompressible(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

using platform::testing_support::eventually;

// The updater programs' own settings for a test: no wait before the first look, the service
// at `service_url`.
inline void write_program_defaults(const Scratch& scratch, const std::string& service_url) {
  write_file(scratch.home() / "Library/Preferences/com.corvana.kepupdater.imkkep.plist",
             "<plist version=\"1.0\"><dict><key>KEPUpdaterStartWait</key><real>0</real>"
             "<key>KEPUpdateURL</key><string>" + service_url + "</string></dict></plist>");
}

// Whether a program's window file says the window is shown.
inline bool window_shown(const Scratch& scratch, const std::string& window) {
  const std::optional<platform::plist::Value> state =
      platform::plist::parse(read_file(scratch.path() / "run/render/windows/KEPUpdater" / (window + ".state")));
  const platform::plist::Dictionary* values = state ? state->as_dictionary() : nullptr;
  const platform::plist::Value* visible = values ? values->find("visible") : nullptr;
  return visible != nullptr && visible->bool_value() == true;
}

}  // namespace updater_test
