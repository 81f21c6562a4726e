// Views say whether their text fits: measured with their own font and layout rule, against their
// box and the part of them their window shows.
#include "platform/ui/text_fit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/clipped_views.h"
#include "platform/ui/controls.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// A text long enough to wrap into at least three lines at 200 points in the system font; one
// 300-point line cannot hold it either.
const std::string kLongPath =
    "/home/a-user-with-a-long-name/Library/KEP/Dictionary/"
    "a-cell-dictionary-whose-name-goes-on-and-on-for-the-sake-of-this-test/words.db";

// Looks the key up in the view's described dictionary. A missing key gives nullopt, which is how a
// view that draws no text shows, so the caller can tell "no answer" from false. describe() must
// return a dictionary, since as_dictionary() is used unchecked.
std::optional<bool> flag_of(const View& view, std::string_view key) {
  const plist::Value described = view.describe();
  const plist::Value* value = described.as_dictionary()->find(key);
  if (value == nullptr) return std::nullopt;
  return value->bool_value();
}

std::optional<bool> clipped_of(const View& view) { return flag_of(view, "clipped"); }
// A missing "truncated" counts as false, unlike clipped_of, which keeps the absence visible.
bool truncated_of(const View& view) { return flag_of(view, "truncated").value_or(false); }

TEST(TextFitTest, WrappingHoldsLinesToTheWidthAndAnEllipsisShortensOneLine) {
  const gfx::Font font = system_font();
  const gfx::TextMetrics one_line = gfx::measure(kLongPath, font);
  const gfx::TextMetrics wrapped =
      gfx::measure(kLongPath, font, {200, gfx::TextOverflow::Wrap, gfx::TextAlign::Left});
  // Half a point over 200 is allowed for fractional glyph widths.
  EXPECT_LE(wrapped.width, 200.5);
  // Wrapped to 200 points, the path takes at least three line heights, less one point of slack.
  EXPECT_GE(wrapped.height, 3 * one_line.height - 1);
  const gfx::TextMetrics shortened = gfx::measure(
      kLongPath, font, {200, gfx::TextOverflow::EllipsizeMiddle, gfx::TextAlign::Left});
  // Middle ellipsizing keeps a single line within the width and flags that characters were
  // dropped; a text already under the limit is left whole and unflagged.
  EXPECT_TRUE(shortened.ellipsized);
  EXPECT_LE(shortened.width, 200.5);
  EXPECT_NEAR(shortened.height, one_line.height, 1);
  EXPECT_FALSE(gfx::measure("short", font, {200, gfx::TextOverflow::EllipsizeMiddle,
                                            gfx::TextAlign::Left})
                   .ellipsized);
}

TEST(TextFitTest, AButtonNarrowerThanItsTitleIsClippedAndFitsAtItsFittingWidth) {
  View root(Rect{0, 0, 400, 100});
  auto& button = root.add_subview(std::make_unique<Button>(Rect{10, 10, 40, 24}, "Remind Me Later"));
  // 40 points cannot hold this title; fitting_width() is the width at which the same title stops
  // clipping, which resizing to it proves.
  EXPECT_EQ(clipped_of(button), true);
  button.set_frame(Rect{10, 10, button.fitting_width(), 24});
  EXPECT_EQ(clipped_of(button), false);

  auto& box = root.add_subview(std::make_unique<CheckBox>(Rect{10, 50, 60, 22}, "Enable double pinyin"));
  // A check box follows the same rule with its own fitting width.
  EXPECT_EQ(clipped_of(box), true);
  box.set_frame(Rect{10, 50, box.fitting_width(), 22});
  EXPECT_EQ(clipped_of(box), false);
}

TEST(TextFitTest, AViewThatDrawsNoTextSaysNothing) {
  View plain(Rect{0, 0, 10, 10});
  // A plain View has no "clipped" key at all, while a Button without a title reports false.
  EXPECT_EQ(clipped_of(plain), std::nullopt);
  Button untitled(Rect{0, 0, 10, 10});
  EXPECT_EQ(clipped_of(untitled), false);
}

TEST(TextFitTest, TextRunningPastTheSuperviewsEdgeIsClipped) {
  View root(Rect{0, 0, 200, 100});
  auto& inner = root.add_subview(std::make_unique<View>(Rect{0, 0, 120, 100}));
  // Its own frame holds the title, but the view it sits in ends at 120.
  auto& button = inner.add_subview(std::make_unique<Button>(Rect{80, 10, 100, 24}, "Cancel"));
  // The button starts at x 80 in a 120-wide superview, so only 120 − 80 = 40 of its 100 points
  // show, given in the button's own coordinates. Clipping is judged against that visible part, not
  // the frame.
  EXPECT_EQ(button.visible_rect(), (Rect{0, 0, 40, 24}));
  EXPECT_EQ(clipped_of(button), true);
  // At x 10 all 100 points lie within 120, and "Cancel" fits.
  button.set_frame(Rect{10, 10, 100, 24});
  EXPECT_EQ(clipped_of(button), false);
}

