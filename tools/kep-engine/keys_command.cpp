/*
 * Runs the keys subcommand. It parses the options and the key script, starts the engine host,
 * selects the input scheme, then types each key into one TypingSession and prints each outcome.
 * The host must be started before a scheme is selected, and the scheme must be closed before the
 * host is stopped. Usage and script errors exit with 2, engine failures with 1.
 */
#include "keys_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "session/engine_host.h"
#include "session/input_scheme.h"
#include "session/outcome_text.h"
#include "session/typing_session.h"

// Also appended to the whole-program usage in main.
const char kKeysUsage[] =
    "usage: kep-engine keys [--traditional] [--delay-ms N] [--scheme SCHEME] [--table-dir DIR] KEYS\n"
    "  SCHEME: full (full pinyin, the default); double:NAME, a double-pinyin scheme among the\n"
    "  engine's resources (double:ziranma, double:xiaohe, double:weiruan, double:ziguang); or\n"
    "  code:NAME, the code table NAME.pct that kep-codetable build made, in DIR, else in the\n"
    "  data folder's PlugCodeTable\n"
    "  KEYS: letters and punctuation as typed (a comma or period after a syllable commits the\n"
    "  first candidate and then itself); named keys <space> <bs> <del> <ret> <left> <right>\n"
    "  <pgup> <pgdn> <tab> <esc> <tone0>..<tone8> <lt> (the character <); digits select a\n"
    "  candidate. Prints the marked text, the page and what was committed after each key.\n";

namespace {

struct Options {
  bool traditional = false;
  int delay_ms = 0;
  std::string scheme = "full";
  std::string table_dir;
  std::string script;
};

// argv starts after the subcommand name. A value flag is taken only when another argument follows
// it, so a trailing "--delay-ms" becomes the script. Example: "--delay-ms 50 ni" gives delay 50
// and script "ni".
bool parse_options(int argc, char** argv, Options* options) {
  bool have_script = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--traditional") {
      options->traditional = true;
    } else if (argument == "--delay-ms" && i + 1 < argc) {
      char* end = nullptr;
      const long delay = std::strtol(argv[++i], &end, 10);
      // Rejects an empty value, trailing characters ("5x" leaves end at 'x'), and values outside
      // 0..60000 ms.
      if (end == argv[i] || *end != '\0' || delay < 0 || delay > 60000) return false;
      options->delay_ms = static_cast<int>(delay);
    } else if (argument == "--scheme" && i + 1 < argc) {
      options->scheme = argv[++i];
    } else if (argument == "--table-dir" && i + 1 < argc) {
      options->table_dir = argv[++i];
    } else if (!have_script) {
      options->script = argument;
      have_script = true;
    } else {
      return false;
    }
  }
  return have_script;
}

}  // namespace

int run_keys(int argc, char** argv) {
  // Help is honoured only as the sole argument.
  if (argc == 1 && std::string_view(argv[0]) == "--help") {
    std::fputs(kKeysUsage, stdout);
    return 0;
  }
  Options options;
  if (!parse_options(argc, argv, &options)) {
    std::fputs(kKeysUsage, stderr);
    return 2;
  }
  std::string error;
  auto keys = kep_session::parse_key_script(options.script, &error);
  if (!keys) {
    std::fprintf(stderr, "kep-engine: %s\n", error.c_str());
    return 2;
  }
  if (!kep_session::start_engine_host(&error)) {
    std::fprintf(stderr, "kep-engine: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  if (!kep_session::select_input_scheme(options.scheme, options.table_dir, &error)) {
    std::fprintf(stderr, "kep-engine: %s\n", error.c_str());
    // The host is stopped on this path too; its own error is ignored, since the scheme error is
    // reported.
    kep_session::stop_engine_host();
    return 1;
  }
  {
    auto session = kep_session::TypingSession::open(options.traditional);
    if (!session) {
      std::fprintf(stderr, "kep-engine: out of memory\n");
      status = 1;
    } else {
      for (std::size_t i = 0; i < keys->size(); ++i) {
        // Waits between keys, not before the first.
        if (i > 0 && options.delay_ms > 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(options.delay_ms));
        }
        const kep_session::Key& key = (*keys)[i];
        std::fputs(kep_session::outcome_lines(key, session->type(key)).c_str(), stdout);
      }
    }
  }
  kep_session::close_input_scheme();
  // A failure to save learned phrases turns an otherwise successful run into status 1.
  if (!kep_session::stop_engine_host(&error)) {
    std::fprintf(stderr, "kep-engine: %s\n", error.c_str());
    status = 1;
  }
  return status;
}
