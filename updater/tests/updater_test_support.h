// What the updater's tests share: files written whole, and a scratch world for the controller
// (a home with its data folder, a root prefix with the installed input method, private runtime
// and render folders).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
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

}  // namespace updater_test
