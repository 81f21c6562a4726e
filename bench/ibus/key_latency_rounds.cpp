/*
 * Runs the latency benchmark shared by both front ends. It parses options, picks rounds × 2 ×
 * phrases phrases from the dictionary, makes a Typist, warms every engine up, then alternates idle
 * and loaded slices. Each slice is typed in blocks by every engine in rotating order. Per round,
 * each engine's press times become p50 and p99 figures, with candidate times kept only on letters
 * every listing engine got a list for, and session CPU per program is summed around each block.
 * The report gives medians over rounds, per-program CPU and ratios, written to stdout and
 * optionally to --out.
 */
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
#include "bench/ibus/session_cpu.h"

namespace {

struct Options {
  std::vector<std::string> engines;
  int rounds = 5;
  int phrases = 60;  // per round and condition
  int block = 10;    // phrases an engine types before the next takes its turn
  // Loaded slices spin one busy process per online processor unless --busy says otherwise.
  int busy = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
  std::string dictionary = "/usr/share/rime-data/pinyin_simp.dict.yaml";
  std::string reference;
  std::string floor;
  std::string subject = "kep";
  std::string out;
};

// The whole string must be a base-10 integer between `minimum` and 1000000: "5x", "" and, with
// minimum 1, "0" are all rejected.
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
    // Every argument must be key=value with a non-empty value; "--rounds" or "--out=" fall through
    // to the bad-argument message.
    bool ok = equals != std::string::npos && !value.empty();
    if (!ok) {
    } else if (key == "--engines") {
      // Repeated --engines arguments append; empty names from ",," or a trailing comma are
      // skipped. Other repeated keys keep the last value.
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
  double candidates_p50 = 0;
  double candidates_p99 = 0;
};

// Sorts its own copy; an even count averages the middle two, e.g. {1, 2, 3, 4} gives 2.5, and an
// empty list gives 0.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct EngineFigures {
  std::vector<RoundFigures> rounds;
  std::size_t keys = 0;
  int empty_commits = 0;
  std::string first_empty;  // the first phrase that committed nothing
  bool shows_candidates = false;
  std::size_t candidate_keys = 0;
  int candidates_missing = 0;
  ProgramCpu cpu;  // microseconds over all its keys, by program
  double median_p50() const { return median_of(&RoundFigures::p50); }
  double median_p99() const { return median_of(&RoundFigures::p99); }
  double median_candidates_p50() const { return median_of(&RoundFigures::candidates_p50); }
  double median_candidates_p99() const { return median_of(&RoundFigures::candidates_p99); }
  // Total microseconds over all programs divided by timed presses; zero keys give 0 rather than a
  // division by zero.
  double cpu_per_key() const {
    double total = 0;
    for (const auto& [program, used] : cpu) total += used;
    return keys == 0 ? 0 : total / static_cast<double>(keys);
  }

 private:
  // One median across rounds of the chosen per-round field, e.g. the median of five rounds' p99.
  double median_of(double RoundFigures::*field) const {
    std::vector<double> values;
    for (const RoundFigures& round : rounds) values.push_back(round.*field);
    return median(values);
  }
};

constexpr const char* kConditions[] = {"idle", "loaded"};
using Figures = std::map<std::string, std::map<std::string, EngineFigures>>;  // condition, engine

// Each timed phrase waits up to this long for its commit.
constexpr int kCommitWaitMs = 2000;

// The letters (by their place in the round) whose candidates came for every engine that shows
// them: the engines' candidate times are compared on these alone, so that an engine is neither
// spared its slow letters nor charged for letters another left out. Every engine types the same
// letters in the same order.
std::vector<bool> letters_with_candidates_everywhere(const std::map<std::string, PressTimes>& presses) {
  // The first engine with candidate times sets the length, later ones shorten it to their own, and
  // a missing time anywhere clears that place. E.g. A = [10, missing, 30] and B = [12, 15] give
  // [true, false]. With no listing engine the result is empty, so no candidate times are kept.
  std::vector<bool> common;
  bool first = true;
  for (const auto& [engine, times] : presses) {
    if (times.candidates_us.empty()) continue;  // an engine without candidates
    if (first) common.assign(times.candidates_us.size(), true);
    first = false;
    common.resize(std::min(common.size(), times.candidates_us.size()));
    for (std::size_t i = 0; i < common.size(); ++i) {
      if (times.candidates_us[i] == kCandidatesMissing) common[i] = false;
    }
  }
  return common;
}

