/*
 * Helpers and fixture steps for a pane's tests: file helpers for scratch folders, the services the
 * test program exports under the preferences program's names, a bundle copied and loaded once per
 * process, and the fixture that makes the pane, puts its view in a window, runs the loop and
 * clicks controls. start_pane comes before show_in_window, and stop_pane clears the panes before
 * the window and then empties the shared services, so a later test starts with none.
 */
#include "preferences/panekit/testing/pane_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/ui/alert.h"
#include "platform/ui/plugin.h"
#include "preferences/panekit/testing/window_fit.h"

namespace panekit_test {

// Missing parent folders are made first, so a test can write into a fresh scratch tree; the file
// is truncated, so a second write replaces the contents instead of adding to them.
void write_file(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

// Reads the whole file in binary; a missing file gives an empty string, because the failed stream
// yields no characters.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  // With the error_code overload a missing folder gives an end iterator instead of throwing, so
  // the loop runs zero times and the result is empty.
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename());
  }
  // Sorted so that tests can compare against a fixed list whatever order the directory lists its
  // entries in.
  std::sort(names.begin(), names.end());
  return names;
}

// One function-local static for the whole test program, shared by the exported functions below and
// by the fixture.
HostServices& host_services() {
  static HostServices services;
  return services;
}

}  // namespace panekit_test

// The program's services, as the preferences program exports them to its panes.
platform::RunLoop* kep_preferences_run_loop() { return panekit_test::host_services().loop; }
// Null unless start_pane ran with defaults; PaneDefaults::get then opens the host bundle's
// defaults itself.
platform::ui::UserDefaults* kep_preferences_user_defaults() {
  return panekit_test::host_services().defaults;
}

namespace panekit_test {

// The static is built on the first call only; later arguments are ignored, so every test in the
// process shares the bundle loaded from the first path.
LoadedBundle& LoadedBundle::get(const fs::path& staged_bundle) {
  static LoadedBundle loaded(staged_bundle);
  return loaded;
}

namespace {

// "X.bundle" of ".../X.bundle", ".../X.bundle/" and ".../X.bundle/Contents/..".
fs::path bundle_name(const fs::path& bundle) {
  // Example: ".../X.bundle/Contents/.." normalizes to ".../X.bundle/", whose filename is empty, so
  // parent_path gives ".../X.bundle" and the result is "X.bundle".
  fs::path normal = bundle.lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();
  return normal.filename();
}

}  // namespace

// bundle_ is built from temp_, which is declared before it and so is already constructed here.
LoadedBundle::LoadedBundle(const fs::path& staged_bundle)
    : bundle_(temp_.path() / bundle_name(staged_bundle)) {
  // The copy is what gets loaded, so nothing is changed in the staged bundle.
  fs::copy(staged_bundle, bundle_, fs::copy_options::recursive);
  // The executable is looked for under Contents/MacOS by the bundle's stem, e.g. "X" for
  // "X.bundle", and given mode 0755; the chmod result is not checked.
  const fs::path library = bundle_ / "Contents/MacOS" / bundle_.stem();
  ::chmod(library.c_str(), 0755);
  const platform::ui::ClassProtocol protocol{preferences::kPaneProtocolName,
                                             preferences::kPaneAbiVersion,
                                             {preferences::kPreferencePanesEntry}};
  auto result = platform::ui::load_plugin(bundle_, protocol);
  // On refusal the reason is kept as text for start_pane's assertion, and factory_ stays null.
  if (!result.loaded) {
    failure_ = std::string(platform::ui::refusal_name(result.failure->refusal)) + ": " +
               result.failure->detail;
    return;
  }
  factory_ = result.loaded->entry<preferences::PreferencePanesFactory>(
      preferences::kPreferencePanesEntry);
}

// The strings file is read again on each call; a missing file, a value that is not a dictionary,
// or a key without a string all record a failed expectation and return "".
std::string LoadedBundle::text(const std::string& key) const {
  std::error_code error;
  const auto strings = platform::plist::read_file(
      bundle_ / "Contents/Resources/English.lproj/Localizable.strings", error);
  const platform::plist::Value* found =
      strings && strings->as_dictionary() ? strings->as_dictionary()->find(key) : nullptr;
  const std::string* text = found != nullptr ? found->as_string() : nullptr;
  EXPECT_NE(text, nullptr) << key << " is not among the texts of " << bundle_.string() << " "
                           << error.message();
  return text != nullptr ? *text : std::string();
}

// The environment overrides are ScopedEnv members, so they last until the fixture is destroyed.
void PaneFixture::start_pane(const fs::path& staged_bundle, bool with_defaults) {
  fs::create_directories(home());
  fs::create_directories(temp_.path() / "runtime");
  fs::permissions(temp_.path() / "runtime", fs::perms::owner_all);
  home_env_.emplace("HOME", home().string());
  runtime_env_.emplace("KEP_RUNTIME_DIR", (temp_.path() / "runtime").string());
  render_env_.emplace("KEP_RENDER_DIR", std::nullopt);
  // The services are set before the bundle's factory runs, so the pane can reach the loop and
  // defaults while it is made.
  host_services().loop = &loop_;
  if (with_defaults) {
    // The defaults file lies in the scratch home; host_services().defaults points into defaults_,
    // which is why stop_pane empties the services.
    defaults_ = platform::ui::UserDefaults::at(home() / "Library/Preferences/test.plist");
    host_services().defaults = &*defaults_;
  }

  LoadedBundle& bundle = LoadedBundle::get(staged_bundle);
  // A failed ASSERT returns from this function only; the test body goes on unless it checks for a
  // fatal failure.
  ASSERT_NE(bundle.factory(), nullptr) << bundle.failure();
  panes_ = bundle.factory()();
  // The bundle must offer exactly one pane; pane_ borrows from panes_ and is valid until panes_ is
  // cleared.
  ASSERT_EQ(panes_.size(), 1u);
  pane_ = panes_[0].get();
}

void PaneFixture::show_in_window(const std::string& name, double height) {
  // The width of 600 holds only until the view's own width is known below.
  window_ = std::make_unique<platform::ui::Window>(name, "Preferences",
                                                   platform::ui::Rect{0, 0, 600, height});
  // Registered so that window(), command() and alerts on this window can find it by name.
  registry_.add(*window_);
  pane_->setParentWindow(window_.get());
  platform::ui::View* view = pane_->paneView();
  ASSERT_NE(view, nullptr);
  // As wide as the pane, as the program makes its window.
  window_->set_frame(platform::ui::Rect{0, 0, view->frame().width, height});
  auto root = std::make_unique<platform::ui::View>();
  root->add_subview(std::unique_ptr<platform::ui::View>(view));
  window_->set_content_view(std::move(root));
  window_->order_front();
}

// The panes go first, while their window still exists, then the window, then the services, so the
// exported functions return null again.
void PaneFixture::stop_pane() {
  panes_.clear();
  pane_ = nullptr;
  window_.reset();
  host_services() = {};
}

// done is tested before each slice, so a condition that already holds returns at once; slices are
// 5 ms, so the limit can be passed by one slice.
bool PaneFixture::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    loop_.run_for(std::chrono::milliseconds(5));
  }
  return true;
}

