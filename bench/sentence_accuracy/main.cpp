// Character accuracy of whole-sentence conversion on the development set (devset.txt): each
// sentence's pinyin, from the engine's own readings (digits and marks given as they are),
// converted by the sentence service, by the engine's own sentence composition, and by the open
// libraries the build found. One line per converter; with --verbose every sentence some
// converter got wrong, each output with its wrong characters in brackets; with --outputs every
// sentence and each converter's output, one tab-separated line each, for a script to read.
//   sentence_accuracy [--verbose] [--only CONVERTER] [--outputs FILE] [devset.txt]
// Runs on the staged root, in a scratch HOME and runtime folder removed afterwards.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine_converter.h"
#include "engine_readings.h"
#include "peer_converters.h"
#include "platform/files.h"
#include "sentence_score.h"
#include "service_converter.h"
#include "session/engine_host.h"

namespace {

using namespace sentence_accuracy;

// main only keeps a sentence whose reading has exactly one piece per character. That lets
// `characters` and `pieces` be compared position by position.
struct Sentence {
  std::string text;
  std::vector<std::string> characters;
  std::vector<std::string> pieces;  // a syllable per hanzi, digits and marks as they are
};

// `outputs` follows the order of the sentences list, so print_differences and write_outputs can
// index every result with the same sentence number.
struct Result {
  std::string name;
  Tally tally;
  std::vector<std::string> outputs;  // per sentence
  std::string notes;
};

// Owns a temporary folder for the whole run. The path stays empty when the folder could not be
// made, which main checks before using it. Copies are deleted so that only one object ever removes
// the folder, recursively and ignoring errors.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    if (auto made = platform::files::make_temp_directory({}, "kep-sentence-accuracy-", error)) path_ = *made;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Puts one space between pieces only, for example {"ni", "hao"} gives "ni hao". An empty list
// gives "".
std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += (text.empty() ? "" : " ") + piece;
  return text;
}

// Converts every sentence in order and tallies its expected characters against the output's. Notes
// are read only after the last sentence, so the service's peak memory covers all of them.
Result run(Converter& converter, const std::vector<Sentence>& sentences) {
  Result result{converter.name(), {}, {}, {}};
  for (const Sentence& sentence : sentences) {
    std::string output = converter.convert(sentence.pieces);
    result.tally.add(sentence.characters, utf8_characters(output));
    result.outputs.push_back(std::move(output));
  }
  result.notes = converter.notes();
  return result;
}

void print_result(const Result& result) {
  const Tally& tally = result.tally;
  // The exact-sentence share is guarded so that a tally with zero sentences prints 0.0 rather than
  // dividing by zero.
  std::printf("%s: %zu sentences, %zu characters; character accuracy %.2f%%, exact sentences %zu (%.1f%%)\n",
              result.name.c_str(), tally.sentences, tally.characters, 100.0 * tally.accuracy(), tally.exact,
              tally.sentences == 0 ? 0.0 : 100.0 * static_cast<double>(tally.exact) / static_cast<double>(tally.sentences));
  if (!result.notes.empty()) std::printf("  %s: %s\n", result.name.c_str(), result.notes.c_str());
}

void print_differences(const std::vector<Sentence>& sentences, const std::vector<Result>& results) {
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    const Sentence& sentence = sentences[i];
    bool missed = false;
    // A sentence is shown if any one converter's output differs from the text, even when all the
    // others match it exactly.
    for (const Result& result : results) missed |= result.outputs[i] != sentence.text;
    if (!missed) continue;
    std::printf("%s\t%s\n", sentence.text.c_str(), joined(sentence.pieces).c_str());
    for (const Result& result : results) {
      const std::vector<std::string> produced = utf8_characters(result.outputs[i]);
      std::printf("  %-20s %2zu/%zu  %s\n", result.name.c_str(),
                  characters_in_place(sentence.characters, produced), sentence.characters.size(),
                  marked_differences(sentence.characters, produced).c_str());
    }
  }
}

// Each sentence, then each converter's output, separated by tabs: what the word-weight training
// reads (train_word_weights.py).
bool write_outputs(const std::filesystem::path& path, const std::vector<Sentence>& sentences,
                   const std::vector<Result>& results) {
  // The whole file is built in memory first: one line per sentence, with the text and then each
  // result's output in kConverters order.
  std::string lines;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    lines += sentences[i].text;
    for (const Result& result : results) lines += '\t' + result.outputs[i];
    lines += '\n';
  }
  std::error_code error;
  if (platform::files::write_atomic(path, lines, error)) return true;
  std::fprintf(stderr, "sentence_accuracy: cannot write %s: %s\n", path.c_str(), error.message().c_str());
  return false;
}

