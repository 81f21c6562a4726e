#include "bench/ibus/key_latency_rounds.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_sentences.h"
#include "bench/ibus/busy_loops.h"
#include "bench/ibus/phrase_source.h"

namespace {

struct Options {
  std::vector<std::string> engines;
  int rounds = 5;
  int phrases = 60;  // per round and condition
  int block = 10;    // phrases an engine types before the next takes its turn
  int busy = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
  std::string dictionary = "/usr/share/rime-data/pinyin_simp.dict.yaml";
  std::string reference;
  std::string floor;
  std::string subject = "kep";
  std::string out;
};

bool parse_int(const char* text, int minimum, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < minimum || parsed > 1000000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool parse_options(int argc, char** argv, const char* program, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t equals = arg.find('=');
    const std::string key = arg.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
    bool ok = equals != std::string::npos && !value.empty();
    if (!ok) {
    } else if (key == "--engines") {
      std::stringstream list(value);
      for (std::string name; std::getline(list, name, ',');) {
        if (!name.empty()) options->engines.push_back(name);
      }
    } else if (key == "--rounds") {
      ok = parse_int(value.c_str(), 1, &options->rounds);
    } else if (key == "--phrases") {
      ok = parse_int(value.c_str(), 1, &options->phrases);
    } else if (key == "--block") {
      ok = parse_int(value.c_str(), 1, &options->block);
    } else if (key == "--busy") {
      ok = parse_int(value.c_str(), 0, &options->busy);
    } else if (key == "--dictionary") {
      options->dictionary = value;
    } else if (key == "--reference") {
      options->reference = value;
    } else if (key == "--floor") {
      options->floor = value;
    } else if (key == "--subject") {
      options->subject = value;
    } else if (key == "--out") {
      options->out = value;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: bad argument '%s'\n", program, arg.c_str());
      return false;
    }
  }
  if (options->engines.empty()) {
    std::fprintf(stderr, "%s: name the engines with --engines=a,b,...\n", program);
    return false;
  }
  return true;
}

struct RoundFigures {
  double p50 = 0;
  double p99 = 0;
};

struct EngineFigures {
  std::vector<RoundFigures> rounds;
  std::size_t keys = 0;
  int empty_commits = 0;
  std::string first_empty;  // the first phrase that committed nothing
  double median_p50() const { return median_of(&RoundFigures::p50); }
  double median_p99() const { return median_of(&RoundFigures::p99); }

