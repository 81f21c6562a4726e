// The fuzzy pinyin pane: one check box that turns fuzzy matching on, and a matrix of the sound
// pairs it may treat alike. It only edits settings; the engine reads them.
#pragma once

#include "platform/plist.h"
#include "platform/ui/check_box_matrix.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "preferences/panekit/view_pane.h"

namespace fuzzypane {

inline constexpr const char* kEnableKey = "EnableFuzzyPinyin";

class FuzzyController;
using FuzzyView = panekit::PaneView<FuzzyController>;

class FuzzyController : public panekit::ViewPane<FuzzyController> {
 public:
  FuzzyController();
  FuzzyController(const FuzzyController&) = delete;
  FuzzyController& operator=(const FuzzyController&) = delete;

  void setParentWindow(platform::ui::Window* window) override { _parentWindow = window; }
  // Fills the controls once; later calls do nothing until reloadPrefs.
  void loadPrefs(platform::plist::Dictionary& prefs) override;
  void savePrefs(platform::plist::Dictionary& prefs) override;

  // The action of the check box.
  void applyFuzzy();

 private:
  void build_view() override;
  void forget_controls() override;

  platform::ui::CheckBox* _applyFuzzy = nullptr;
  platform::ui::CheckBoxMatrix* _fuzzyItems = nullptr;
  platform::ui::Window* _parentWindow = nullptr;
};

}  // namespace fuzzypane
