// From the server program's launch to its first answered key, with the updaters on (as
// shipped) and off, runs of each taking turns; and, with them on, each updater's resident
// memory once it waits. Each run starts the staged server in folders of its own, connects as
// soon as it serves its name, activates one context and types one letter; the time is from the
// launch until that key's answer. Run from a release build without sanitizers:
//   build-release/bin/first_key_bench [--runs=10]
// Reported per mode: the median and the largest of the runs; with the updaters, the median of
// each updater's VmRSS read two seconds after the key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/bench_sentences.h"
#include "bench/scratch_home.h"
#include "bench/staged_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int runs = 10;

// The resident memory of `pid` in kilobytes; -1 when unreadable.
double rss_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6);
  }
  return -1;
}

// The resident memory of the one running copy of `program` in this run, once it runs.
double updater_rss_kb(const char* program) {
  const std::vector<pid_t> running = platform::process::find_running_in_session(program);
  return running.size() == 1 ? rss_kb(running.front()) : -1;
}

struct Run {
  double first_key_ms = -1;
  double cell_dict_updater_kb = -1;
  double software_updater_kb = -1;
};

Run one_run(bool updaters, std::string* problem) {
  Run result;
  bench_server::ServerRun run({.updaters = updaters});
  bench_server::BenchDocument document;
  const std::uint32_t context = run.open_context("/usr/bin/first_key_bench", document);
  if (context == 0) {
    *problem = run.problem();
    return result;
  }
  const auto stroke = platform::imk::key_for_character('w');
  const std::optional<bool> handled = run.connection().key_down(context, *stroke);
  const Clock::time_point answered = Clock::now();
  if (!handled) {
    *problem = "the first key got no answer";
    return result;
  }
  result.first_key_ms = std::chrono::duration<double, std::milli>(answered - run.launched_at()).count();
  if (updaters) {
    std::this_thread::sleep_for(2s);  // both have started and settled to waiting
    result.cell_dict_updater_kb = updater_rss_kb("KepCellDictUpdater");
    result.software_updater_kb = updater_rss_kb("KEPUpdater");
  }
  return result;
}

void BM_first_key(benchmark::State& state) {
  std::vector<double> with;
  std::vector<double> without;
  std::vector<double> cell_dict;
  std::vector<double> software;
  std::string problem;
  for (auto _ : state) {
    for (int i = 0; i < runs && problem.empty(); ++i) {
      // Taking turns, so that neither mode meets the machine's quieter moments more often.
      for (bool updaters : {i % 2 == 0, i % 2 != 0}) {
        const Run run = one_run(updaters, &problem);
        if (!problem.empty()) break;
        (updaters ? with : without).push_back(run.first_key_ms);
        if (updaters) {
          cell_dict.push_back(run.cell_dict_updater_kb);
          software.push_back(run.software_updater_kb);
        }
      }
    }
  }
  if (!problem.empty()) return state.SkipWithError(problem.c_str());
  state.counters["runs"] = static_cast<double>(with.size());
  state.counters["with_updaters_median_ms"] = percentile(with, 0.5);
  state.counters["with_updaters_max_ms"] = percentile(with, 1.0);
  state.counters["without_updaters_median_ms"] = percentile(without, 0.5);
  state.counters["without_updaters_max_ms"] = percentile(without, 1.0);
  state.counters["cell_dict_updater_rss_kb"] = percentile(cell_dict, 0.5);
  state.counters["software_updater_rss_kb"] = percentile(software, 0.5);
}
BENCHMARK(BM_first_key)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(argv[i] + 7));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return run_benchmarks_in_scratch_home(argc, argv);
}