// One round of one condition: the phrases in blocks, each block typed by every engine in an
// order that turns with the block, so no engine always follows the same one. The session's
// processor time is read around each engine's block.
bool run_round(Typist& typist, const char* program, const Options& options, const std::vector<BenchPhrase>& phrases,
               std::map<std::string, EngineFigures>* figures) {
  // Keyed by engine, so each engine's press times accumulate over all its blocks in this round
  // before the percentiles are taken.
  std::map<std::string, PressTimes> presses;
  const std::size_t engines = options.engines.size();
  // With engines a,b,c the block order is a,b,c then b,c,a then c,a,b; 60 phrases in blocks of 10
  // make six turns, and a final short block is typed as is.
  for (std::size_t start = 0, turn = 0; start < phrases.size(); start += options.block, ++turn) {
    const std::size_t end = std::min(phrases.size(), start + static_cast<std::size_t>(options.block));
    for (std::size_t e = 0; e < engines; ++e) {
      const std::string& engine = options.engines[(e + turn) % engines];
      if (!typist.use_engine(engine)) {
        std::fprintf(stderr, "%s: %s\n", program, typist.error().c_str());
        return false;
      }
      EngineFigures& engine_figures = (*figures)[engine];
      // Candidate timing is on only for engines warm_up saw produce a list.
      typist.time_candidates(engine_figures.shows_candidates);
      const ProgramCpu before = session_cpu();
      for (std::size_t p = start; p < end; ++p) {
        const std::string committed = typist.type_phrase(phrases[p].letters, &presses[engine], kCommitWaitMs);
        // Every empty commit is counted, but the post-increment test keeps only the first phrase's
        // text.
        if (committed.empty() && engine_figures.empty_commits++ == 0) {
          engine_figures.first_empty = phrases[p].text + " (" + phrases[p].letters + ")";
        }
      }
      // Only this engine's block lies between the two readings, so the per-program difference is
      // charged to it.
      for (const auto& [name, used] : cpu_spent(before, session_cpu())) engine_figures.cpu[name] += used;
    }
  }
  const std::vector<bool> common = letters_with_candidates_everywhere(presses);
  for (const auto& [engine, times] : presses) {
    EngineFigures& engine_figures = (*figures)[engine];
    std::vector<double> candidates_us;
    for (std::size_t i = 0; i < times.candidates_us.size() && i < common.size(); ++i) {
      if (common[i]) candidates_us.push_back(times.candidates_us[i]);
    }
    // Reply percentiles use every timed press, candidate percentiles only the common letters.
    engine_figures.rounds.push_back({percentile(times.reply_us, 0.5), percentile(times.reply_us, 0.99),
                                     percentile(candidates_us, 0.5), percentile(candidates_us, 0.99)});
    engine_figures.keys += times.reply_us.size();
    engine_figures.candidate_keys += candidates_us.size();
    engine_figures.candidates_missing += times.candidates_missing;
  }
  return true;
}

// Waits until every engine commits a word: an engine may build its data on its first start.
// Whether it shows candidates (and its letters are timed to them) is seen here.
bool warm_up(Typist& typist, const char* program, const Options& options, Figures* figures) {
  // Up to 60 tries of one second each per engine; the candidate-list count read before the tries
  // decides whether the engine lists candidates.
  for (const std::string& engine : options.engines) {
    if (!typist.use_engine(engine)) {
      std::fprintf(stderr, "%s: %s\n", program, typist.error().c_str());
      return false;
    }
    PressTimes untimed;
    bool committed = false;
    const std::uint64_t lists = typist.candidate_lists();
    for (int attempt = 0; attempt < 60 && !committed; ++attempt) {
      committed = !typist.type_phrase("nihao", &untimed, 1000).empty();
    }
    if (!committed) {
      std::fprintf(stderr, "%s: the engine %s committed nothing for nihao in a minute\n", program, engine.c_str());
      return false;
    }
    const bool shows = typist.candidate_lists() > lists;
    // The same answer is stored for both conditions, so both tables time the same engines'
    // candidates.
    for (const char* condition : kConditions) (*figures)[condition][engine].shows_candidates = shows;
  }
  return true;
}

