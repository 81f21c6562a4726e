// kep-skin: reads, installs and cuts skin packages the way the candidate window does.
#include <cstdio>
#include <string>
#include <vector>

#include "command_registry.h"
#include "platform/tool_usage.h"

namespace {

// Lists one usage line for each registered command, in the order commands() iterates them, then
// the notes shared by all commands; help and usage errors print the same text.
std::string usage_text() {
  std::string text = "usage: kep-skin COMMAND ARGUMENTS\n";
  for (const auto& [name, entry] : kep_skin::commands()) text += "  kep-skin " + entry.usage + "\n";
  text +=
      "DIR is a skin folder holding skin.ini and its pictures; NAME a scheme of it: scheme_h1,\n"
      "scheme_h2, scheme_v1 or scheme_v2. install unpacks a skin package into\n"
      "$HOME/Library/KEP/Skins/<package name> and says how to choose it.\n"
      "A package (.ssf) is a zip archive of one skin folder, skin.ini at its top or in its one\n"
      "top-level folder; make one from a folder with\n"
      "  python3 -m zipfile -c NAME.ssf DIR\n";
  return text;
}

int usage() { return kep_tool::usage_error(usage_text()); }

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(usage_text());
  if (argc < 2) return usage();
  // Commands add themselves through register_command in static initializers, as
  // install_command.cpp does for "install", so any command linked in is found here.
  const auto found = kep_skin::commands().find(argv[1]);
  if (found == kep_skin::commands().end()) {
    std::fprintf(stderr, "kep-skin: unknown command '%s'\n", argv[1]);
    return usage();
  }
  // The command sees only the words after its name: "kep-skin install a.ssf" passes {"a.ssf"}. Its
  // return value becomes the exit status.
  return found->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
