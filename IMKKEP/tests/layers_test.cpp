// The server's folders are layers, lowest first: a file includes headers of its own folder and
// of those below it only, so that no layer needs what is built on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "CoreSource/tests/engine_test_support.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

// As IMKKEP/CMakeLists.txt lists them.
const std::vector<std::string> kLayers = {"base",    "companions", "engine",
                                          "windows", "controller", "app"};

// The layer's place; a folder that is no layer (tests) ranks above them all.
std::size_t rank(std::string_view folder) {
  std::size_t i = 0;
  while (i < kLayers.size() && kLayers[i] != folder) ++i;
  return i;
}

struct Scan {
  int files = 0;
  // "<layer>/<file>:<line>: <include>" for each include of a folder above the file's own.
  std::vector<std::string> upward;
};

// Scans the sources of every layer under `server`, the server's source folder.
Scan scan_layers(const fs::path& server) {
  static const std::regex kServerInclude(R"(^\s*#\s*include\s*["<]IMKKEP/([^/">]+)/)");
  Scan scan;
  for (const std::string& layer : kLayers) {
    if (!fs::is_directory(server / layer)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(server / layer)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      ++scan.files;
      std::ifstream source(entry.path());
      std::string line;
      for (int number = 1; std::getline(source, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, kServerInclude) && rank(match[1].str()) > rank(layer)) {
          scan.upward.push_back(fs::relative(entry.path(), server).string() + ":" +
                                std::to_string(number) + ": " + line);
        }
      }
    }
  }
  return scan;
}

TEST(ServerLayers, NoFolderOfTheServerIncludesOneAboveIt) {
  const Scan scan = scan_layers(fs::path(KEP_SOURCE_DIR) / "IMKKEP");
  EXPECT_GT(scan.files, 50) << "the server's sources were not found";
  EXPECT_THAT(scan.upward, ::testing::IsEmpty());
}

TEST(ServerLayers, TheScanFindsEachIncludeOfAHigherFolder) {
  const struct {
    const char* file;
    const char* line;
    bool upward;
  } cases[] = {
      {"engine/modes.cpp", R"(#include "IMKKEP/app/KEPAppDelegate.h")", true},
      {"windows/panel.cpp", R"(#include "IMKKEP/controller/KEPActiveInputArea.h")", true},
      {"companions/status.h", R"(  #  include "IMKKEP/engine/KEPInputModes.h")", true},
      {"base/menu.cpp", R"(#include <IMKKEP/windows/KEPServerWindows.h>)", true},
      {"controller/area.cpp", R"(#include "IMKKEP/tests/loop_wait.h")", true},
      {"controller/menu.cpp", R"(#include "IMKKEP/windows/KEPServerWindows.h")", false},
      {"windows/about.cpp", R"(#include "IMKKEP/windows/KEPAboutFace.h")", false},
      {"app/main.cpp", R"(#include "IMKKEP/base/KEPInputMenu.h")", false},
      {"base/log.cpp", R"(// #include "IMKKEP/app/KEPAppDelegate.h")", false},
      {"engine/notes.txt", R"(#include "IMKKEP/app/KEPAppDelegate.h")", false},
  };
  for (const auto& c : cases) {
    engine_test::TempDir server;
    fs::create_directories((server / c.file).parent_path());
    std::ofstream(server / c.file) << "// a source\n" << c.line << "\n";
    const Scan scan = scan_layers(server.path());
    if (c.upward) {
      EXPECT_THAT(scan.upward, ::testing::ElementsAre(std::string(c.file) + ":2: " + c.line))
          << c.file;
    } else {
      EXPECT_THAT(scan.upward, ::testing::IsEmpty()) << c.file;
    }
  }
}

}  // namespace
}  // namespace server_test