// "p50 a/b" of two figures, or "-" where the second is nothing (an engine without candidates).
std::string ratio(double a, double b) {
  // A zero or negative value means no figure, e.g. an engine with no candidate times.
  if (a <= 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", a / b);
  return text;
}

std::string ratio_line(const Figures& figures, const std::string& condition, const std::string& of,
                       const std::string& to) {
  const auto& engines = figures.at(condition);
  // An engine that was not measured, such as a floor or reference absent from --engines, gives no
  // line.
  if (engines.count(of) == 0 || engines.count(to) == 0) return "";
  const EngineFigures& a = engines.at(of);
  const EngineFigures& b = engines.at(to);
  char line[320];
  std::snprintf(line, sizeof line,
                "%-7s %s / %s: reply p50 %s, p99 %s; candidates p50 %s, p99 %s; CPU per key %s\n",
                condition.c_str(), of.c_str(), to.c_str(), ratio(a.median_p50(), b.median_p50()).c_str(),
                ratio(a.median_p99(), b.median_p99()).c_str(),
                ratio(a.median_candidates_p50(), b.median_candidates_p50()).c_str(),
                ratio(a.median_candidates_p99(), b.median_candidates_p99()).c_str(),
                ratio(a.cpu_per_key(), b.cpu_per_key()).c_str());
  return line;
}

// The programs that spent the most of an engine's processor time, per key.
std::string cpu_line(const std::string& condition, const std::string& engine, const EngineFigures& f) {
  std::vector<std::pair<double, std::string>> programs;
  for (const auto& [program, used] : f.cpu) programs.emplace_back(used, program);
  // Reverse sort orders by most microseconds first, with ties broken by program name descending;
  // at most six programs are printed.
  std::sort(programs.rbegin(), programs.rend());
  std::string line = condition + " " + engine + " CPU per key (us):";
  char part[96];
  for (std::size_t i = 0; i < programs.size() && i < 6; ++i) {
    std::snprintf(part, sizeof part, " %s %.0f", programs[i].second.c_str(),
                  f.keys == 0 ? 0.0 : programs[i].first / static_cast<double>(f.keys));
    if (i != 0) line += ',';
    line += part;
  }
  return line + "\n";
}

std::string report(const Figures& figures, const char* bus, const Options& options) {
  std::string text;
  char line[512];
  std::snprintf(line, sizeof line,
                "%s key latency (us): press to reply, and press to candidates (the later of the reply and the "
                "candidate list, on the letters whose list came for every engine that lists); medians "
                "over %d rounds of %d phrases per condition of each round's p50 and p99; CPU per key of "
                "every process of the session; loaded = %d spinning processes\n",
                bus, options.rounds, options.phrases, options.busy);
  text += line;
  std::snprintf(line, sizeof line, "%-9s %-16s %7s %9s %9s %9s %9s %8s %9s %s\n", "condition", "engine", "keys",
                "p50", "p99", "cand p50", "cand p99", "no cand", "CPU/key", "phrases committing nothing");
  text += line;
  for (const char* condition : kConditions) {
    for (const std::string& engine : options.engines) {
      const EngineFigures& f = figures.at(condition).at(engine);
      // Engines that never listed candidates show "-" rather than a zero median.
      char p50[16] = "-", p99[16] = "-";
      if (f.shows_candidates) {
        std::snprintf(p50, sizeof p50, "%.0f", f.median_candidates_p50());
        std::snprintf(p99, sizeof p99, "%.0f", f.median_candidates_p99());
      }
      std::snprintf(line, sizeof line, "%-9s %-16s %7zu %9.0f %9.0f %9s %9s %8d %9.0f %d%s%s\n", condition,
                    engine.c_str(), f.keys, f.median_p50(), f.median_p99(), p50, p99, f.candidates_missing,
                    f.cpu_per_key(), f.empty_commits, f.first_empty.empty() ? "" : ", first: ",
                    f.first_empty.c_str());
      text += line;
    }
  }
  for (const char* condition : kConditions) {
    for (const std::string& engine : options.engines) text += cpu_line(condition, engine, figures.at(condition).at(engine));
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
  // Each round has an idle and a loaded slice: 5 rounds of 60 phrases make 10 slices and 600
  // phrases, and slice 3 is round 2's loaded slice, typing phrases 180 to 239.
  const std::size_t slices = 2 * static_cast<std::size_t>(options.rounds);
  std::vector<BenchPhrase> phrases;
  std::string error;
  if (!pick_bench_phrases(options.dictionary, slices * options.phrases, &phrases, &error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 2;
  }
  // The typist may wait up to ten seconds for its input-method server to appear.
  std::unique_ptr<Typist> made = bench.make_typist(10000);
  Typist& typist = *made;
  if (!typist.ok()) {
    std::fprintf(stderr, "%s: %s\n", program, typist.error().c_str());
    return 1;
  }
  Figures figures;
  // Warm-up fills shows_candidates in both conditions before any round reads it.
  if (!warm_up(typist, program, options, &figures)) return 1;
  for (std::size_t slice = 0; slice < slices; ++slice) {
    const bool loaded = slice % 2 == 1;
    const std::vector<BenchPhrase> round(phrases.begin() + slice * options.phrases,
                                         phrases.begin() + (slice + 1) * options.phrases);
    std::fprintf(stderr, "round %zu of %d, %s\n", slice / 2 + 1, options.rounds, kConditions[loaded ? 1 : 0]);
    // The busy processes last for this slice only; an idle slice starts none.
    BusyLoops busy(loaded ? options.busy : 0);
    if (!run_round(typist, program, options, round, &figures[kConditions[loaded ? 1 : 0]])) return 1;
  }

  const std::string table = report(figures, bench.bus, options);
  std::fputs(table.c_str(), stdout);
  if (!options.out.empty()) {
    std::FILE* file = std::fopen(options.out.c_str(), "w");
    // The file counts as written only if it opened, the text was put and the close succeeded.
    const bool written = file != nullptr && std::fputs(table.c_str(), file) >= 0;
    if (file == nullptr || std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "%s: cannot write %s\n", program, options.out.c_str());
      return 1;
    }
  }
  // Forwarded presses only produce a warning; they do not change the exit code.
  if (typist.forwarded_keys() > 0) {
    std::fprintf(stderr, "%s: %d presses came back as forwarded keys\n", program, typist.forwarded_keys());
  }
  for (const char* condition : kConditions) {
    for (const auto& [engine, f] : figures[condition]) {
      // Any engine other than the floor that committed nothing for some phrase fails the run with
      // exit code 1, even though the report has already been printed.
      if (engine != options.floor && f.empty_commits > 0) return 1;
    }
  }
  return 0;
}
