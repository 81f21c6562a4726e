// The controls that draw their own text say whether it fits: pop-up buttons, tab labels,
// check-box and radio matrices.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/check_box_matrix.h"
#include "platform/ui/clipped_views.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/radio_matrix.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// Reads the "clipped" entry of the view's description. The optional is empty when the description
// has no such entry.
std::optional<bool> clipped_of(const View& view) {
  return test_support::bool_at(test_support::described(view), "clipped");
}

TEST(ControlFitTest, APopUpButtonsSelectedTitleFitsAtItsFittingWidth) {
  View root(Rect{0, 0, 600, 100});
  auto& popup = root.add_subview(std::make_unique<PopUpButton>(Rect{10, 10, 120, 22}));
  // An empty pop-up has no title to cut. Later, adding a long item does not clip until that item
  // is selected.
  EXPECT_EQ(clipped_of(popup), false) << "no item, nothing to cut";
  popup.add_item("Full pinyin");
  EXPECT_EQ(clipped_of(popup), false);
  popup.add_item("Double pinyin, Ziranma layout");
  EXPECT_EQ(clipped_of(popup), false) << "only the selected title is drawn";
  popup.select_item_at(1);
  EXPECT_EQ(clipped_of(popup), true);

  // fitting_width exceeds 120 once the longer title exists. At exactly that width it fits, and 12
  // points narrower it is clipped again.
  const double fitting = popup.fitting_width();
  EXPECT_GT(fitting, 120);
  popup.set_frame(Rect{10, 10, fitting, 22});
  EXPECT_EQ(clipped_of(popup), false);
  popup.set_frame(Rect{10, 10, fitting - 12, 22});
  EXPECT_EQ(clipped_of(popup), true) << "the arrow takes its part of the width";

  // The width fits the widest visible title, whichever is selected.
  popup.add_item("A hidden item far wider than any other title of this pop-up button");
  // The hidden item is far wider, yet fitting_width stays the same, so hidden items do not count
  // toward the fit.
  popup.set_item_hidden(2, true);
  EXPECT_EQ(popup.fitting_width(), fitting);
}

TEST(ControlFitTest, TabLabelsRunningPastTheViewsEdgeAreClipped) {
  View root(Rect{0, 0, 600, 300});
  auto& tabs = root.add_subview(std::make_unique<TabView>(Rect{0, 0, 260, 200}));
  tabs.add_tab("general", "General");
  tabs.add_tab("advanced", "Advanced");
  EXPECT_EQ(clipped_of(tabs), false);
  tabs.add_tab("dictionaries", "Cell Dictionaries");
  EXPECT_EQ(clipped_of(tabs), true) << "the third label ends past 260";
  // Widening the frame to the third label's right edge (x plus width) is exactly enough to stop
  // the clipping.
  tabs.set_frame(Rect{0, 0, tabs.label_rect(2)->x + tabs.label_rect(2)->width, 200});
  EXPECT_EQ(clipped_of(tabs), false);
}

TEST(ControlFitTest, AMatrixCellTooNarrowForItsTitleIsClipped) {
  struct Case {
    const char* what;
    bool radio;
    double width;
    bool clipped;
  };
  const Case cases[] = {
      {"check boxes with room", false, 420, false},
      {"check boxes too narrow", false, 200, true},
      {"radio buttons with room", true, 420, false},
      {"radio buttons too narrow", true, 200, true},
  };
  for (const Case& c : cases) {
    View root(Rect{0, 0, 600, 100});
    const Rect frame{0, 0, c.width, 44};
    // Both branches of the conditional yield CheckBoxMatrix&, which requires RadioMatrix to
    // convert to that reference.
    CheckBoxMatrix& matrix =
        c.radio ? root.add_subview(std::make_unique<RadioMatrix>(frame, 2, 2))
                : root.add_subview(std::make_unique<CheckBoxMatrix>(frame, 2, 2));
    matrix.set_title(0, 0, "Shuang pin");
    matrix.set_title(0, 1, "Fuzzy zh / z");
    matrix.set_title(1, 0, "Traditional");
    matrix.set_title(1, 1, "Remember each mode");
    // The same four titles fit in 420 points but not in 200, for both kinds of matrix.
    EXPECT_EQ(clipped_of(matrix), c.clipped) << c.what;
  }
}

TEST(ControlFitTest, AComboBoxsTextAndItsListAreChecked) {
  test_support::RenderDir render;
  WindowRegistry registry;
  Window window("TestProgram", "prefs", Rect{100, 200, 300, 200});
  registry.add(window);
  window.set_content_view(std::make_unique<View>());
  window.order_front();
  auto& box =
      window.content_view()->add_subview(std::make_unique<ComboBox>(Rect{20, 150, 100, 22}));
  // The identifier names the path in clipped_views, giving "view/fontsize/text" below.
  box.set_identifier("fontsize");
  box.add_item("12");
  box.add_item("WenQuanYi Micro Hei, 14 points");
  box.set_text("12");
  // clipped_views reads the window's current state. A short text reports nothing, and the long one
  // reports only the field, not the box.
  EXPECT_TRUE(clipped_views(window.state()).empty()) << describe(clipped_views(window.state()));
  box.set_text("WenQuanYi Micro Hei, 14 points");
  const std::vector<CutView> cut = clipped_views(window.state());
  ASSERT_EQ(cut.size(), 1u) << describe(cut);
  EXPECT_EQ(cut.front().path, "view/fontsize/text") << "the field holding the text";

  // The list is as wide as its widest item.
  box.open_list();
  // Opening the list registers a window named after the parent with ".list". It is sized wider
  // than the 100-point box, and its own state shows no clipping.
  Window* list = registry.find("prefs.list");
  ASSERT_NE(list, nullptr);
  EXPECT_GT(list->frame().width, 100);
  EXPECT_TRUE(clipped_views(list->state()).empty()) << describe(clipped_views(list->state()));
}

}  // namespace
}  // namespace platform::ui
