// The fuzzy pinyin pane shows its texts whole: the check box and every cell, on and off, in a
// window of the pane's size, and in the staged preferences program, whose window is wider than
// the pane because its toolbar of every staged pane is.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/plist.h"
#include "platform/ui/clipped_views.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "preferences/fuzzy/tests/fuzzy_bundle.h"

namespace preferences {
namespace {

using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::View;

// The cut views of a window's state; with `whole_texts`, those an ellipsis shortened too.
std::string cut_views(const platform::plist::Value& state, bool whole_texts = true) {
  return platform::ui::describe(platform::ui::clipped_views(state, whole_texts));
}

class FuzzyFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& bundle = fuzzy_test::loaded_bundle();
    ASSERT_NE(bundle.factory(), nullptr) << bundle.failure();
    panes_ = bundle.factory()();
    ASSERT_EQ(panes_.size(), 1u);
    View* view = panes_[0]->paneView();
    ASSERT_NE(view, nullptr);
    // A window of the pane's size holding its view, as the host shows it.
    window_ = std::make_unique<platform::ui::Window>(
        "FuzzyFitTest", "Preferences",
        platform::ui::Rect{0, 0, view->frame().width, view->frame().height});
    auto root = std::make_unique<View>();
    root->add_subview(std::unique_ptr<View>(view));
    window_->set_content_view(std::move(root));
  }
  void TearDown() override {
    panes_.clear();
    window_.reset();
  }

  void load(bool on, bool cells_on) {
    Dictionary prefs;
    prefs.set("EnableFuzzyPinyin", Value(on));
    for (const char* key : {"fuzzy_z2zh", "fuzzy_c2ch", "fuzzy_s2sh", "fuzzy_k2g", "fuzzy_f2h",
                            "fuzzy_l2n", "fuzzy_an2ang", "fuzzy_en2eng", "fuzzy_in2ing",
                            "fuzzy_ian2iang", "fuzzy_uan2uang", "fuzzy_l2r"}) {
      prefs.set(key, Value(cells_on));
    }
    panes_[0]->reloadPrefs(prefs);
    panes_[0]->loadPrefs(prefs);
  }

  PreferencePanes panes_;
  std::unique_ptr<platform::ui::Window> window_;
};

TEST_F(FuzzyFitTest, TheCheckBoxAndEveryCellShowWholeOnAndOff) {
  struct Case {
    const char* name;
    bool on;
    bool cells_on;
  };
  for (const Case& c : {Case{"off", false, false}, Case{"off with cells kept", false, true},
                        Case{"on", true, true}, Case{"on without cells", true, false}}) {
    load(c.on, c.cells_on);
    const auto state = window_->state();
    EXPECT_EQ(cut_views(state), "") << c.name;
  }
}

// A cell too narrow for its pair says so: the matrix reports what it draws.
TEST_F(FuzzyFitTest, ANarrowMatrixIsCut) {
  load(true, true);
  View* matrix = window_->find_view("fuzzyItems");
  ASSERT_NE(matrix, nullptr);
  platform::ui::Rect narrow = matrix->frame();
  narrow.width = 120;
  matrix->set_frame(narrow);
  EXPECT_NE(cut_views(window_->state(), false).find("fuzzyItems"), std::string::npos);
}

}  // namespace
}  // namespace preferences