void PaneFixture::settle() {
  // Ten runs of 2 ms each, about 20 ms in all.
  for (int i = 0; i < 10; ++i) loop_.run_for(std::chrono::milliseconds(2));
}

// Needs show_in_window first: window_ is used without a null check.
platform::ui::View* PaneFixture::find(const std::string& identifier) const {
  return window_->find_view(identifier);
}

platform::ui::View* PaneFixture::find_in(const std::string& window_name,
                                         const std::string& identifier) const {
  platform::ui::Window* found = window(window_name);
  return found != nullptr ? found->find_view(identifier) : nullptr;
}

void PaneFixture::expect_alert_whole(const std::string& what, const std::string& title,
                                     const std::string& text,
                                     const std::vector<std::pair<std::string, std::string>>& buttons) {
  ASSERT_FALSE(buttons.empty()) << what;
  // Made with the pane window's registry, run loop and program, as the panes make theirs, under
  // the window name "FitAlert".
  platform::ui::Alert alert(registry_, loop_, window_->program(), "FitAlert");
  alert.set_message_text(title);
  alert.set_informative_text(text);
  for (const auto& [key, button_title] : buttons) alert.add_button(key, button_title);
  ASSERT_TRUE(alert.begin_sheet(*window_, [](int) {})) << what;
  // whole_texts is true, so an ellipsis in a text fails the case as well as a cut edge.
  expect_texts_whole(alert, what, /*whole_texts=*/true);
  std::string error;
  // The first button dismisses the sheet, and the wait (up to the default 60 s) makes sure no
  // sheet is left on the window for the next case.
  ASSERT_TRUE(alert.click_view(buttons.front().first, &error)) << what << ": " << error;
  ASSERT_TRUE(run_until([&] { return window_->attached_sheet() == nullptr; })) << what;
}

bool PaneFixture::click(const std::string& identifier) {
  auto* button = find_as<platform::ui::Button>(identifier);
  // A disabled button counts as no button: false, and nothing is clicked.
  if (button == nullptr || !button->is_enabled()) return false;
  button->perform_click();
  return true;
}

bool PaneFixture::click_in(const std::string& window_name, const std::string& identifier) {
  auto* button = find_in_as<platform::ui::Button>(window_name, identifier);
  if (button == nullptr || !button->is_enabled()) return false;
  button->perform_click();
  return true;
}

}  // namespace panekit_test
