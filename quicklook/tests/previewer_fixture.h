// What the previewer's tests share: a scratch folder with its own temporary folder (TMPDIR), skin
// packages written with the skin pane's fixture writer, the staged plug-in opened once, and
// kep-qlmanage run as a child with its output captured.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/gfx/surface.h"
#include "preferences/skinpane/tests/skin_package_writer.h"
#include "quicklook/generator_host.h"

extern char** environ;

namespace quicklook::previewtest {

namespace fs = std::filesystem;

// Opens the staged bundle on first use through a function-local static, which C++ initialises only
// once even under several threads; a bundle that will not open throws, failing the calling test
// with the reason.
inline const GeneratorLibrary& staged_library() {
  static const GeneratorLibrary library = [] {
    std::string why;
    std::optional<GeneratorLibrary> opened = GeneratorLibrary::open(KEP_SKIN_PREVIEWER_BUNDLE, why);
    if (!opened) throw std::runtime_error(why);
    return *opened;
  }();
  return library;
}

// Red and blue differ by 170 in two channels, far beyond the tolerance of near, so neither can
// pass for the other.
inline constexpr platform::gfx::Pixel kRed{200, 30, 30, 255};
inline constexpr platform::gfx::Pixel kBlue{30, 30, 200, 255};

inline bool near(const platform::gfx::Pixel& a, const platform::gfx::Pixel& b) {
  // Each channel, alpha included, may differ by at most 8, so (205, 25, 35, 255) counts as near
  // kRed.
  const auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
  return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

inline int count_near(const platform::gfx::Surface& picture, const platform::gfx::Pixel& colour) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) count += near(picture.pixel(x, y), colour) ? 1 : 0;
  return count;
}

inline std::size_t distinct_pixels(const platform::gfx::Surface& picture) {
  std::set<std::uint32_t> seen;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const platform::gfx::Pixel p = picture.pixel(x, y);
      // Packs the four channels into one 32-bit key with red highest, so the set counts distinct
      // colours.
      seen.insert(static_cast<std::uint32_t>(p.red) << 24 | p.green << 16 | p.blue << 8 | p.alpha);
    }
  }
  return seen.size();
}

inline bool same_pixels(const platform::gfx::Surface& a, const platform::gfx::Surface& b) {
  // Pictures of different sizes never match; otherwise every pixel must be equal, with no
  // tolerance.
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

inline std::vector<fs::path> folder_entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  // The error_code overload leaves the iterator at its end on failure, so a missing or unreadable
  // folder gives an empty list.
  for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry.path());
  return entries;
}

struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs kep-qlmanage with `arguments`, TMPDIR set to `tmpdir`, stdout and stderr captured.
inline pid_t start_qlmanage(const std::vector<std::string>& arguments, const fs::path& tmpdir,
                            const fs::path& out_file, const fs::path& err_file) {
  // argv[0] is the kep-qlmanage path itself, since posix_spawn does not search PATH; argv and envp
  // point into words and environment, which must stay alive until the spawn returns.
  std::vector<std::string> words{KEP_QLMANAGE};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry = *variable;
    // The inherited TMPDIR and any KEP_ROOT are dropped, then TMPDIR is set to the given folder,
    // so the child's temporary files land where the test looks for leftovers.
    if (entry.substr(0, 7) == "TMPDIR=" || entry.substr(0, 9) == "KEP_ROOT=") continue;
    environment.emplace_back(entry);
  }
  environment.push_back("TMPDIR=" + tmpdir.string());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 are reopened on the log files, created owner-only and truncated, so each
  // run starts with empty logs.
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start kep-qlmanage");
  return pid;
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline RunResult finish_qlmanage(pid_t pid, const fs::path& out_file, const fs::path& err_file) {
  int status = 0;
  RunResult result;
  // Blocks until the child ends; status stays -1 when waitpid fails or a signal ended the child.
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = read_text(out_file);
  result.err = read_text(err_file);
  return result;
}

class PreviewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code error;
    // Each test gets a fresh scratch folder, and TMPDIR for this process points at its tmp
    // subfolder, so folder_entries can count the plug-in's leftovers.
    const std::optional<fs::path> made = platform::files::make_temp_directory({}, "kep-previewer-test.", error);
    ASSERT_TRUE(made) << error.message();
    scratch_ = *made;
    tmpdir_ = scratch_ / "tmp";
    fs::create_directories(tmpdir_);
    // Any old TMPDIR is kept so TearDown can restore it, or unset it when there was none.
    if (const char* old = std::getenv("TMPDIR")) saved_tmpdir_ = old;
    ::setenv("TMPDIR", tmpdir_.c_str(), 1);
  }

  void TearDown() override {
    if (saved_tmpdir_) {
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::error_code ignored;
    platform::files::remove_tree(scratch_, ignored);
  }

  // A skin package whose pictures are one colour, written at scratch/`folder`/`file`.
  fs::path package(const std::string& folder, const std::string& file, platform::gfx::Pixel colour) {
    // Parent folders are created first; the colour fills the skin's plain pictures, which the
    // pixel checks look for.
    const fs::path path = scratch_ / folder / file;
    fs::create_directories(path.parent_path());
    skinpane::fixture::SkinPackage skin;
    skin.plain = colour;
    skinpane::fixture::write_skin_package(path, skin);
    return path;
  }

  RunResult qlmanage(const std::vector<std::string>& arguments, const std::string& tag = "run") {
    // The tag names the log files, so two runs in one test, such as "p" and "t", keep separate
    // logs.
    const fs::path out = scratch_ / (tag + ".out");
    const fs::path err = scratch_ / (tag + ".err");
    return finish_qlmanage(start_qlmanage(arguments, tmpdir_, out, err), out, err);
  }

  fs::path scratch_;
  fs::path tmpdir_;
  std::optional<std::string> saved_tmpdir_;
};

}  // namespace quicklook::previewtest
