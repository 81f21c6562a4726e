// kep-skin install FILE.ssf: installs a skin package into the user's Skins folder as the skin
// pane does, so the pane lists it.
#include <cstdio>
#include <string>
#include <vector>

#include "candidatewindow/skin/skin_package.h"
#include "preferences/skinpane/skin_install.h"
#include "command_registry.h"

namespace {

int run(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    std::fprintf(stderr, "usage: kep-skin install FILE.ssf\n");
    return 2;
  }
  std::string error;
  const auto folder = kepskin::skins_folder(error);
  if (!folder) {
    std::fprintf(stderr, "kep-skin install: no Skins folder: %s\n", error.c_str());
    return 1;
  }
  const auto installed = skinpane::install_skin(arguments[0], *folder, &error);
  if (installed.empty()) {
    std::fprintf(stderr, "kep-skin install: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", installed.c_str());
  // Installing does not choose the skin: the settings do, as the skin pane writes them.
  std::printf("To show it, set in %s/imkkep.plist\n"
              "  EnableDaruzSkin to <true/> and SkinPath to <string>%s</string>\n"
              "(or choose the skin in the preferences' skin pane); the input-method server takes it\n"
              "at its next activation.\n",
              folder->parent_path().c_str(), installed.c_str());
  return 0;
}

const bool registered = kep_skin::register_command("install", run, "install FILE.ssf");

}  // namespace