bool prepare_environment(const std::filesystem::path& scratch) {
  const std::filesystem::path home = scratch / "home";
  const std::filesystem::path runtime = scratch / "run";
  std::error_code error;
  std::filesystem::create_directories(home, error);
  // The short-circuit checks create_directories' error before calling mkdir. mkdir with 0700 fails
  // if "run" already exists, so a reused folder is refused.
  if (error || ::mkdir(runtime.c_str(), 0700) != 0) return false;
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("KEP_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("KEP_ROOT", KEP_STAGE_ROOT, 1);
  // These are set before the engine host starts and before any converter is opened, so everything
  // the run starts afterwards sees the scratch HOME and runtime folder instead of the user's own.
  return true;
}

// The converters in the order they are reported; one that cannot be opened is reported and
// makes the run fail.
using Opener = std::unique_ptr<Converter> (*)(const std::filesystem::path& scratch, std::string* error);
// Pairs a reported name with its opener. The lambdas in kConverters capture nothing, so they
// convert to the plain function pointer Opener.
struct Candidate {
  const char* name;
  Opener open;
};

// The order here is the order of opening, of the columns in --outputs and of the summary lines.
// Entries exist only for the libraries the build defined.
const Candidate kConverters[] = {
    {"service", [](const std::filesystem::path&, std::string* error) {
       return open_service_converter(KEP_SENTENCE_PROGRAM, error);
     }},
    {"engine", [](const std::filesystem::path&, std::string* error) { return open_engine_converter(error); }},
#ifdef KEP_HAVE_RIME
    {"librime pinyin_simp", [](const std::filesystem::path& scratch, std::string* error) {
       return open_rime_converter(scratch / "rime", error);
     }},
#endif
#ifdef KEP_HAVE_LIBPINYIN
    {"libpinyin", [](const std::filesystem::path& scratch, std::string* error) {
       // libpinyin has its folder made here, while rime is given its path as it stands.
       std::filesystem::create_directories(scratch / "libpinyin");
       return open_libpinyin_converter(scratch / "libpinyin", error);
     }},
#endif
#ifdef KEP_HAVE_LIBIME
    {"libime", [](const std::filesystem::path&, std::string* error) { return open_libime_converter(error); }},
#endif
};

}  // namespace

int main(int argc, char** argv) {
  bool verbose = false;
  const char* only = nullptr;  // one converter's name, for quick comparisons while tuning
  const char* outputs = nullptr;
  std::filesystem::path devset = KEP_SENTENCE_DEVSET;
  // --only and --outputs take the next argument only when there is one. As the last argument they
  // fall through to the usage message. A later positional argument replaces an earlier devset.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--outputs") == 0 && i + 1 < argc) {
      outputs = argv[++i];
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: sentence_accuracy [--verbose] [--only CONVERTER] [--outputs FILE] [devset.txt]\n");
      return 2;
    } else {
      devset = argv[i];
    }
  }
  std::string error;
  const std::optional<std::vector<std::string>> texts = read_sentences(devset, &error);
  if (!texts) {
    std::fprintf(stderr, "sentence_accuracy: %s\n", error.c_str());
    return 1;
  }
  // The scratch folder is made only after the set has been read, so an unreadable set leaves
  // nothing behind.
  ScratchFolder scratch;
  if (scratch.path().empty() || !prepare_environment(scratch.path())) {
    std::fprintf(stderr, "sentence_accuracy: cannot make a scratch folder\n");
    return 1;
  }
  // The engine host is needed for the readings below. Every return after this point stops it
  // again.
  if (!kep_session::start_engine_host(&error)) {
    std::fprintf(stderr, "sentence_accuracy: %s\n", error.c_str());
    return 1;
  }

  std::vector<Sentence> sentences;
  std::size_t unread = 0;
  for (const std::string& text : *texts) {
    std::optional<std::vector<std::string>> pieces = engine_pieces(text);
    std::vector<std::string> characters = utf8_characters(text);
    // A sentence whose reading is missing, or whose count differs, is dropped. For example, 5
    // characters read as 4 pieces is left out and counted in `unread`.
    if (!pieces || pieces->size() != characters.size()) {
      ++unread;
      if (verbose) std::printf("no pinyin: %s\n", text.c_str());
      continue;
    }
    sentences.push_back({text, std::move(characters), std::move(*pieces)});
  }
  if (unread > 0) std::printf("%zu sentences left out: the engine has no reading for them\n", unread);
  if (sentences.empty()) {
    std::fprintf(stderr, "sentence_accuracy: no sentence of %s has a reading\n", devset.c_str());
    kep_session::stop_engine_host();
    return 1;
  }

  // Status 1 when any converter could not be opened or the outputs file could not be written. The
  // results that were obtained are still printed.
  int status = 0;
  std::vector<Result> results;
  for (const Candidate& candidate : kConverters) {
    // --only must match the whole name, spaces included, for example "librime pinyin_simp".
    if (only != nullptr && std::strcmp(only, candidate.name) != 0) continue;
    std::unique_ptr<Converter> converter = candidate.open(scratch.path(), &error);
    if (!converter) {
      std::printf("%s: not run: %s\n", candidate.name, error.c_str());
      status = 1;
      continue;
    }
    results.push_back(run(*converter, sentences));
  }
  // Differences are printed before the summary, so the one-line figures end the output.
  if (verbose) print_differences(sentences, results);
  if (outputs != nullptr && !write_outputs(outputs, sentences, results)) status = 1;
  for (const Result& result : results) print_result(result);
  // stdout is flushed before the engine host is stopped, so the figures are out even if stopping
  // it takes time.
  std::fflush(stdout);
  kep_session::stop_engine_host();
  return status;
}
