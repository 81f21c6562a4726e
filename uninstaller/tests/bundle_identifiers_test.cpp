/*
 * Checks that preference_files_of turns each given bundle, and every bundle nested in its
 * Contents, into "<identifier>.plist". The list comes back sorted and without duplicates.
 * Identifiers that are no plain file name, bundles reached through a link, Info.plist files that
 * are links, and Info.plist files outside a bundle's Contents give nothing.
 */
#include "uninstaller/bundle_identifiers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "uninstaller/tests/uninstaller_test_support.h"

namespace {

namespace fs = std::filesystem;
using uninstaller_test::write_file;

// Writes the smallest Info.plist that still names a CFBundleIdentifier.
void write_info(const fs::path& bundle, const std::string& identifier) {
  write_file(bundle / "Contents/Info.plist",
             "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" + identifier +
                 "</string></dict></plist>");
}

TEST(BundleIdentifiersTest, EveryNestedBundleNamesItsSettingsFileAndNothingElseDoes) {
  platform::testing_support::TempDir dir;
  const fs::path app = dir.path() / "IMKKEP.app";
  const fs::path plugin = dir.path() / "Previewer.qlgenerator";
  write_info(app, "com.example.server");
  write_info(app / "Contents/SharedSupport/Updater.app", "com.example.updater");
  write_info(app / "Contents/SharedSupport/Prefs.app", "com.example.prefs");
  write_info(app / "Contents/SharedSupport/Prefs.app/Contents/PlugIns/Pane.bundle", "com.example.prefs.pane");
  // This repeats the updater's identifier, so the list holds "com.example.updater.plist" only
  // once.
  write_info(app / "Contents/SharedSupport/Twice.app", "com.example.updater");  // one file for both
  write_info(plugin, "com.example.previewer");
  // Not this system's to name: identifiers that are no plain file name, a bundle reached
  // through a link, an Info.plist that is itself a link, and one outside any Contents folder.
  write_info(app / "Contents/SharedSupport/Up.app", "../../escape");
  write_info(app / "Contents/SharedSupport/Hidden.app", ".hidden");
  write_info(dir.path() / "outside/Foreign.app", "com.example.foreign");
  // Foreign.app is reached only through this directory link, so it must not be named.
  fs::create_directory_symlink(dir.path() / "outside", app / "Contents/SharedSupport/Linked");
  write_info(dir.path() / "other", "com.example.other");
  fs::create_directories(app / "Contents/SharedSupport/LinkedInfo.app/Contents");
  // This Info.plist is itself a link to a readable file naming "com.example.other", so its text
  // must be ignored.
  fs::create_symlink(dir.path() / "other/Contents/Info.plist",
                     app / "Contents/SharedSupport/LinkedInfo.app/Contents/Info.plist");
  write_file(app / "Contents/Resources/Info.plist",
             "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.example.loose</string></dict></plist>");

  // The missing path adds nothing and does not stop the others. The order is plain string order:
  // "prefs.pane.plist" comes before "prefs.plist" because 'a' sorts before 'l'.
  EXPECT_EQ(kepuninstaller::preference_files_of({app, plugin, dir.path() / "missing"}),
            (std::vector<std::string>{"com.example.prefs.pane.plist", "com.example.prefs.plist",
                                      "com.example.previewer.plist", "com.example.server.plist",
                                      "com.example.updater.plist"}));
}

}  // namespace
