// kep-tav: shows what the sentence service's word libraries hold for a pinyin or an abbreviation,
// record by record, with the word the service's lookup picks.
//
//   kep-tav [--tav DIR] [--pydan FILE] query main zhong_guo
//   kep-tav [--tav DIR] [--pydan FILE] query whole yi_xin_yi_yi
//   kep-tav [--tav DIR] [--pydan FILE] query abbr Z_G
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library_query.h"
#include "platform/files.h"
#include "sentenceparser/core/dan_table.h"
#include "sentenceparser/core/engine_state.h"
#include "platform/tool_usage.h"

namespace fs = std::filesystem;

namespace {

// The staged pydan.tab inside the input method bundle; main resolves it with
// platform::files::under_root, as it does /Library/TAV.
constexpr const char* kStagedPydan =
    "/Library/Input Methods/IMKKEP.app/Contents/SharedSupport/IMKKEPSentenceParser.app/Contents/Resources/"
    "pydan.tab";

constexpr const char kUsageText[] =
    "usage: kep-tav [--tav DIR] [--pydan FILE] query main|whole|abbr TEXT\n"
    "TEXT is syllables joined by '_' (zhong_guo), or initials (Z_G or ZG) for abbr.\n"
    "DIR and FILE default to the word libraries and pydan.tab of the root.\n";

void usage() {
  std::fputs(kUsageText, stderr);
}

// Splits on '_' and drops empty pieces, so "zhong__guo_" gives {"zhong", "guo"} and "" gives an
// empty list.
std::vector<std::string> syllables_of(std::string_view text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == '_') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Drops every '_' and lowers only A–Z, leaving other bytes as they are: "Z_G" and "ZG" both give
// "zg".
std::string initials_of(std::string_view text) {
  std::string initials;
  for (char c : text) {
    if (c == '_') continue;
    initials += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return initials;
}

// Prints the record count with a plural s, one line per record, then the word the lookup picked. A
// negative weight_byte leaves out that record's weight columns.
void print(const char* library, std::string_view text, const kep_tav::QueryResult& result) {
  std::printf("%s %.*s: %zu record%s\n", library, static_cast<int>(text.size()), text.data(), result.records.size(),
              result.records.size() == 1 ? "" : "s");
  for (const kep_tav::RecordView& r : result.records) {
    std::printf("  %s", r.text.c_str());
    if (!r.pinyin.empty()) std::printf("  %s", r.pinyin.c_str());
    if (r.weight_byte >= 0) {
      std::printf("  weight byte %d (%d)  abbreviation byte %d (%d)  flags 0x%02x  adjusted %d", r.weight_byte,
                  r.weight, r.abbreviation_byte, r.abbreviation_weight, r.flags, r.adjusted);
    }
    std::printf("\n");
  }
  if (result.picked.empty()) {
    std::printf("lookup: no word\n");
  } else {
    std::printf("lookup: %s weight %d\n", result.picked.c_str(), result.picked_weight);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsageText);
  fs::path tav = platform::files::under_root("/Library/TAV");
  fs::path pydan = platform::files::under_root(kStagedPydan);
  // Options come in pairs and are read until the first word that is not --tav or --pydan. For
  // "kep-tav --tav D query main zhong_guo", at stops at 3, so exactly three words remain, and the
  // first must be query.
  int at = 1;
  for (; at + 1 < argc; at += 2) {
    const std::string_view option = argv[at];
    if (option == "--tav") tav = argv[at + 1];
    else if (option == "--pydan") pydan = argv[at + 1];
    else break;
  }
  if (argc - at != 3 || std::string_view(argv[at]) != "query") {
    usage();
    return 2;
  }
  const std::string_view library = argv[at + 1];
  const std::string_view text = argv[at + 2];

  // The folder goes into the fixed buffer sentence::myFullPath with a trailing '/'. A path as long
  // as the buffer or longer leaves no byte for the terminating null, so it is refused before
  // strcpy.
  const std::string data_path = tav.string() + "/";
  if (data_path.size() >= sizeof sentence::myFullPath) {
    std::fprintf(stderr, "kep-tav: the library folder's path is too long\n");
    return 1;
  }
  std::strcpy(sentence::myFullPath, data_path.c_str());
  // DataPath is pointed at the buffer just filled; the table load and the queries come after it.
  sentence::InputProperty.DataPath = sentence::myFullPath;
  // LoadDanFrom signals success with 1; any other value ends the run with status 1.
  if (sentence::LoadDanFrom(pydan.c_str()) != 1) {
    std::fprintf(stderr, "kep-tav: cannot read %s\n", pydan.c_str());
    return 1;
  }

  kep_tav::QueryResult result;
  std::string error;
  bool asked = false;
  // main and whole take lists of syllables, abbr a string of lowercase initials. An unknown
  // library is a usage error (status 2), and a failed query exits with 1 and the query's message.
  if (library == "main") asked = kep_tav::query_main(syllables_of(text), &result, &error);
  else if (library == "whole") asked = kep_tav::query_whole(syllables_of(text), &result, &error);
  else if (library == "abbr") asked = kep_tav::query_abbreviation(initials_of(text), &result, &error);
  else {
    usage();
    return 2;
  }
  if (!asked) {
    std::fprintf(stderr, "kep-tav: %s\n", error.c_str());
    return 1;
  }
  print(std::string(library).c_str(), text, result);
  sentence::FreeDan();
  return 0;
}
