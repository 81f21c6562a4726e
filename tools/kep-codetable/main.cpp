// Developer driver for code tables: builds one from a source text with the preferences' compiler
// and answers codes through the engine's code-table query, the way the input method will.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CoreSource/base/datafolder.h"
#include "CoreSource/base/imelog.h"
#include "CoreSource/dict/cmphplug.h"
#include "CoreSource/record/conversation.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/record/qrdb.h"
#include "code_source.h"
#include "scheme_line.h"
#include "table_build.h"
#include "table_data.h"
#include "platform/tool_usage.h"

namespace {

// A query that ran but matched nothing is kept apart from 1 (failure) and 2 (usage error).
constexpr int kExitNoMatch = 3;
// The result list the code-table matcher fills.
constexpr int kCandidateList = 1;

constexpr const char kUsage[] =
    "usage: kep-codetable build SOURCE NAME [--version 10|20] [--out DIR] [--max-len N]\n"
    "                           [--wildcard C] [--exact] [--auto-confirm] [--show-left]\n"
    "       kep-codetable query NAME CODE [--dir DIR]\n\n"
    "SOURCE is UTF-8 text, one code a line followed by its texts, separated by blanks or tabs,\n"
    "best text first; lines starting with # are comments, e.g.\n"
    "  nh  你好 您好\n"
    "  zg  中国\n"
    "Tables live in the data folder's PlugCodeTable ($HOME/Library/KEP/PlugCodeTable) unless\n"
    "--out/--dir names another; the input method reads them only from there.\n"
    "build writes NAME.qdb, NAME.idx and the scheme file NAME.pct (longest code of the\n"
    "source unless --max-len; wildcard \"*\"; prefix search unless --exact; version 20 is an\n"
    "SQLite table, 10 a hashed one) and says how to type with it.\n"
    "query prints one candidate a line: text, code, record number (best first); exit status 3\n"
    "when no code matches.\n";

// Reports usage only; each caller still returns 2 itself.
void usage() { kep_tool::usage_error(kUsage); }

// How a person types with the table just built: the engine driver at once, the input method
// once the settings name it (the code-table pane writes the same two keys).
void print_how_to_choose(const std::string& name, const std::string& folder, bool in_data_folder) {
  // A folder named with --out is passed to the engine driver through --table-dir, because the
  // input method does not look there.
  if (!in_data_folder) {
    std::printf("To try it: kep-engine keys --scheme code:%s --table-dir %s CODES\n"
                "The input method reads tables only from the data folder's PlugCodeTable.\n",
                name.c_str(), folder.c_str());
    return;
  }
  std::printf("To try it: kep-engine keys --scheme code:%s CODES\n"
              "To type with it through the input method, set in %s/imkkep.plist\n"
              "  EnablePlug to <true/> and CodeTableScheme to <string>%s.pct</string>\n"
              "(or choose the table in the preferences' code-table pane), then choose the input\n"
              "menu's code-table item (tag 1008); a running server reads the settings again at\n"
              "its next activation.\n",
              name.c_str(), QAGetAppSupportPath(), name.c_str());
}

// The data folder's PlugCodeTable, created 0700 with its parents; empty (reported) when the
// data folder cannot be had.
std::string default_folder() {
  // A missing data-folder path or a failed ime_make_data_folder prints the data-folder error, and
  // callers turn the empty result into exit 1.
  if (QAGetAppSupportPath() == nullptr || ime_make_data_folder() != 0) {
    std::fprintf(stderr, "kep-codetable: no data folder: %s\n", ime_data_folder_error().c_str());
    return std::string();
  }
  const std::string folder = std::string(QAGetAppSupportPath()) + "/PlugCodeTable";
  // mkdir makes only the last folder, mode 0700; a folder that already exists is used as it is.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "kep-codetable: cannot create %s: %s\n", folder.c_str(), std::strerror(errno));
    return std::string();
  }
  return folder;
}

