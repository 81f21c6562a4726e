// One shortcut recorded in the menu shortcut pane's field, as kep-ui delivers it: the key event
// goes through the window's control command path (parse, first responder, the field's handling)
// and ends when the window has written its state showing the recorded shortcut. Each round
// starts a recording with a double click (not timed), then times the key. Reports the median
// and the 99th percentile in milliseconds.
// Run from a release build without sanitizers:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEP_SANITIZE=OFF
//   cmake --build build-rel --target hotkey_field_bench && build-rel/bin/hotkey_field_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/scratch_home.h"
#include "platform/plist.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"
#include "preferences/hotkeypane/hotkey_controller.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The letters' US key codes, so that each round records another shortcut than the last.
struct Letter {
  int key_code;
  char shown;
};
constexpr Letter kLetters[] = {{0, 'A'}, {11, 'B'}, {8, 'C'}, {2, 'D'}, {14, 'E'}, {3, 'F'}};

void BM_hotkey_field_record(benchmark::State& state) {
  const fs::path home = std::getenv("HOME");
  const fs::path private_folder = home / "run";
  fs::create_directories(private_folder);
  fs::permissions(private_folder, fs::perms::owner_all);
  ::setenv("KEP_RUNTIME_DIR", private_folder.c_str(), 1);
  ::setenv("KEP_RENDER_DIR", private_folder.c_str(), 1);

  platform::ui::WindowRegistry registry;
  platform::ui::Window window("HotkeyBench", "Preferences", {0, 0, 500, 300});
  registry.add(window);
  hotkeypane::HotkeyController pane;
  pane.setParentWindow(&window);
  platform::ui::View* view = pane.paneView();
  auto root = std::make_unique<platform::ui::View>();
  root->add_subview(std::unique_ptr<platform::ui::View>(view));
  window.set_content_view(std::move(root));
  window.order_front();
  platform::plist::Dictionary prefs;
  pane.loadPrefs(prefs);

  platform::ui::View* field = window.find_view("hotkey3");
  const platform::ui::Point middle =
      field->convert_to_window({field->frame().width / 2, field->frame().height / 2});
  const std::string double_click =
      "double Preferences " + std::to_string(middle.x) + " " + std::to_string(middle.y);
  std::error_code error;
  const std::optional<fs::path> state_file = window.state_path(error);
  if (!state_file) {
    state.SkipWithError("the window has no state file");
    return;
  }

  std::vector<double> key_ms;
  std::size_t round = 0;
  for (auto _ : state) {
    const Letter& letter = kLetters[round++ % std::size(kLetters)];
    if (registry.perform(double_click) != "ok") {
      state.SkipWithError("the double click was refused");
      return;
    }
    const std::string key = "keycode Preferences " + std::to_string(letter.key_code) + " command";
    const auto started = Clock::now();
    const std::string reply = registry.perform(key);
    key_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    const std::string shown = std::string("<string>⌘") + letter.shown + "</string>";
    if (reply != "ok" || read_file(*state_file).find(shown) == std::string::npos) {
      state.SkipWithError("the state does not show the recorded shortcut");
      return;
    }
  }
  state.counters["key_ms_median"] = percentile(key_ms, 0.5);
  state.counters["key_ms_p99"] = percentile(key_ms, 0.99);
}
BENCHMARK(BM_hotkey_field_record)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_home(argc, argv); }
