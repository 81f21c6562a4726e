// Developer tool for cell dictionaries (.scel):
//
//   kep-scel write OUT.scel --name NAME [--uid N] [--type T] [--remark R] [--samples A,B,...]
//                           [--version UNIXTIME] --words LIST
//   kep-scel info FILE
//   kep-scel import FILE
//
// write makes a file from a UTF-8 word list (list_file.h); info prints its header; import
// builds the dictionary folder <data folder>/Dictionary/<file name> as the updater does.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CoreSource/base/datafolder.h"
#include "CoreSource/base/imelog.h"
#include "celldict/scel_reader.h"
#include "celldict/scel_writer.h"
#include "list_file.h"
#include "platform/tool_usage.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// Exit statuses: 2 for wrong use (the usage text follows), 1 for a failure of the work itself. The
// tests check both.
constexpr int kUsage = 2;
constexpr int kFailed = 1;
// Word lists are read whole; anything larger is surely not one.
constexpr std::uintmax_t kWordListMax = 1u << 30;

// Engine log lines are kept and shown only when something fails.
std::vector<std::string>& held_log() {
  // A function-local static, so the log is built on first use, whatever the order in which
  // file-level objects are created.
  static std::vector<std::string> lines;
  return lines;
}
// Installed as ime_log_func in main, so every engine log line of the run collects here until
// shown.
void hold_log_line(const char* line) { held_log().emplace_back(line); }
void show_held_log() {
  for (const std::string& line : held_log()) std::fprintf(stderr, "%s\n", line.c_str());
  // Clearing after printing keeps a second failure from repeating the same lines.
  held_log().clear();
}

constexpr const char kUsageText[] =
    "usage: kep-scel write OUT.scel --name NAME [--uid N] [--type T] [--remark R]\n"
    "                      [--samples A,B,...] [--version UNIXTIME] --words LIST\n"
    "       kep-scel info FILE\n"
    "       kep-scel import FILE\n"
    "write makes a cell dictionary (.scel) from a word list; info prints a file's header (name,\n"
    "type, remark, samples, version, word count); import builds the dictionary folder\n"
    "$HOME/Library/KEP/Dictionary/<file name> as the updater does, which the input-method\n"
    "server takes at its next activation.\n"
    "LIST is UTF-8, one word a line: pinyin (syllables joined by '), a blank, the word,\n"
    "and optionally a blank and a frequency, e.g. \"zhong'guo 中国 900\".\n";

int usage(const std::string& why = {}) {
  if (!why.empty()) std::fprintf(stderr, "kep-scel: %s\n", why.c_str());
  std::fputs(kUsageText, stderr);
  return kUsage;
}

int failed(const std::string& why) {
  std::fprintf(stderr, "kep-scel: %s\n", why.c_str());
  return kFailed;
}

bool all_digits(const std::string& text) {
  // An empty string fails, and so do signs and spaces: "12a" and "+12" both fail, "1234" passes.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<std::int32_t> parse_version(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  // strtoll sets errno on overflow, and the range test narrows the value to 32 bits: "4294967296"
  // is refused, "-5" is accepted. *end rejects trailing text such as "17x".
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::vector<std::string> split_at_commas(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // `<=` lets a final piece ending at the string's end be taken. Empty pieces are dropped, so
  // "a,,b," gives {"a", "b"} and an empty string gives no samples.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

int run_write(const std::vector<std::string>& args) {
  // rfind("--", 0) == 0 tests for the prefix "--", so the output file must come before any option.
  if (args.empty() || args[0].rfind("--", 0) == 0) return usage("write needs the output file first");
  const std::string out = args[0];
  std::map<std::string, std::string> options;
  // The remaining arguments are read in name/value pairs. An unknown name, a name with no value
  // after it, or a name given twice each ends in a usage error, before any file is touched.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    static const char* const kKnown[] = {"--name",    "--uid",     "--type", "--remark",
                                         "--samples", "--version", "--words"};
    if (std::find(std::begin(kKnown), std::end(kKnown), args[i]) == std::end(kKnown)) {
      return usage("unknown option " + args[i]);
    }
    if (i + 1 >= args.size()) return usage(args[i] + " needs a value");
    if (!options.emplace(args[i], args[i + 1]).second) return usage(args[i] + " given twice");
  }
  if (!options.count("--name")) return usage("write needs --name");
  if (!options.count("--words")) return usage("write needs --words");
  // An absent option reads as an empty string, which is what type, remark and samples get when not
  // given.
  auto option = [&](const char* name) {
    auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
  };

  scel::WriterContents contents;
  contents.name = option("--name");
  contents.type = option("--type");
  contents.remark = option("--remark");
  contents.uid = option("--uid");
  // The uid is checked only when given. Without --uid it stays empty.
  if (options.count("--uid") && !all_digits(contents.uid)) return usage("--uid takes decimal digits");
  contents.samples = split_at_commas(option("--samples"));
  // The default version is the current time, narrowed to 32 bits.
  contents.version = static_cast<std::int32_t>(std::time(nullptr));
  if (options.count("--version")) {
    std::optional<std::int32_t> version = parse_version(option("--version"));
    if (!version) return usage("--version takes a Unix time (a 32-bit whole number)");
    contents.version = *version;
  }

  const std::string list = option("--words");
  std::error_code error;
  // With an error_code, a missing path gives false instead of throwing, and is reported as no word
  // list file.
  if (!fs::is_regular_file(list, error)) return failed("no word list file " + list);
  if (fs::file_size(list, error) > kWordListMax) return failed(list + " is larger than 1 GB");
  std::optional<std::string> text = platform::files::read_file(list, error);
  if (!text) return failed("cannot read " + list + ": " + error.message());
  std::string why;
  auto words = kep_scel::parse_word_list(*text, &why);
  if (!words) return failed(list + ": " + why);
  contents.words = std::move(*words);
  // write_file sets `why` when it fails, and that text is the message. The tests expect no output
  // file after a failed word list.
  if (!scel::write_file(out, contents, &why)) return failed(why);
  std::printf("%zu words written to %s\n", contents.words.size(), out.c_str());
  return 0;
}