// The whole text must parse as a base-10 number from 0 to 1000; "12x", "-1" and an overflow all
// give nullopt.
std::optional<int> parse_int(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 1000) return std::nullopt;
  return static_cast<int>(value);
}

// Options may come before, between or after the two positional arguments; an option that needs a
// value but comes last falls through to the "--" branch and is a usage error.
int run_build(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string folder;
  int version = 20;
  std::optional<int> max_len;
  codetable::SchemeLine scheme;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--version" && has_value) {
      const std::string& v = args[++i];
      if (v != "10" && v != "20") {
        std::fprintf(stderr, "kep-codetable: --version is 10 or 20\n");
        return 2;
      }
      version = v == "10" ? 10 : 20;
    } else if (arg == "--out" && has_value) {
      folder = args[++i];
    } else if (arg == "--max-len" && has_value) {
      max_len = parse_int(args[++i].c_str());
      if (!max_len) {
        std::fprintf(stderr, "kep-codetable: --max-len takes a number 0-1000\n");
        return 2;
      }
    } else if (arg == "--wildcard" && has_value) {
      // ++i moves onto the value before its size is checked, so args[i] below is that value.
      if (args[++i].size() != 1) {
        std::fprintf(stderr, "kep-codetable: --wildcard takes one character\n");
        return 2;
      }
      scheme.wildcard = args[i][0];
    } else if (arg == "--exact") {
      scheme.match_method = 1;
    } else if (arg == "--auto-confirm") {
      scheme.auto_confirm = 1;
    } else if (arg == "--show-left") {
      scheme.show_left = 1;
    } else if (arg.starts_with("--")) {
      usage();
      return 2;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    usage();
    return 2;
  }
  const std::string& source = positional[0];
  const std::string& name = positional[1];
  // Recorded before default_folder fills folder, since only a missing --out means the data folder.
  const bool in_data_folder = folder.empty();
  // default_folder runs only when --out was not given; it has already printed why it returned
  // empty.
  if (folder.empty() && (folder = default_folder()).empty()) return 1;
  if (!codetable::IsUtf8File(source)) {
    std::fprintf(stderr, "kep-codetable: %s cannot be read as UTF-8 text\n", source.c_str());
    return 1;
  }

  // The longest code is the source's, read before the build: the scheme file goes in with the
  // table.
  std::string error;
  std::vector<codetable::CodePair> pairs;
  // These pairs serve only the longest code and the summary; the build reads the source file again
  // itself.
  codetable::TagSrc(&error, source, &pairs);
  // The over-long pairs are removed from pairs, and only their count is kept for the note printed
  // after a successful build.
  const std::size_t skipped = codetable::DropOverlongTexts(&pairs).size();
  std::size_t longest = 0;
  for (const codetable::CodePair& pair : pairs) longest = std::max(longest, pair.key.size());
  // --max-len wins even when it is 0; otherwise the longest code counts in bytes, so the codes
  // "nh", "zg" and "abc" give 3.
  scheme.max_key_length = max_len ? *max_len : static_cast<int>(longest);
  // Both builders get the same scheme and folder and fill error when they return non-zero.
  const int rc = version == 10 ? codetable::BuildCMPHPlug(source, name, folder, nullptr, &error, scheme)
                               : codetable::BuildSQLPlug(source, name, folder, nullptr, &error, scheme);
  if (rc != 0) {
    std::fprintf(stderr, "kep-codetable: %s\n", error.c_str());
    return 1;
  }
  if (skipped > 0) std::fprintf(stderr, "kep-codetable: skipped %zu over-long texts\n", skipped);
  const std::string scheme_path = folder + "/" + name + ".pct";
  // A pair is one word of one code: "nh 你好 您好" is one code holding two words.
  std::set<std::string> codes;
  // The set holds each code once, so the summary can compare distinct codes with the number of
  // pairs.
  for (const codetable::CodePair& pair : pairs) codes.insert(pair.key);
  std::printf("%s: %zu codes holding %zu words, version %d, scheme \"%s\"\n", scheme_path.c_str(),
              codes.size(), pairs.size(), version, codetable::FormatSchemeLine(scheme).c_str());
  print_how_to_choose(name, folder, in_data_folder);
  return 0;
}

