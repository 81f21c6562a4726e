/*
 * Builds the fuzzy pinyin pane's view, a check box above a 4 by 3 check box matrix, and moves the
 * enable flag and twelve pair settings between a preferences dictionary and those controls. The
 * kPairs table drives the matrix titles, the loading and the saving, so saved keys follow its
 * order. build_view keeps raw pointers into the view it creates, and forget_controls clears them.
 * loadPrefs fills the controls once, and savePrefs writes only after that.
 */
#include "preferences/fuzzy/fuzzy_controller.h"

#include <array>
#include <memory>
#include <string>

#include "preferences/panekit/pane_bundle.h"

namespace fuzzypane {

using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

// One setting: its preference key, the matrix cell that shows it, and that cell's title.
struct FuzzyPair {
  const char* key;
  int row;
  int column;
  const char* title;
};

// Saved in this order; the cell's place is where the user finds the pair.
constexpr std::array<FuzzyPair, 12> kPairs = {{
    {"fuzzy_z2zh", 0, 0, "z = zh"},
    {"fuzzy_c2ch", 0, 1, "c = ch"},
    {"fuzzy_s2sh", 0, 2, "s = sh"},
    {"fuzzy_k2g", 1, 0, "k = g"},
    {"fuzzy_f2h", 1, 1, "f = h"},
    {"fuzzy_l2n", 1, 2, "l = n"},
    {"fuzzy_an2ang", 2, 0, "an = ang"},
    {"fuzzy_en2eng", 2, 1, "en = eng"},
    {"fuzzy_in2ing", 2, 2, "in = ing"},
    {"fuzzy_ian2iang", 3, 0, "ian = iang"},
    {"fuzzy_uan2uang", 3, 1, "uan = uang"},
    {"fuzzy_l2r", 3, 2, "l = r"},
}};
constexpr int kRows = 4;
constexpr int kColumns = 3;

constexpr double kWidth = 420;
constexpr double kHeight = 170;

}  // namespace

FuzzyController::FuzzyController() : ViewPane("FUZZY_PANE_NAME", "Fuzzy.png") {}

// Reached through the ViewPane override; both pointers point into the view, so they must not be
// used once it is gone.
void FuzzyController::forget_controls() {
  _applyFuzzy = nullptr;
  _fuzzyItems = nullptr;
}

void FuzzyController::build_view() {
  auto view = std::make_unique<FuzzyView>(Rect{0, 0, kWidth, kHeight}, this);
  view->set_identifier("fuzzyPane");

  // The host's table first (it holds every pane's texts), then the pane's own.
  auto check_box = std::make_unique<platform::ui::CheckBox>(
      Rect{20, kHeight - 40, kWidth - 40, 22},
      panekit::host_string("FUZZY_ENABLE", panekit::pane_string("FUZZY_ENABLE")));
  check_box->set_identifier("applyFuzzy");
  check_box->set_action([this](platform::ui::Button&) { applyFuzzy(); });
  // add_subview hands back the control the view now owns; only a raw pointer to it is kept here.
  _applyFuzzy = &view->add_subview(std::move(check_box));

  auto matrix = std::make_unique<platform::ui::CheckBoxMatrix>(Rect{40, 20, kWidth - 60, 100},
                                                               kRows, kColumns);
  matrix->set_identifier("fuzzyItems");
  matrix->set_spacing(8, 6);
  for (const FuzzyPair& pair : kPairs) matrix->set_title(pair.row, pair.column, pair.title);
  // The matrix starts enabled only when the check box is on.
  matrix->set_enabled(_applyFuzzy->is_on());
  _fuzzyItems = &view->add_subview(std::move(matrix));

  _view = view.release();
}

// The cells keep their states while fuzzy matching is off: they are only disabled.
void FuzzyController::applyFuzzy() { _fuzzyItems->set_enabled(_applyFuzzy->is_on()); }

void FuzzyController::loadPrefs(Dictionary& prefs) {
  // A second call keeps what is on screen. With no view nothing loads, and loaded_ stays false.
  if (loaded_) return;
  if (paneView() == nullptr) return;
  _applyFuzzy->set_on(panekit::is_set(prefs, kEnableKey));
  applyFuzzy();
  for (const FuzzyPair& pair : kPairs) {
    _fuzzyItems->set_on(pair.row, pair.column, panekit::is_set(prefs, pair.key));
  }
  loaded_ = true;
}

void FuzzyController::savePrefs(Dictionary& prefs) {
  // Before any load the controls hold no stored values, so nothing is written and the dictionary
  // stays as it was.
  if (!loaded_) return;
  prefs.set(kEnableKey, Value(_applyFuzzy->is_on()));
  for (const FuzzyPair& pair : kPairs) {
    prefs.set(pair.key, Value(_fuzzyItems->is_on(pair.row, pair.column)));
  }
}

}  // namespace fuzzypane