// What a window's state says of the label under its content view's only subview.
std::optional<bool> state_says_clipped(const Window& window) {
  const plist::Value state = window.state();
  const plist::Value* views = state.as_dictionary()->find("views");
  // Walks state → views → first subview (the pane) → its first subview (the label). Every find is
  // used unchecked, so the window must have exactly this shape.
  const plist::Value& pane = views->as_dictionary()->find("subviews")->as_array()->front();
  const plist::Value& label = pane.as_dictionary()->find("subviews")->as_array()->front();
  const plist::Value* clipped = label.as_dictionary()->find("clipped");
  // A missing key passes on as nullopt rather than false.
  if (clipped == nullptr) return std::nullopt;
  return clipped->bool_value();
}

TEST(TextFitTest, AViewThatIsNotShownCutsNothing) {
  test_support::RenderDir render;
  Window window("TestProgram", "panes", Rect{100, 200, 300, 100});
  window.set_content_view(std::make_unique<View>());
  window.order_front();
  auto& pane = window.content_view()->add_subview(std::make_unique<View>(Rect{0, 0, 300, 100}));
  // Too short for the lines the path wraps into.
  auto& label = pane.add_subview(std::make_unique<TextField>(Rect{0, 0, 300, 34}, kLongPath));
  // The window's state and the label's own query agree.
  EXPECT_EQ(state_says_clipped(window), true);
  EXPECT_EQ(label.is_text_clipped(), true);

  // Hiding the pane, or only the label, means no text is shown, so none is reported cut.
  pane.set_hidden(true);
  EXPECT_EQ(state_says_clipped(window), false);
  EXPECT_EQ(label.is_text_clipped(), false);
  pane.set_hidden(false);
  label.set_hidden(true);
  EXPECT_EQ(state_says_clipped(window), false);

  label.set_hidden(false);
  // The report comes back once both are shown again.
  EXPECT_EQ(state_says_clipped(window), true);
}

// One run of the parameterized label test: a 300-wide field of this height holding kLongPath, with
// the clipped and truncated flags expected. name becomes the generated test's name.
struct FieldCase {
  const char* name;
  double height;
  bool editable;
  bool clipped;
  bool truncated;
};

class LabelFitTest : public testing::TestWithParam<FieldCase> {};

TEST_P(LabelFitTest, ALongPathWrapsWithRoomAndOtherwiseLosesItsMiddle) {
  const FieldCase& c = GetParam();
  View root(Rect{0, 0, 300, 200});
  auto& field = root.add_subview(std::make_unique<TextField>(Rect{0, 0, 300, c.height}, kLongPath));
  field.set_editable(c.editable);
  EXPECT_EQ(clipped_of(field), c.clipped);
  EXPECT_EQ(truncated_of(field), c.truncated);
}

