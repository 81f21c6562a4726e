// Developer driver for the input engine: runs one engine task per subcommand.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "CoreSource/base/datafolder.h"
#include "interactive_command.h"
#include "keys_command.h"
#include "split_command.h"
#include "table_commands.h"
#include "terminal.h"
#include "platform/tool_usage.h"

namespace {

// run receives only the arguments after the subcommand name.
struct Subcommand {
  const char* name;
  const char* arguments;
  const char* summary;
  int (*run)(int argc, char** argv);
};

// The shipped resources the engine resolves; "!" marks those never taken from the data folder.
constexpr const char* kEngineResources[] = {
    "pinyin.db", "pinyin2.db", "fzm.db", "punct.def", "!hzdb.db", "!hzdb.info",
    "!system.dict", "imkkep.plist", "vmode.txt", "abbr.txt",
};

// Sets up what every subcommand needs: the resource bundle and the data folder.
bool start_engine() {
  // The first three steps of start_engine_host, without loading settings or starting the engine.
  // That is enough for paths.
  if (ime_set_default_resources() != 0) {
    std::fprintf(stderr, "kep-engine: the default resource folder cannot be named\n");
    return false;
  }
  if (ime_data_folder_quiet() == nullptr) {
    std::fprintf(stderr, "kep-engine: %s\n", ime_data_folder_error().c_str());
    return false;
  }
  if (ime_make_data_folder() != 0) {
    std::fprintf(stderr, "kep-engine: cannot create the data folder %s\n", QAGetAppSupportPath());
    return false;
  }
  return true;
}

// argc counts only the arguments after "paths".
int run_paths(int argc, char**) {
  if (argc != 0) {
    std::fprintf(stderr, "kep-engine: paths takes no arguments\n");
    return 2;
  }
  if (!start_engine()) return 1;
  std::printf("data folder: %s\n", QAGetAppSupportPath());
  std::printf("(a name marked \"!\" is always the shipped file: a copy in the data folder is not read)\n");
  // Counts only names that cannot be resolved. A resolved file that is absent is marked
  // "(missing)" but does not fail the run.
  int failures = 0;
  for (const char* name : kEngineResources) {
    char path[512];
    if (ime_get_resource_filename(name, path) != 0) {
      std::printf("%s: (cannot be resolved)\n", name);
      ++failures;
      continue;
    }
    struct stat st;
    bool present = ::stat(path, &st) == 0;
    std::printf("%s: %s%s\n", name, path, present ? "" : " (missing)");
  }
  // Exits with 1 if any name was unresolvable.
  return failures == 0 ? 0 : 1;
}

// Order here is the order of the usage listing. Lookup takes the first exact name match.
constexpr Subcommand kSubcommands[] = {
    {"paths", "", "create the data folder and print where each engine resource is found",
     run_paths},
    {"init", "", "start the engine on its resources and print what it logged", run_init},
    {"query-py", "SYLLABLE", "list the single characters of a syllable or initial, most used first",
     run_query_py},
    {"hz", "HANZI", "list the readings of each hanzi from the hanzi information file", run_hz},
    {"split", "[--exact] LETTERS...", "split typed letters into pinyin syllables", run_split},
    {"keys", "[--traditional] [--delay-ms N] [--scheme SCHEME] [--table-dir DIR] KEYS",
     "type KEYS into one conversation, printing marked text, page and commits after each key",
     run_keys},
};

// The whole usage: the subcommands, then what `keys` takes.
std::string usage_text() {
  std::string text =
      "usage: kep-engine <subcommand> [arguments]\n"
      "       kep-engine              (on a terminal: type pinyin live; Escape quits)\n"
      "\nsubcommands:\n";
  for (const Subcommand& command : kSubcommands) {
    // The name, plus its arguments when it has any. Example: "split [--exact] LETTERS..." is 26
    // characters, which is over 24. It gets a line end and 26 spaces, so the format's separating
    // space puts its summary in column 27, as with a short padded name like "paths".
    std::string line = std::string(command.name) +
                       (command.arguments[0] ? std::string(" ") + command.arguments : "");
    // A long argument list puts the summary on a line of its own.
    if (line.size() > 24) line += "\n" + std::string(26, ' ');
    char row[512];
    // A row longer than 511 bytes would be cut short by snprintf.
    std::snprintf(row, sizeof row, "  %-24s %s\n", line.c_str(), command.summary);
    text += row;
  }
  text += "\n";
  text += kKeysUsage;
  text +=
      "The engine's data folder is $HOME/Library/KEP (its log: ime.log there); its shipped\n"
      "resources come from KEP_ROOT, else the staged root beside the program.\n";
  return text;
}

void usage() { kep_tool::usage_error(usage_text()); }

}  // namespace

int main(int argc, char** argv) {
  // Help is checked before anything else, so it works without an engine.
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(usage_text());
  if (argc < 2) {
    // With no subcommand, typing is live only on a terminal; otherwise usage is printed and the
    // status is 2.
    if (kep_terminal::is_interactive()) return run_interactive();
    usage();
    return 2;
  }
  std::string_view wanted = argv[1];
  for (const Subcommand& command : kSubcommands) {
    // argv + 2 skips the program name and the subcommand.
    if (wanted == command.name) return command.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "kep-engine: unknown subcommand \"%s\"\n", argv[1]);
  usage();
  return 2;
}