 private:
  double median_of(double RoundFigures::*field) const {
    std::vector<double> values;
    for (const RoundFigures& round : rounds) values.push_back(round.*field);
    std::sort(values.begin(), values.end());
    if (values.empty()) return 0;
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }
};

constexpr const char* kConditions[] = {"idle", "loaded"};
using Figures = std::map<std::string, std::map<std::string, EngineFigures>>;  // condition, engine

constexpr int kCommitWaitMs = 2000;

// One round of one condition: the phrases in blocks, each block typed by every engine in an
// order that turns with the block, so no engine always follows the same one.
bool run_round(Typist& typist, const char* program, const Options& options, const std::vector<BenchPhrase>& phrases,
               std::map<std::string, EngineFigures>* figures) {
  std::map<std::string, std::vector<double>> presses;
  const std::size_t engines = options.engines.size();
  for (std::size_t start = 0, turn = 0; start < phrases.size(); start += options.block, ++turn) {
    const std::size_t end = std::min(phrases.size(), start + static_cast<std::size_t>(options.block));
    for (std::size_t e = 0; e < engines; ++e) {
      const std::string& engine = options.engines[(e + turn) % engines];
      if (!typist.use_engine(engine)) {
        std::fprintf(stderr, "%s: %s\n", program, typist.error().c_str());
        return false;
      }
      EngineFigures& engine_figures = (*figures)[engine];
      for (std::size_t p = start; p < end; ++p) {
        const std::string committed = typist.type_phrase(phrases[p].letters, &presses[engine], kCommitWaitMs);
        if (committed.empty() && engine_figures.empty_commits++ == 0) {
          engine_figures.first_empty = phrases[p].text + " (" + phrases[p].letters + ")";
        }
      }
    }
  }
  for (const auto& [engine, times] : presses) {
    EngineFigures& engine_figures = (*figures)[engine];
    engine_figures.rounds.push_back({percentile(times, 0.5), percentile(times, 0.99)});
    engine_figures.keys += times.size();
  }
  return true;
}

// Waits until every engine commits a word: an engine may build its data on its first start.
bool warm_up(Typist& typist, const char* program, const Options& options) {
  for (const std::string& engine : options.engines) {
    if (!typist.use_engine(engine)) {
      std::fprintf(stderr, "%s: %s\n", program, typist.error().c_str());
      return false;
    }
    std::vector<double> untimed;
    bool committed = false;
    for (int attempt = 0; attempt < 60 && !committed; ++attempt) {
      committed = !typist.type_phrase("nihao", &untimed, 1000).empty();
    }
    if (!committed) {
      std::fprintf(stderr, "%s: the engine %s committed nothing for nihao in a minute\n", program, engine.c_str());
      return false;
    }
  }
  return true;
}

std::string ratio_line(const Figures& figures, const std::string& condition, const std::string& of,
                       const std::string& to) {
  const auto& engines = figures.at(condition);
  if (engines.count(of) == 0 || engines.count(to) == 0) return "";
  const EngineFigures& a = engines.at(of);
  const EngineFigures& b = engines.at(to);
  char line[256];
  std::snprintf(line, sizeof line, "%-7s %s / %s: p50 %.2fx, p99 %.2fx\n", condition.c_str(), of.c_str(), to.c_str(),
                a.median_p50() / b.median_p50(), a.median_p99() / b.median_p99());
  return line;
}

std::string report(const Figures& figures, const char* bus, const Options& options) {
  std::string text;
  char line[256];
  std::snprintf(line, sizeof line,
                "%s key latency, press to reply (us): medians over %d rounds of %d phrases per condition; "
                "loaded = %d spinning processes\n",
                bus, options.rounds, options.phrases, options.busy);
  text += line;
  std::snprintf(line, sizeof line, "%-9s %-16s %7s %9s %9s %s\n", "condition", "engine", "keys", "p50", "p99",
                "phrases committing nothing");
  text += line;
  for (const char* condition : kConditions) {
    for (const std::string& engine : options.engines) {
      const EngineFigures& f = figures.at(condition).at(engine);
      std::snprintf(line, sizeof line, "%-9s %-16s %7zu %9.0f %9.0f %d%s%s\n", condition, engine.c_str(), f.keys,
                    f.median_p50(), f.median_p99(), f.empty_commits, f.first_empty.empty() ? "" : ", first: ",
                    f.first_empty.c_str());
      text += line;
    }
  }
  // With the system's engine present, its ratios to the reference peer and to the floor; without
  // it, each peer's ratio to the floor.
  const bool subject_present = std::count(options.engines.begin(), options.engines.end(), options.subject) > 0;
  for (const char* condition : kConditions) {
    if (subject_present) {
      text += ratio_line(figures, condition, options.subject, options.reference);
      text += ratio_line(figures, condition, options.subject, options.floor);
    } else {
      for (const std::string& engine : options.engines) {
        if (engine != options.floor) text += ratio_line(figures, condition, engine, options.floor);
      }
    }
  }
  return text;
}

}  // namespace

int run_key_latency(int argc, char** argv, const LatencyBench& bench) {
  const char* program = bench.program;
  Options options;
  options.reference = bench.reference;
  options.floor = bench.floor;
  if (!parse_options(argc, argv, program, &options)) return 2;
  const std::size_t slices = 2 * static_cast<std::size_t>(options.rounds);
  std::vector<BenchPhrase> phrases;
  std::string error;
  if (!pick_bench_phrases(options.dictionary, slices * options.phrases, &phrases, &error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 2;
  }
  std::unique_ptr<Typist> made = bench.make_typist(10000);
  Typist& typist = *made;
  if (!typist.ok()) {
    std::fprintf(stderr, "%s: %s\n", program, typist.error().c_str());
    return 1;
  }
  if (!warm_up(typist, program, options)) return 1;

  Figures figures;
  for (std::size_t slice = 0; slice < slices; ++slice) {
    const bool loaded = slice % 2 == 1;
    const std::vector<BenchPhrase> round(phrases.begin() + slice * options.phrases,
                                         phrases.begin() + (slice + 1) * options.phrases);
    std::fprintf(stderr, "round %zu of %d, %s\n", slice / 2 + 1, options.rounds, kConditions[loaded ? 1 : 0]);
    BusyLoops busy(loaded ? options.busy : 0);
    if (!run_round(typist, program, options, round, &figures[kConditions[loaded ? 1 : 0]])) return 1;
  }

  const std::string table = report(figures, bench.bus, options);
  std::fputs(table.c_str(), stdout);
  if (!options.out.empty()) {
    std::FILE* file = std::fopen(options.out.c_str(), "w");
    const bool written = file != nullptr && std::fputs(table.c_str(), file) >= 0;
    if (file == nullptr || std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "%s: cannot write %s\n", program, options.out.c_str());
      return 1;
    }
  }
  if (typist.forwarded_keys() > 0) {
    std::fprintf(stderr, "%s: %d presses came back as forwarded keys\n", program, typist.forwarded_keys());
  }
  for (const char* condition : kConditions) {
    for (const auto& [engine, f] : figures[condition]) {
      if (engine != options.floor && f.empty_commits > 0) return 1;
    }
  }
  return 0;
}