// Non-editable at 20 high: one line with its middle dropped, so truncated but not clipped. At 80
// the wrapped lines fit. At 34 it wraps but the lines overrun, so clipped. Editable at 22 it runs
// on in one line past the edge: clipped, not truncated.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelFitTest,
    testing::Values(FieldCase{"OneLineLabel", 20, false, false, true},
                    FieldCase{"LabelWithRoomForTheWrappedLines", 80, false, false, false},
                    FieldCase{"LabelTooShortForItsWrappedLines", 34, false, true, false},
                    FieldCase{"EditableFieldRunsOn", 22, true, true, false}),
    [](const testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

TEST(TextFitTest, AWrappingLabelSaysHowTallItNeedsToBe) {
  TextField field(Rect{0, 0, 300, 34}, kLongPath);
  // The height the wrapped path needs at 300 points is more than the 34 that clipped it above, and
  // setting it removes the clipping.
  const double needed = field.fitting_height();
  EXPECT_GT(needed, 34);
  field.set_frame(Rect{0, 0, 300, needed});
  EXPECT_EQ(clipped_of(field), false);
}

TEST(TextFitTest, ATextViewWrapsAndScrollsWhatItCannotShow) {
  Window window("TestProgram", "textview", Rect{0, 0, 240, 120});
  window.set_content_view(std::make_unique<View>());
  auto& view = window.content_view()->add_subview(std::make_unique<TextView>(Rect{0, 0, 240, 120}));
  view.set_editable(false);
  view.set_text("short");
  EXPECT_FALSE(view.has_scroll_bar());
  EXPECT_EQ(clipped_of(view), false);

  std::string long_text;
  for (int line = 0; line < 20; ++line) long_text += kLongPath + "\n";
  view.set_text(long_text);
  // Twenty copies of the path overflow 120 points. The view adds a scroll bar and does not report
  // the hidden lines as clipped.
  EXPECT_TRUE(view.has_scroll_bar());
  EXPECT_EQ(clipped_of(view), false);
  EXPECT_EQ(view.scroll_offset(), 0);
  // Scrolled towards the end, and held there at the last line.
  window.handle_scroll(Point{100, 60}, -50);
  EXPECT_EQ(view.scroll_offset(), 50);
  // A huge delta is held at the largest offset, over 500 for twenty wrapped paths, and further
  // scrolling stays there.
  window.handle_scroll(Point{100, 60}, -100000);
  const double end = view.scroll_offset();
  EXPECT_GT(end, 500);
  window.handle_scroll(Point{100, 60}, -10);
  EXPECT_EQ(view.scroll_offset(), end);
  // Shorter text brings it back within range.
  view.set_text("short");
  // The offset is pulled back to 0, the only offset the short text allows.
  EXPECT_EQ(view.scroll_offset(), 0);
  EXPECT_TRUE(window.render().has_value());
}

TEST(TextFitTest, AScrollViewsDocumentIsCutAcrossButNotAboveOrBelow) {
  Window window("TestProgram", "scroll", Rect{0, 0, 200, 100});
  window.set_content_view(std::make_unique<View>());
  auto& scroll = window.content_view()->add_subview(std::make_unique<ScrollView>(Rect{0, 0, 200, 100}));
  auto document = std::make_unique<View>(Rect{0, 0, 200, 400});
  // A label at the document's bottom, out of sight until scrolled to, yet whole.
  auto& below = document->add_subview(std::make_unique<TextField>(Rect{0, 0, 190, 20}, "Below"));
  // A label wider than the scroll view, which never scrolls across.
  auto& wide = document->add_subview(std::make_unique<TextField>(Rect{0, 40, 400, 20}, kLongPath));
  wide.set_editable(true);
  scroll.set_document_view(std::move(document));
  // A part of the document outside the view vertically is not counted as cut, since it can be
  // scrolled to.
  EXPECT_EQ(clipped_of(below), false);
  // The 400-wide label in a 200-wide scroll view is cut across and reported clipped.
  EXPECT_EQ(clipped_of(wide), true);
  EXPECT_TRUE(scroll.has_scroll_bar());

  // The knob sits at the top of the right edge while the document's top shows, and at the bottom
  // once scrolled there.
  const auto knob_at = [&](int row) {
    // Samples x 195, within 5 points of the right edge, at a picture row counted from the top; red
    // below 200 counts as the knob. A failed render counts as no knob.
    const std::optional<gfx::Surface> picture = window.render();
    return picture && picture->pixel(195, row).red < 200;
  };
  EXPECT_TRUE(knob_at(5));
  EXPECT_FALSE(knob_at(95));
  // Scrolling to the document's origin moves the knob from row 5 to row 95.
  scroll.scroll_to_point(Point{0, 0});
  EXPECT_FALSE(knob_at(5));
  EXPECT_TRUE(knob_at(95));
}

TEST(TextFitTest, AWindowIsNeverNarrowerThanItsToolbarsItems) {
  Window window("TestProgram", "prefs", Rect{0, 0, 200, 150});
  window.set_content_view(std::make_unique<View>());
  auto toolbar = std::make_unique<Toolbar>("bar");
  Toolbar& bar = *toolbar;
  window.set_toolbar(std::move(toolbar));
  for (const char* name : {"Dictionary", "CodeTable", "Skin", "DoublePinyin", "Fuzzy", "Advanced"}) {
    bar.add_item(name, name);
  }
  // Adding the six items widens the window beyond its 200 points to at least the toolbar's fitting
  // width.
  EXPECT_GE(window.frame().width, bar.fitting_width());
  EXPECT_GT(window.frame().width, 200);
  // A 100-point request is raised to exactly the fitting width, and nothing in the window ends up
  // clipped.
  window.set_frame(Rect{0, 0, 100, 150});
  EXPECT_EQ(window.frame().width, bar.fitting_width());
  EXPECT_TRUE(clipped_views(window.state()).empty()) << describe(clipped_views(window.state()));
}

TEST(TextFitTest, ClippedViewsNamesTheCutOnesAndSkipsHiddenOnes) {
  Window window("TestProgram", "cut", Rect{0, 0, 300, 100});
  auto root = std::make_unique<View>();
  // A 30-point button with a long title is clipped; its path joins the content view's segment and
  // this identifier.
  auto& cut = root->add_subview(std::make_unique<Button>(Rect{10, 10, 30, 24}, "Skip This Version"));
  cut.set_identifier("skip");
  // Too narrow as well, but hidden, so it is skipped.
  auto& hidden = root->add_subview(std::make_unique<Button>(Rect{10, 50, 30, 24}, "Remind Me Later"));
  hidden.set_hidden(true);
  // 200 wide and 20 high, this non-editable field shows the path on one line with its middle
  // dropped: truncated, not clipped. It is listed only when the second argument asks for truncated
  // views.
  auto& status = root->add_subview(std::make_unique<TextField>(Rect{50, 10, 200, 20}, kLongPath));
  status.set_identifier("status");
  window.set_content_view(std::move(root));

  const std::vector<CutView> clipped = clipped_views(window.state());
  ASSERT_EQ(clipped.size(), 1u) << describe(clipped);
  EXPECT_EQ(clipped[0].path, "view/skip");
  EXPECT_EQ(clipped[0].text, "Skip This Version");

  const std::vector<CutView> with_truncated = clipped_views(window.state(), true);
  ASSERT_EQ(with_truncated.size(), 2u);
  EXPECT_EQ(with_truncated[1].path, "view/status");
  EXPECT_TRUE(with_truncated[1].truncated);
}

}  // namespace
}  // namespace platform::ui
