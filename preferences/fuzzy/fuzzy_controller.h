// The fuzzy pinyin pane: one check box that turns fuzzy matching on, and a matrix of the sound
// pairs it may treat alike. It only edits settings; the engine reads them.
#pragma once

#include "platform/plist.h"
#include "platform/ui/check_box_matrix.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "preferences/panekit/fixed_pane.h"
#include "preferences/panekit/pane_view.h"

namespace fuzzypane {

inline constexpr const char* kEnableKey = "EnableFuzzyPinyin";

class FuzzyController;
using FuzzyView = panekit::PaneView<FuzzyController>;

class FuzzyController : public panekit::FixedPane {
 public:
  FuzzyController();
  ~FuzzyController() override;
  FuzzyController(const FuzzyController&) = delete;
  FuzzyController& operator=(const FuzzyController&) = delete;

  platform::ui::View* paneView() override;
  void setParentWindow(platform::ui::Window* window) override { _parentWindow = window; }
  // Fills the controls once; later calls do nothing until reloadPrefs.
  void loadPrefs(platform::plist::Dictionary& prefs) override;
  void savePrefs(platform::plist::Dictionary& prefs) override;

  // The action of the check box.
  void applyFuzzy();

  // The view went with the window that held it, and what it showed with it.
  void viewDidGo();

 private:
  void build_view();

  FuzzyView* _view = nullptr;
  platform::ui::CheckBox* _applyFuzzy = nullptr;
  platform::ui::CheckBoxMatrix* _fuzzyItems = nullptr;
  platform::ui::Window* _parentWindow = nullptr;
};

}  // namespace fuzzypane