// One value on one line: control characters and backslashes are escaped.
std::string one_line(const std::string& value) {
  std::string shown;
  for (unsigned char c : value) {
    if (c == '\\') {
      shown += "\\\\";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      // For example, 0x01 becomes the four characters \x01, which fit the buffer with the
      // terminating null.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

int run_info(const std::string& path) {
  ScelReader reader;
  std::int32_t status = reader.load(path);
  if (status != SCEL_OK) return failed(path + ": " + scel_load_failure_text(status));
  std::string samples;
  // Samples are joined with commas, as write splits them.
  for (std::size_t i = 0; i < reader.samples().size(); ++i) {
    if (i > 0) samples += ",";
    samples += reader.samples()[i];
  }
  std::printf("name: %s\n", one_line(reader.name()).c_str());
  std::printf("type: %s\n", one_line(reader.type()).c_str());
  std::printf("remark: %s\n", one_line(reader.remark()).c_str());
  std::printf("samples: %s\n", one_line(samples).c_str());
  std::printf("uid: %s\n", one_line(reader.uid()).c_str());
  std::printf("version: %d\n", reader.version());
  std::printf("words: %u\n", reader.wordCount());
  return 0;
}

int run_import(const std::string& path) {
  // The data folder has to resolve before the file is read, since the folder built lies inside it.
  if (QAGetAppSupportPath() == nullptr) return failed(ime_data_folder_error());
  ScelReader reader;
  std::int32_t status = reader.load(path);
  if (status != SCEL_OK) return failed(path + ": " + scel_load_failure_text(status));
  ScelExportStats stats;
  if (reader.exportTo(path, &stats) != 0) {
    // The held engine log is printed before the failure line, so the line naming the file and the
    // reason comes last.
    show_held_log();
    return failed(path + ": " + (stats.failure.empty() ? "the import failed" : stats.failure));
  }
  const std::string folder =
      QAGetAppSupportPathString() + "/Dictionary/" + fs::path(path).filename().string();
  // The skipped count adds the words that were not GBK to those written but refused. In the test,
  // three words with one skipped give "words: 2" and "skipped: 1".
  const std::uint32_t refused = stats.words_written - stats.records;
  std::printf("folder: %s\n", folder.c_str());
  std::printf("words: %u\n", stats.records);
  std::printf("skipped: %u\n", stats.not_gbk + refused);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsageText);
  std::vector<std::string> args(argv + 1, argv + argc);
  // Set before any command runs, so every engine log line is held from the start.
  ime_log_func = hold_log_line;
  if (args.empty()) return usage();
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "write") return run_write(args);
  // info and import need exactly one file, and this is checked before args[0] is read.
  if ((command == "info" || command == "import") && args.size() != 1) {
    return usage(command + " takes one file");
  }
  if (command == "info") return run_info(args[0]);
  if (command == "import") return run_import(args[0]);
  return usage("unknown command " + command);
}