// Prints list 1 after a query, best first as the code-table scheme sorts it.
void print_candidates(ime_conversation_t* conversation) {
  // These two engine globals are set before ime_qrdb_sort and stay set for the rest of the
  // process.
  ime_settings.mode = 2;
  ime_match.plug_mode = 0;
  ime_qrdb_sort(conversation, kCandidateList);
  const int count = ime_qrdb_count(conversation, kCandidateList);
  for (int i = 0; i < count; ++i) {
    ime_query_result_t result;
    // Entries that cannot be read are skipped, so fewer lines than count may be printed.
    if (ime_qrdb_get(conversation, kCandidateList, i, &result) != 0) continue;
    // Text and code are printed with their lengths hlen and plen rather than up to a NUL.
    std::printf("%.*s\t%.*s\t%u\n", result.hlen, reinterpret_cast<const char*>(result.hz), result.plen,
                result.sm, result.index);
  }
}

// Exit statuses: 0 when candidates were printed, 1 on failure, 2 for a usage error, 3 when no code
// matches.
int run_query(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string folder;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dir" && i + 1 < args.size()) {
      folder = args[++i];
    } else if (args[i].starts_with("--")) {
      usage();
      return 2;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    usage();
    return 2;
  }
  const std::string& name = positional[0];
  const std::string& code = positional[1];
  if (folder.empty() && (folder = default_folder()).empty()) return 1;
  // The engine's log lines go where the input method's go.
  ime_log_func = _ime_log_func;

  const std::string scheme_path = folder + "/" + name + ".pct";
  // The scheme file supplies the wildcard, the longest code and the match method that the open and
  // the query use.
  const std::optional<codetable::SchemeLine> scheme = codetable::ReadSchemeFile(scheme_path);
  if (!scheme) {
    std::fprintf(stderr, "kep-codetable: %s is no code-table scheme\n", scheme_path.c_str());
    return 1;
  }
  // The failure message points at ime.log in the data folder, where the engine's log lines were
  // sent above.
  if (ime_plug_open(scheme_path.c_str(), scheme->wildcard, scheme->max_key_length) != 0) {
    std::fprintf(stderr, "kep-codetable: the table %s cannot be opened; see %s/ime.log\n",
                 scheme_path.c_str(), QAGetAppSupportPath());
    return 1;
  }
  ime_plug_query_type = scheme->match_method;
  ime_conversation_t* conversation = nullptr;
  // The plug is closed on this path as well, since it is already open.
  if (ime_new_conversation(&conversation) != 0) {
    ime_plug_close();
    return 1;
  }
  // The code is passed with its length; a non-zero result is reported with the byte limit
  // IME_PLUG_MAX_TYPED_BYTES.
  int rc = ime_plug_query(conversation, kCandidateList, code.data(), static_cast<int>(code.size()));
  if (rc != 0) {
    std::fprintf(stderr, "kep-codetable: the code cannot be queried (at most %d bytes)\n",
                 IME_PLUG_MAX_TYPED_BYTES);
    rc = 1;
  } else if (ime_qrdb_count(conversation, kCandidateList) <= 0) {
    std::fprintf(stderr, "kep-codetable: no code matches \"%s\"\n", code.c_str());
    rc = kExitNoMatch;
  } else {
    print_candidates(conversation);
  }
  // The conversation is freed and the plug closed after each of the three outcomes.
  ime_free_conversation(&conversation);
  ime_plug_close();
  return rc;
}

}  // namespace

// Help is checked before anything else; argv[1] names the command and the rest goes to it, and an
// unknown or missing command is a usage error.
int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsage);
  if (argc < 2) {
    usage();
    return 2;
  }
  const std::string_view command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "build") return run_build(args);
  if (command == "query") return run_query(args);
  usage();
  return 2;
}
