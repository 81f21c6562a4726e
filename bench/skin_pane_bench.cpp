// The skin pane's two slow paths with real-size skins: installing a package (checked unpacking
// beside the skin folder, swapped in) with both previews drawn and written, as an add does; and
// the pane's first load with 50 skins installed, once with their previews on disk (every later
// session) and once drawing all 100 of them (the first session after the skins came). The
// packages carry full-size pictures (a 640 x 96 bar and a 260 x 420 column), written with the
// pane tests' fixture writer. Medians over repetitions; run from a release build without
// sanitizers:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEP_SANITIZE=OFF
//   cmake --build build-rel --target skin_pane_bench && build-rel/bin/skin_pane_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/scratch_home.h"
#include "candidatewindow/skin/q_borderless_view.h"
#include "candidatewindow/skin/skin_log.h"
#include "preferences/skinpane/skin_install.h"
#include "preferences/skinpane/skin_library.h"
#include "preferences/skinpane/tests/skin_package_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kInstalledSkins = 50;

fs::path home() { return std::getenv("HOME"); }
fs::path skins() { return home() / "Library/KEP/Skins"; }

fs::path real_size_package(const std::string& name) {
  const fs::path archive = home() / "packages" / (name + ".ssf");
  if (!fs::exists(archive)) {
    fs::create_directories(archive.parent_path());
    skinpane::fixture::SkinPackage skin;
    skin.name = name;
    skin.full_size = true;
    skinpane::fixture::write_skin_package(archive, skin);
  }
  return archive;
}

void fresh_skin_folder() {
  std::error_code ignored;
  fs::remove_all(skins(), ignored);
  fs::create_directories(skins());
}

// One add: the package installed over the skin of the same name, then the list rebuilt, which
// draws the new skin's two previews.
void BM_InstallWithPreviews(benchmark::State& state) {
  fresh_skin_folder();
  const fs::path archive = real_size_package("Real");
  for (auto _ : state) {
    std::string why;
    if (skinpane::install_skin(archive, skins(), &why).empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
    kepskin::QBorderlessView view;
    skinpane::prepare_preview_view(view);
    const auto listed = skinpane::load_skins(skins(), view);
    if (listed.size() != 1) state.SkipWithError("the installed skin is not listed");
  }
}
BENCHMARK(BM_InstallWithPreviews)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The pane's first load: a new renderer lists the 50 skins. Argument 1 removes every preview
// first, so all 100 are drawn; 0 finds them on disk.
void BM_FirstLoadFiftySkins(benchmark::State& state) {
  fresh_skin_folder();
  for (int i = 0; i < kInstalledSkins; ++i) {
    std::string why;
    if (skinpane::install_skin(real_size_package("Skin" + std::to_string(i)), skins(), &why).empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
  }
  const bool draw_previews = state.range(0) == 1;
  for (auto _ : state) {
    if (draw_previews) {
      state.PauseTiming();
      for (const auto& skin : fs::directory_iterator(skins())) {
        fs::remove(skin.path() / skinpane::kPreviewHorizontal);
        fs::remove(skin.path() / skinpane::kPreviewVertical);
      }
      state.ResumeTiming();
    }
    kepskin::QBorderlessView view;
    skinpane::prepare_preview_view(view);
    const auto listed = skinpane::load_skins(skins(), view);
    if (listed.size() != kInstalledSkins) state.SkipWithError("not every skin is listed");
  }
}
BENCHMARK(BM_FirstLoadFiftySkins)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  kepskin::set_log_sink([](const std::string&) {});
  return run_benchmarks_in_scratch_home(argc, argv);
}
