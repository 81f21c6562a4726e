// kep-qlmanage drawing one package's preview (-p) and thumbnail (-t) as a person's file browser
// would ask for it: a new process per package that loads the previewer, unpacks a real-size skin
// (a 640 x 96 bar and a 260 x 420 column) into its private folder, draws and writes the PNG.
// Median of 20 runs; run from a release build without sanitizers:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEP_SANITIZE=OFF -DKEP_BENCH=ON
//   cmake --build build-rel --target qlmanage_bench && build-rel/bin/qlmanage_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/scratch_home.h"
#include "preferences/skinpane/tests/skin_package_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path home() { return std::getenv("HOME"); }

fs::path real_size_package() {
  const fs::path archive = home() / "packages" / "Real.ssf";
  if (!fs::exists(archive)) {
    fs::create_directories(archive.parent_path());
    skinpane::fixture::SkinPackage skin;
    skin.name = "Real";
    skin.full_size = true;
    skinpane::fixture::write_skin_package(archive, skin);
  }
  return archive;
}

// Runs kep-qlmanage to its end; its exit status, or -1.
int run_qlmanage(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{KEP_QLMANAGE};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Argument 0: the preview; 1: a 128-pixel thumbnail.
void BM_QlmanagePerPackage(benchmark::State& state) {
  const fs::path package = real_size_package();
  const fs::path picture = home() / "out.png";
  const bool thumbnail = state.range(0) == 1;
  std::vector<std::string> arguments{thumbnail ? "-t" : "-p", package.string(), "-o", picture.string()};
  if (thumbnail) arguments.insert(arguments.end(), {"-s", "128"});
  for (auto _ : state) {
    if (run_qlmanage(arguments) != 0) {
      state.SkipWithError("kep-qlmanage failed");
      return;
    }
  }
  std::error_code error;
  if (fs::file_size(picture, error) == 0 || error) state.SkipWithError("no picture was written");
}
BENCHMARK(BM_QlmanagePerPackage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
    ->Repetitions(20)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_home(argc, argv); }
