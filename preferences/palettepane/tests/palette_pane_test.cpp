// The candidate appearance pane's controls, preview, scheme panel and the panels it opens, and
// what it saves, driven through the preferences window (palette_fixture.h).
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle.h"
#include "platform/files.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/fonts.h"
#include "platform/ui/font_panel.h"
#include "platform/ui/table_view.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text.h"
#include "platform/tests/test_support.h"
#include "platform/ui/alert.h"
#include "platform/ui/colour_well.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_log.h"
#include "platform/ui/key_event.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/radio_matrix.h"
#include "platform/ui/slider.h"
#include "platform/ui/table_view.h"
#include "preferences/palettepane/pal_preview.h"
#include "preferences/palettepane/tests/palette_fixture.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace palettepane_test {
namespace {

using platform::files::Refusal;

// A user's file of one scheme, "Mine".
const std::string kOneScheme = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>Name</key><string>Mine</string>
<key>ForegroundR</key><integer>1</integer><key>ForegroundG</key><integer>2</integer>
<key>ForegroundB</key><integer>3</integer><key>BackgroundR</key><integer>4</integer>
<key>BackgroundG</key><integer>5</integer><key>BackgroundB</key><integer>6</integer></dict>
</array></plist>)";

// Every line the dialog log sink receives during the unreadable-file test is kept here. The sink
// is installed only for that test's loop and cleared before each case's load, so its size counts
// the alerts raised since then.
std::vector<std::string> dialog_lines;
// The text is copied into a std::string because a string_view does not own its characters and
// could dangle once the call returns.
void keep_dialog_line(std::string_view line) { dialog_lines.emplace_back(line); }

// What lies at a path, without reading a FIFO or following a link, to compare before and after.
std::string what_lies_at(const fs::path& path) {
  // The error_code overloads make a missing path or an unreadable link come out as "nothing" or an
  // empty link target instead of throwing, so the before-and-after comparison still works.
  std::error_code error;
  // symlink_status does not follow the link, so a link to /dev/zero is reported as a link and
  // never opened or read.
  const fs::file_status status = fs::symlink_status(path, error);
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path, error).string();
  // A FIFO is named, never read: opening one to read would block with no writer on the other end.
  if (fs::is_fifo(status)) return "FIFO";
  // Only a regular file has its contents read, so a save that rewrote its bytes would change the
  // string.
  if (fs::is_regular_file(status)) return "file: " + panekit_test::read_file(path);
  return "nothing";
}

// The titles of the scheme menu, "-" for the separator.
std::vector<std::string> menu_titles(const PopUpButton& menu) {
  std::vector<std::string> titles;
  // Separators become "-" so the list compares directly against kBuiltIn with "-" and the user's
  // names appended.
  for (const auto& item : menu.items()) titles.push_back(item.separator ? "-" : item.title);
  return titles;
}

// The family the pane falls back to when a stored font is missing.
std::string default_family() {
  // STHeiti when the font system resolves it, otherwise the platform fallback family. The tests
  // compare the font field, the preview and the saved FontName with this, so they hold on machines
  // with or without STHeiti.
  return platform::gfx::resolve_family("STHeiti") ? "STHeiti"
                                                  : std::string(platform::gfx::kFallbackFamily);
}

// The pane's Info dictionary names its principal class and its tooltip, and the pane exposes a
// 32-pixel icon and refuses both kinds of resizing.
TEST_F(PalettePaneTest, ThePaneCarriesItsIconAndToolTipAndDoesNotResize) {
  // The bundle is reopened from the loaded bundle's path, so its Info dictionary is read here
  // apart from the pane's own answers.
  auto bundle = platform::Bundle::at(panekit_test::LoadedBundle::get(KEP_PALETTE_PANE_BUNDLE).path());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->info().find("NSPrincipalClass")->string_value(), "CandidatePaletteController");
  EXPECT_EQ(pane_->paneToolTip(), bundle->info().find("toolTip")->string_value());
  const auto icon = pane_->paneIcon();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 32);
  // The icon's centre pixel has some alpha, so the icon drew something and is not blank.
  EXPECT_GT(icon->pixel(16, 16).alpha, 0);
  EXPECT_FALSE(pane_->allowsHorizontalResizing());
  EXPECT_FALSE(pane_->allowsVerticalResizing());
}

// An empty dictionary leaves every control at its default, and saving then writes every key back
// with its default value and type.
TEST_F(PalettePaneTest, EmptySettingsShowTheDefaults) {
  load({});
  EXPECT_EQ(field("font")->text(), default_family());
  EXPECT_EQ(field("fontSize")->text(), "12pt");
  EXPECT_EQ(field("opacityValue")->text(), "100%");
  EXPECT_EQ(slider()->double_value(), 100);
  EXPECT_EQ(slider()->max_value(), 100);
  EXPECT_EQ(preview_state().find("opacity")->real_value(), 100);
  EXPECT_FALSE(check_box("closeShadow")->is_on());
  EXPECT_EQ(preview_state().find("shadow")->bool_value(), true);
  EXPECT_FALSE(check_box("showPage")->is_on());
  EXPECT_EQ(preview_state().find("show_page")->bool_value(), false);
  EXPECT_EQ(popup("colorScheme")->selected_item()->title, "Default");
  // The candidates menu lists counts from three up: index = count - 3, so the default six is index
  // 3, three is index 0 and nine is index 6.
  EXPECT_EQ(popup("candidatesRow")->index_of_selected_item(), 3);
  EXPECT_EQ(preview_state().find("candidates")->integer_value(), 6);
  EXPECT_FALSE(check_box("useHotKey")->is_on());
  EXPECT_FALSE(hotkey()->is_enabled());
  EXPECT_EQ(hotkey()->selected_column(), 0);
  EXPECT_EQ(hotkey()->title(0, 0), "Shift");
  // The Default scheme's colours.
  EXPECT_EQ(preview_text("foreground"), "#ffffffff");
  // The preview reports colours as RGBA hex with alpha ff; the saved colours below drop the alpha
  // and the '#', as in "000000".
  EXPECT_EQ(preview_text("background"), "#000000ff");

  const Dictionary saved = save();
  EXPECT_EQ(saved.find("FontName")->string_value(), default_family());
  EXPECT_EQ(saved.find("FontSize")->integer_value(), 12);
  // Opacity is written as a real even though the field shows a whole percent.
  ASSERT_TRUE(saved.find("Opacity")->is_real());
  EXPECT_EQ(saved.find("Opacity")->real_value(), 100.0);
  // The three switches are saved as booleans, not as integers.
  for (const char* key : {"CloseShadow", "ShowPage", "ApplyHotKeySelection"}) {
    ASSERT_TRUE(saved.find(key)->is_bool()) << key;
    EXPECT_FALSE(*saved.find(key)->bool_value()) << key;
  }
  EXPECT_EQ(saved.find("ColorScheme")->string_value(), "Default");
  EXPECT_EQ(saved.find("CandidateNumber")->integer_value(), 6);
  EXPECT_EQ(saved.find("SelectionHotKey")->integer_value(), 0);
  EXPECT_EQ(saved.find("CandidateForgroundColor")->string_value(), "ffffff");
  EXPECT_EQ(saved.find("CandidateBackgroundColor")->string_value(), "000000");
}

// Out-of-range values are shown as the controls can, and written back as they were stored
// unless the user changed them.
TEST_F(PalettePaneTest, StoredSettingsAreShownAndOutOfRangeOnesReadAsTheirDefaults) {
  // One stored key and value, the control that shows it, what that control should show (text, menu
  // title, menu index, check state or hotkey column), and the key and value that saving then
  // writes back.
  struct Case {
    const char* key;
    Value value;
    const char* control;     // what shows it
    std::string shown;       // as the control's text, title or index
    const char* saved_key;   // what saving writes back
    Value saved;
  };
  // Worked cases: CandidateNumber 12 or "seven" show index 3 and save 6, while 3 and 9 are kept.
  // Opacity 40.7 shows " 40%" and saves 40.0, so it is cut, not rounded. Opacity 250 and -3 show
  // as 100% and 0% but save unchanged. FontSize 72 shows 48pt yet saves 72, while 0 shows and
  // saves 12. An unknown scheme becomes Default, and hotkey 4 becomes column 0.
  const std::vector<Case> cases = {
      {"CandidateNumber", Value(12), "candidatesRow", "3", "CandidateNumber", Value(6)},
      {"CandidateNumber", Value(3), "candidatesRow", "0", "CandidateNumber", Value(3)},
      {"CandidateNumber", Value(9), "candidatesRow", "6", "CandidateNumber", Value(9)},
      {"CandidateNumber", Value("seven"), "candidatesRow", "3", "CandidateNumber", Value(6)},
      {"Opacity", Value(95), "opacityValue", " 95%", "Opacity", Value(95.0)},
      {"Opacity", Value(40.7), "opacityValue", " 40%", "Opacity", Value(40.0)},
      {"Opacity", Value(250), "opacityValue", "100%", "Opacity", Value(250)},
      {"Opacity", Value(-3), "opacityValue", "  0%", "Opacity", Value(-3)},
      {"FontSize", Value(16), "fontSize", "16pt", "FontSize", Value(16)},
      {"FontSize", Value(72), "fontSize", "48pt", "FontSize", Value(72)},
      {"FontSize", Value(0), "fontSize", "12pt", "FontSize", Value(12)},
      {"ColorScheme", Value("Ocean"), "colorScheme", "Ocean", "CandidateBackgroundColor",
       Value("18488c")},
      {"ColorScheme", Value("Nobody"), "colorScheme", "Default", "ColorScheme", Value("Default")},
      {"SelectionHotKey", Value(2), "hotkey", "2", "SelectionHotKey", Value(2)},
      {"SelectionHotKey", Value(4), "hotkey", "0", "SelectionHotKey", Value(0)},
      {"CloseShadow", Value(true), "closeShadow", "on", "CloseShadow", Value(true)},
      {"ShowPage", Value(true), "showPage", "on", "ShowPage", Value(true)},
      {"ApplyHotKeySelection", Value(true), "useHotKey", "on", "ApplyHotKeySelection",
       Value(true)},
  };
  // Each case loads a dictionary holding that key alone, so every other setting is at its default.
  for (const Case& c : cases) {
    Dictionary prefs;
    prefs.set(c.key, c.value);
    load(prefs);
    // A label for failure messages; a value with no string form prints as "?".
    const std::string what = std::string(c.key) + "=" + c.value.string_value().value_or("?");
    // Each typed lookup is tried in turn, and only the ones that find a control of that type under
    // the id set the shown string.
    std::string shown;
    if (auto* text = field(c.control)) shown = text->text();
    if (auto* menu = popup(c.control)) {
      // The candidates menu is compared by index, as in the table above, and the scheme menu by
      // title.
      shown = std::string(c.control) == "candidatesRow"
                  ? std::to_string(menu->index_of_selected_item())
                  : menu->selected_item()->title;
    }
    if (auto* box = check_box(c.control)) shown = box->is_on() ? "on" : "off";
    // The hotkey matrix is no text field, menu or box, so it is read by its selected column.
    if (std::string(c.control) == "hotkey") shown = std::to_string(hotkey()->selected_column());
    EXPECT_EQ(shown, c.shown) << what;
    // The whole saved Value is compared, so its type counts too: Value(95.0) must come back real,
    // and Value(250) must stay the integer it was stored as.
    EXPECT_EQ(*save().find(c.saved_key), c.saved) << what;
  }
  // The slider follows the stored opacity.
  Dictionary with_opacity;
  // Opacity 95 should also move the slider and the preview's opacity, not only the percent field.
  with_opacity.set("Opacity", Value(95));
  load(with_opacity);
  EXPECT_EQ(slider()->double_value(), 95);
  EXPECT_EQ(preview_state().find("opacity")->real_value(), 95);
  // What the boxes switch.
  Dictionary prefs;
  // CloseShadow on turns the preview's shadow off, and ApplyHotKeySelection on enables the hotkey
  // matrix.
  prefs.set("CloseShadow", Value(true));
  prefs.set("ApplyHotKeySelection", Value(true));
  load(prefs);
  EXPECT_EQ(preview_state().find("shadow")->bool_value(), false);
  EXPECT_TRUE(hotkey()->is_enabled());
}

// A family that cannot be found is replaced by the default family in the field, the preview and
// the saved settings, while the stored size 20 is kept.
TEST_F(PalettePaneTest, AMissingFontFallsBackAndThePaneCarriesOn) {
  Dictionary prefs;
  prefs.set("FontName", Value("No Such Font Anywhere"));
  prefs.set("FontSize", Value(20));
  load(prefs);
  EXPECT_EQ(field("font")->text(), default_family());
  EXPECT_EQ(field("fontSize")->text(), "20pt");
  EXPECT_EQ(preview_text("font"), default_family());
  EXPECT_EQ(save().find("FontName")->string_value(), default_family());
}

// Each control is used in turn, its effect on the preview is checked at once, and a single save
// then shows every change written.
TEST_F(PalettePaneTest, TheControlsDriveThePreview) {
  load({});
  ASSERT_TRUE(click("showPage"));
  EXPECT_EQ(preview_state().find("show_page")->bool_value(), true);
  // With page numbers on, the sample line is the one for the default six candidates with pages.
  EXPECT_EQ(preview_text("sample"), palettepane::sample_line(6, true));
  ASSERT_TRUE(click("closeShadow"));
  EXPECT_EQ(preview_state().find("shadow")->bool_value(), false);
  // Item 0 of the candidates menu is three candidates.
  ASSERT_TRUE(popup("candidatesRow")->choose_item(0));
  EXPECT_EQ(preview_state().find("candidates")->integer_value(), 3);
  // Item 1 is Paper, the second built-in scheme: cream background and black text.
  ASSERT_TRUE(popup("colorScheme")->choose_item(1));
  EXPECT_EQ(popup("colorScheme")->selected_item()->title, "Paper");
  EXPECT_EQ(preview_text("background"), "#fffff0ff");
  EXPECT_EQ(preview_text("foreground"), "#000000ff");
  ASSERT_TRUE(click("useHotKey"));
  EXPECT_TRUE(hotkey()->is_enabled());
  // Column 3 of the hotkey matrix; it is saved as SelectionHotKey 3.
  ASSERT_TRUE(hotkey()->perform_click(0, 3));
  // A click on the slider's track where 50 lies.
  platform::ui::Slider* opacity = slider();
  ASSERT_EQ(opacity->double_value(), 100);
  // Where the click lands on the track is pixel-rounded, so the slider may end up within one of
  // 50; the field shows a whole percent, hence the three accepted texts.
  click_opacity_at(50);
  EXPECT_NEAR(opacity->double_value(), 50, 1);
  EXPECT_NEAR(*preview_state().find("opacity")->real_value(), opacity->double_value(), 1e-6);
  const std::string shown = field("opacityValue")->text();
  EXPECT_TRUE(shown == "49%" || shown == "50%" || shown == "51%") << shown;

  const Dictionary saved = save();
  EXPECT_EQ(saved.find("ShowPage")->bool_value(), true);
  EXPECT_EQ(saved.find("CloseShadow")->bool_value(), true);
  EXPECT_EQ(saved.find("CandidateNumber")->integer_value(), 3);
  EXPECT_EQ(saved.find("ColorScheme")->string_value(), "Paper");
  EXPECT_EQ(saved.find("CandidateBackgroundColor")->string_value(), "fffff0");
  EXPECT_EQ(saved.find("ApplyHotKeySelection")->bool_value(), true);
  EXPECT_EQ(saved.find("SelectionHotKey")->integer_value(), 3);
  // std::stod reads the number before the percent sign, so the saved Opacity must equal the whole
  // percent the field shows, not the slider's fractional value.
  EXPECT_EQ(saved.find("Opacity")->real_value(), std::stod(shown));
}

// Counts outside three to nine (2, 10) preview as six with or without pages; 4 and 9 are shown as
// stored.
TEST_F(PalettePaneTest, ThePreviewShowsSixCandidatesForAnyOtherCountAndFitsItsLine) {
  struct Case {
    int stored;
    bool show_page;
    int shown;
  };
  // Case 9 with pages still fits here because the line is measured at the default size 12.
  const std::vector<Case> cases = {{2, false, 6}, {10, false, 6}, {2, true, 6},
                                   {4, true, 4},  {9, false, 9},  {9, true, 9}};
  for (const Case& c : cases) {
    Dictionary prefs;
    prefs.set("CandidateNumber", Value(c.stored));
    prefs.set("ShowPage", Value(c.show_page));
    load(prefs);
    // The expected line comes from the pane's own sample_line, measured below in the field's
    // family at size 12.
    const std::string line = palettepane::sample_line(c.shown, c.show_page);
    EXPECT_EQ(preview_state().find("candidates")->integer_value(), c.shown) << c.stored;
    EXPECT_EQ(preview_text("sample"), line) << c.stored;
    const double measured =
        platform::gfx::measure(line, platform::gfx::Font{field("font")->text(), 12}).width;
    // Page numbers are part of the line; the arrows need room of their own.
    const double room = c.show_page ? 28 : 50;
    // Width is min(430, measured + room) + 4. A 300-point line with arrows gives min(430, 350) + 4
    // = 354; a 420-point line with arrows is capped at 430 + 4 = 434.
    EXPECT_DOUBLE_EQ(previewer()->frame().width, std::min(430.0, measured + room) + 4) << c.stored;
    // Height is the 12-point font plus 26 plus 4, that is 42.
    EXPECT_DOUBLE_EQ(previewer()->frame().height, 12 + 26 + 4) << c.stored;

    // The line is drawn to its end, and only without page numbers do the arrows follow it.
    const platform::gfx::Surface picture = draw_preview();
    // Near-white pixels are counted right of where the text ends (it starts at x 14) plus 2,
    // keeping 10 pixels off the right edge and 12 off the top and bottom. In the Default scheme's
    // white on black, that is where the arrows are drawn.
    int inked_after_text = 0;
    const int text_end = 14 + static_cast<int>(measured);
    for (int x = text_end + 2; x < picture.width() - 10; ++x) {
      for (int y = 12; y < picture.height() - 12; ++y) {
        const platform::gfx::Pixel pixel = picture.pixel(x, y);
        if (pixel.red > 200 && pixel.green > 200 && pixel.blue > 200) ++inked_after_text;
      }
    }
    // More than 20 such pixels means the arrows were drawn. There must be none with page numbers,
    // and there must be arrows without them.
    EXPECT_EQ(inked_after_text > 20, !c.show_page) << c.stored << " " << c.show_page;
  }
}

// The opacity applies to the bar's background alone. 50 gives 0.5 × 255 = 127.5, about 128; 20
// gives 51; 100 gives 255; each within one. Glyph pixels stay fully opaque.
TEST_F(PalettePaneTest, HalfOpacityDrawsAHalfTransparentBackgroundUnderOpaqueText) {
  struct Case {
    int opacity;
    int background_alpha;
  };
  for (const Case& c : std::vector<Case>{{50, 128}, {100, 255}, {20, 51}}) {
    Dictionary prefs;
    prefs.set("Opacity", Value(c.opacity));
    // CloseShadow on turns the preview's shadow off, so only the bar and the text are drawn.
    prefs.set("CloseShadow", Value(true));
    // Strokes wide enough that whole pixels lie inside them.
    prefs.set("FontSize", Value(36));
    load(prefs);
    const platform::gfx::Surface picture = draw_preview();
    // Inside the bar, left of the text: the Default scheme's black at the opacity.
    const platform::gfx::Pixel background = picture.pixel(11, picture.height() / 2);
    EXPECT_NEAR(background.alpha, c.background_alpha, 1) << c.opacity;
    EXPECT_EQ(background.red, 0) << c.opacity;
    // The text's white is opaque wherever a glyph covers the pixel whole.
    int opaque_white = 0;
    // The rightmost 50 pixels are left out because, without page numbers, the arrows sit in that
    // room.
    for (int x = 14; x < picture.width() - 50; ++x) {  // the text, not the arrows
      for (int y = 0; y < picture.height(); ++y) {
        const platform::gfx::Pixel pixel = picture.pixel(x, y);
        if (pixel == platform::gfx::Pixel{255, 255, 255, 255}) ++opaque_white;
      }
    }
    // More than 30 exactly opaque white pixels shows the text was not blended with the
    // background's opacity.
    EXPECT_GT(opaque_white, 30) << c.opacity;
  }
}

// The menu lists the built-ins, a separator, then the user's schemes; the panel's table lists the
// same names without a separator.
TEST_F(PalettePaneTest, TheSchemePanelListsBuiltInSchemesThenTheUsersAndTheMenuSeparatesThem) {
  panekit_test::write_file(user_schemes(), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>Name</key><string>Mine</string>
<key>ForegroundR</key><integer>1</integer><key>ForegroundG</key><integer>2</integer>
<key>ForegroundB</key><integer>3</integer><key>BackgroundR</key><integer>4</integer>
<key>BackgroundG</key><integer>5</integer><key>BackgroundB</key><integer>6</integer></dict>
</array></plist>)");
  // The list is read when the pane's view is made: a pane of its own for this file.
  stop_pane();
  // The pane reads the user's file when its view is made, so it is restarted and shown again after
  // the file is written.
  start_pane(KEP_PALETTE_PANE_BUNDLE);
  show_in_window("Preferences", 420);
  load({});

  std::vector<std::string> menu = kBuiltIn;
  menu.push_back("-");
  menu.push_back("Mine");
  std::vector<std::string> titles;
  for (const auto& item : popup("colorScheme")->items()) {
    titles.push_back(item.separator ? "-" : item.title);
  }
  EXPECT_EQ(titles, menu);

  ASSERT_TRUE(click("customizeScheme"));
  ASSERT_NE(scheme_panel(), nullptr);
  EXPECT_TRUE(scheme_panel()->is_visible());
  std::vector<std::string> rows = kBuiltIn;
  rows.push_back("Mine");
  EXPECT_EQ(scheme_rows(), rows);
  // The chosen scheme is selected; a built-in one cannot be removed.
  EXPECT_EQ(scheme_table()->selected_row(), 0);
  // click_in reports false because the remove button is disabled for a built-in row.
  EXPECT_FALSE(click_in("ColorSchemePanel", "removeScheme"));
  // Built-in rows are grey.
  EXPECT_TRUE(scheme_table()->data_source()->text_colour(*scheme_table(), "NAME", 1));
  EXPECT_FALSE(scheme_table()->data_source()->text_colour(*scheme_table(), "NAME", 4));
}

// A new scheme is named "Scheme0", appended after the four built-ins at row 4, selected in the
// menu and put into editing at once.
TEST_F(PalettePaneTest, AddedSchemesAreNamedAndSavedToTheUsersFileAlone) {
  load({});
  ASSERT_TRUE(click("customizeScheme"));
  ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
  TableView* table = scheme_table();
  ASSERT_TRUE(table->is_editing());
  EXPECT_EQ(table->edited_row(), 4);
  EXPECT_EQ(scheme_rows().back(), "Scheme0");
  EXPECT_EQ(popup("colorScheme")->selected_item()->title, "Scheme0");
  // A panel with a name in editing stays open.
  EXPECT_FALSE(scheme_panel()->perform_close());

  // An empty name stays in editing, without a word.
  table->cell_editor()->set_text("");
  // Return on an empty name keeps editing and raises no alert; the row keeps "Scheme0".
  type_in_panel("\r");
  EXPECT_TRUE(table->is_editing());
  EXPECT_EQ(window("PaletteError"), nullptr);
  EXPECT_EQ(scheme_rows().back(), "Scheme0");

  // A built-in name is refused with an alert and the name stays in editing.
  type_in_panel("Paper\r");
  auto* alert = dynamic_cast<platform::ui::Alert*>(window("PaletteError"));
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->answer(), "BUTTON_OK");
  EXPECT_TRUE(table->is_editing());
  EXPECT_EQ(scheme_rows().back(), "Scheme0");
  EXPECT_EQ(table->cell_editor()->text(), "Paper");

  // After the refusal, the typed "Mine" replaces "Paper", as the row then reads, and it ends
  // editing.
  type_in_panel("Mine\r");
  EXPECT_FALSE(table->is_editing());
  EXPECT_EQ(scheme_rows().back(), "Mine");
  EXPECT_EQ(popup("colorScheme")->selected_item()->title, "Mine");
  ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
  type_in_panel("Doomed\r");
  ASSERT_EQ(scheme_rows().back(), "Doomed");
  // Removed again: the row before it is shown in its place.
  ASSERT_TRUE(click_in("ColorSchemePanel", "removeScheme"));
  EXPECT_EQ(scheme_rows().back(), "Mine");
  EXPECT_EQ(popup("colorScheme")->selected_item()->title, "Mine");
  EXPECT_TRUE(scheme_panel()->perform_close());

  // Only "Mine" reaches the user's file: "Doomed" was removed and the built-ins are never written.
  // New schemes start white on black, so BackgroundB is 0.
  const Dictionary saved = save();
  EXPECT_EQ(saved.find("ColorScheme")->string_value(), "Mine");
  // White on black, as every new scheme starts.
  EXPECT_EQ(saved.find("CandidateForgroundColor")->string_value(), "ffffff");
  EXPECT_EQ(saved.find("CandidateBackgroundColor")->string_value(), "000000");
  std::error_code error;
  const auto written = platform::plist::read_file(user_schemes(), error);
  ASSERT_TRUE(written) << error.message();
  ASSERT_EQ(written->as_array()->size(), 1u);
  const Dictionary& mine = *(*written->as_array())[0].as_dictionary();
  EXPECT_EQ(mine.find("Name")->string_value(), "Mine");
  EXPECT_FALSE(mine.contains("Internal"));
  EXPECT_EQ(mine.find("BackgroundB")->integer_value(), 0);
}

// For each unreadable file: one alert naming the path and the reason, the file left exactly as it
// was with nothing written beside it, and the built-in schemes alone offered. A scheme added now
// is saved in the settings but not written to the file.
TEST_F(PalettePaneTest, AnUnreadableSchemesFileIsLeftAsItIsAndTheUserIsToldOnce) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string reason;
  };
  // A maker that writes the given contents; the contents are moved into the inner closure so each
  // case owns its own copy.
  const auto write = [](std::string contents) {
    return [contents = std::move(contents)](const fs::path& file) {
      panekit_test::write_file(file, contents);
    };
  };
  // 200,000 opening arrays then as many closing ones form a well-formed file that is refused as
  // nested too deeply.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<array>";
  for (int i = 0; i < 200000; ++i) deep += "</array>";
  // The reason given for files that are well-formed property lists but not a list of dictionaries.
  const std::string not_a_list = "not a list of colour schemes";
  // The first case is half of kOneScheme, cut off mid-element. The last case wraps a string of
  // kMaxSettingsBytes characters, so the file is larger than the limit by its markup.
  const std::vector<Case> cases = {
      {"truncated XML", write(kOneScheme.substr(0, kOneScheme.size() / 2)),
       std::error_code(Refusal::NotPropertyList).message()},
      {"a dictionary instead of a list",
       write("<plist version=\"1.0\"><dict><key>Name</key><string>Mine</string></dict></plist>"),
       not_a_list},
      {"a list of lists instead of dictionaries",
       write("<plist version=\"1.0\"><array><array><string>Mine</string></array></array></plist>"),
       not_a_list},
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       std::error_code(Refusal::NotRegularFile).message()},
      {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
       std::error_code(Refusal::NotRegularFile).message()},
      {"200,000 nested lists", write("<plist version=\"1.0\">" + deep + "</plist>"),
       std::error_code(Refusal::NestedTooDeeply).message()},
      {"larger than a settings file",
       write("<plist version=\"1.0\"><array><string>" +
             std::string(platform::files::kMaxSettingsBytes, 'x') + "</string></array></plist>"),
       std::error_code(Refusal::TooLarge).message()},
  };
  // The bundle supplies the SCHEMES_UNREADABLE text the alert's message must match.
  const panekit_test::LoadedBundle& bundle = panekit_test::LoadedBundle::get(KEP_PALETTE_PANE_BUNDLE);
  std::vector<std::string> builtin_menu = kBuiltIn;
  builtin_menu.push_back("-");
  // The sink stays installed for the whole loop and is removed after it.
  platform::ui::set_dialog_log_sink(keep_dialog_line);
  for (const Case& c : cases) {
    // The pane is stopped first so the next pane reads the file the case makes; the folder is
    // emptied and remade so only this case's file is in it.
    stop_pane();
    fs::remove_all(user_schemes().parent_path());
    fs::create_directories(user_schemes().parent_path());
    c.make(user_schemes());
    // A snapshot of what lies at the path, to compare after saving.
    const std::string before = what_lies_at(user_schemes());
    // The list is read when the pane's view is made: a pane of its own for each file.
    start_pane(KEP_PALETTE_PANE_BUNDLE);
    show_in_window("Preferences", 420);
    // Cleared after the window is shown, so the count below covers only the two loads, and exactly
    // one dialog line is expected from them.
    dialog_lines.clear();
    load({});

    auto* alert = dynamic_cast<platform::ui::Alert*>(window("PaletteError"));
    ASSERT_NE(alert, nullptr) << c.what;
    EXPECT_EQ(alert->answer(), "BUTTON_OK") << c.what;
    EXPECT_EQ(alert->message_text(), bundle.text("SCHEMES_UNREADABLE")) << c.what;
    const std::string& informative = alert->informative_text();
    EXPECT_NE(informative.find(user_schemes().string()), std::string::npos) << informative;
    // The informative text holds the full path and "Reason: " with the refusal's message and a
    // full stop.
    EXPECT_NE(informative.find("Reason: " + c.reason + "."), std::string::npos) << informative;
    // Told once: showing the pane again with other settings says nothing more.
    load({});
    EXPECT_EQ(dialog_lines.size(), 1u) << c.what;

    // The built-in schemes alone are offered, and work.
    EXPECT_EQ(menu_titles(*popup("colorScheme")), builtin_menu) << c.what;
    ASSERT_TRUE(click("customizeScheme")) << c.what;
    EXPECT_EQ(scheme_rows(), kBuiltIn) << c.what;
    // A scheme made now lasts only until the pane goes.
    ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
    type_in_panel("Lost\r");
    EXPECT_EQ(scheme_rows().back(), "Lost") << c.what;

    const Dictionary saved = save();
    EXPECT_EQ(saved.find("ColorScheme")->string_value(), "Lost") << c.what;
    // Saving must neither replace, rewrite nor follow what is there: the FIFO stays a FIFO, and
    // the link still points at /dev/zero.
    EXPECT_EQ(what_lies_at(user_schemes()), before) << c.what;
    // No temporary or backup file may be left beside it.
    EXPECT_EQ(panekit_test::names_in(user_schemes().parent_path()),
              std::vector<std::string>{"scheme.plist"})
        << c.what;
  }
  platform::ui::set_dialog_log_sink(nullptr);
}

// Run once with no file and once with a good one: neither raises an alert, and saving writes the
// user's schemes in order, keeping "Mine" before the added "Second".
TEST_F(PalettePaneTest, AGoodOrMissingSchemesFileRaisesNoAlertAndIsWrittenOnSave) {
  for (const bool missing : {true, false}) {
    stop_pane();
    fs::remove_all(user_schemes().parent_path());
    if (!missing) panekit_test::write_file(user_schemes(), kOneScheme);
    start_pane(KEP_PALETTE_PANE_BUNDLE);
    show_in_window("Preferences", 420);
    load({});
    EXPECT_EQ(window("PaletteError"), nullptr) << missing;
    std::vector<std::string> rows = kBuiltIn;
    if (!missing) rows.push_back("Mine");
    ASSERT_TRUE(click("customizeScheme"));
    EXPECT_EQ(scheme_rows(), rows) << missing;

    ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
    type_in_panel("Second\r");
    save();
    std::error_code error;
    const auto written = platform::plist::read_file(user_schemes(), error);
    ASSERT_TRUE(written) << error.message();
    std::vector<std::string> names;
    for (const Value& row : *written->as_array()) {
      names.push_back(row.as_dictionary()->find("Name")->string_value().value_or("?"));
    }
    rows.push_back("Second");
    // The file holds only the rows after the four built-ins.
    EXPECT_EQ(names, std::vector<std::string>(rows.begin() + kBuiltIn.size(), rows.end()))
        << missing;
  }
}

// A file of 1000 schemes named Scheme0 to Scheme999. With every new name taken, add creates no
// row, starts no editing and leaves the menu at four built-ins, one separator and 1000 user rows.
TEST_F(PalettePaneTest, AddingWithEveryNewNameTakenAddsNothing) {
  std::string rows;
  for (int i = 0; i < 1000; ++i) {
    rows += "<dict><key>Name</key><string>Scheme" + std::to_string(i) + "</string></dict>";
  }
  panekit_test::write_file(user_schemes(), "<plist version=\"1.0\"><array>" + rows + "</array></plist>");
  stop_pane();
  start_pane(KEP_PALETTE_PANE_BUNDLE);
  show_in_window("Preferences", 420);
  load({});
  ASSERT_TRUE(click("customizeScheme"));
  ASSERT_EQ(scheme_rows().size(), kBuiltIn.size() + 1000);
  ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
  EXPECT_EQ(scheme_rows().size(), kBuiltIn.size() + 1000);
  EXPECT_FALSE(scheme_table()->is_editing());
  EXPECT_EQ(popup("colorScheme")->items().size(), kBuiltIn.size() + 1 + 1000);
}

// Even with its button forced on, removing a built-in row leaves the list and the chosen Default
// as they were, and saving writes no Default to the user's file.
TEST_F(PalettePaneTest, RemovingABuiltInSchemeLeavesTheListUnchanged) {
  load({});
  ASSERT_TRUE(click("customizeScheme"));
  const std::vector<std::string> before = scheme_rows();
  // The button is disabled for a built-in row; a click on it would change nothing either.
  EXPECT_FALSE(click_in("ColorSchemePanel", "removeScheme"));
  auto* remove = find_in_as<platform::ui::Button>("ColorSchemePanel", "removeScheme");
  remove->set_enabled(true);
  EXPECT_TRUE(click_in("ColorSchemePanel", "removeScheme"));
  EXPECT_EQ(scheme_rows(), before);
  EXPECT_EQ(popup("colorScheme")->selected_item()->title, "Default");
  save();
  // The saved file text must not contain the built-in name.
  EXPECT_EQ(panekit_test::read_file(user_schemes()).find("Default"), std::string::npos);
}

// Default's wells are disabled: the click command still answers "ok" but activates neither well,
// and a colour answer is refused. A new scheme starts white, {1,1,1,1} in components from 0 to 1,
// and its wells take colours.
TEST_F(PalettePaneTest, AUsersSchemeIsRecolouredThroughTheColourPanelAndSaved) {
  load({});
  ASSERT_TRUE(click("customizeScheme"));
  auto* fore = find_in_as<platform::ui::ColourWell>("ColorSchemePanel", "foregroundColor");
  auto* back = find_in_as<platform::ui::ColourWell>("ColorSchemePanel", "backgroundColor");
  ASSERT_NE(fore, nullptr);
  ASSERT_NE(back, nullptr);
  // Default is built in: its wells take no clicks and no colour reaches it.
  EXPECT_FALSE(fore->is_enabled());
  EXPECT_FALSE(back->is_enabled());
  EXPECT_EQ(command("click ColorSchemePanel foregroundColor"), "ok");
  EXPECT_FALSE(fore->is_active());
  // A colour answer is refused when no well is active.
  EXPECT_NE(command("answer colour 255 128 0"), "ok");

  ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
  type_in_panel("Orange\r");
  ASSERT_EQ(popup("colorScheme")->selected_item()->title, "Orange");
  EXPECT_TRUE(fore->is_enabled());
  EXPECT_EQ(fore->colour(), (platform::gfx::Colour{1, 1, 1, 1}));
  EXPECT_EQ(command("click ColorSchemePanel foregroundColor"), "ok");
  ASSERT_TRUE(fore->is_active());
  EXPECT_EQ(command("answer colour 255 128 0"), "ok");
  EXPECT_EQ(preview_text("foreground"), "#ff8000ff");
  // The background well, then a colour out of range that the panel refuses.
  EXPECT_EQ(command("click ColorSchemePanel backgroundColor"), "ok");
  ASSERT_TRUE(back->is_active());
  // Activating the background well deactivates the foreground one, so only one well takes the next
  // answer.
  EXPECT_FALSE(fore->is_active());
  EXPECT_EQ(command("answer colour 0 0 64"), "ok");
  // 256 lies outside 0 to 255 and is refused, leaving the background at 0 0 64, "#000040ff".
  EXPECT_NE(command("answer colour 0 0 256"), "ok");
  EXPECT_EQ(preview_text("background"), "#000040ff");

  const Dictionary saved = save();
  EXPECT_EQ(saved.find("ColorScheme")->string_value(), "Orange");
  EXPECT_EQ(saved.find("CandidateForgroundColor")->string_value(), "ff8000");
  EXPECT_EQ(saved.find("CandidateBackgroundColor")->string_value(), "000040");
  std::error_code error;
  const auto written = platform::plist::read_file(user_schemes(), error);
  ASSERT_TRUE(written) << error.message();
  ASSERT_EQ(written->as_array()->size(), 1u);
  const Dictionary& orange = *(*written->as_array())[0].as_dictionary();
  EXPECT_EQ(orange.find("Name")->string_value(), "Orange");
  // The file keeps colours as integer components from 0 to 255: 255, 128, 0 is ff8000.
  const std::vector<std::pair<const char*, int>> components = {
      {"ForegroundR", 255}, {"ForegroundG", 128}, {"ForegroundB", 0},
      {"BackgroundR", 0},   {"BackgroundG", 0},   {"BackgroundB", 64}};
  for (const auto& [key, value] : components) {
    EXPECT_EQ(orange.find(key)->integer_value(), value) << key;
  }
  // The built-in schemes kept their colours and stayed out of the user's file.
  EXPECT_EQ(panekit_test::read_file(user_schemes()).find("Default"), std::string::npos);
  // Choosing Default again saves its white foreground, so the edits reached only "Orange".
  ASSERT_TRUE(popup("colorScheme")->choose_item(0));
  EXPECT_EQ(save().find("CandidateForgroundColor")->string_value(), "ffffff");
}

// Chosen on the panels themselves: a family clicked in the font panel's list and a size typed
// there reach the pane, its preview and the settings; a colour typed as hex reaches the scheme.
TEST_F(PalettePaneTest, AFontClickedAndAColourTypedOnThePanelsReachThePaneAndTheSettings) {
  // Font and size are chosen through the panel's own controls via window-coordinate mouse commands
  // and typed keys, not through an answer command.
  load({});
  ASSERT_TRUE(click("chooseFont"));
  platform::ui::Window* fonts = window("font-panel");
  ASSERT_NE(fonts, nullptr);
  auto* list = dynamic_cast<platform::ui::TableView*>(fonts->find_view("families"));
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> families = platform::ui::installed_font_families();
  const auto found = std::find(families.begin(), families.end(), "DejaVu Sans");
  ASSERT_NE(found, families.end());
  // The row index assumes the panel's family list is in the same order as
  // installed_font_families().
  const int row = static_cast<int>(found - families.begin());
  list->scroll_row_to_visible(row);
  const std::optional<platform::ui::Rect> cell = list->frame_of_row(row);
  ASSERT_TRUE(cell.has_value());
  const platform::ui::Point at =
      list->convert_to_window({cell->x + 20, cell->y + cell->height / 2});
  // The press and release both land 20 points into the row and halfway down it, in the font
  // panel's window coordinates.
  const std::string where = " font-panel " + std::to_string(at.x) + " " + std::to_string(at.y);
  ASSERT_EQ(command("down" + where), "ok");
  ASSERT_EQ(command("up" + where), "ok");
  // The size field is focused and 18 entered with return; the pane's field, its preview and the
  // saved FontSize all follow.
  ASSERT_EQ(command("click font-panel size"), "ok");
  ASSERT_EQ(command("keycode font-panel 0 command"), "ok");
  ASSERT_EQ(command("key font-panel 18\r"), "ok");
  EXPECT_EQ(field("font")->text(), "DejaVu Sans");
  EXPECT_EQ(field("fontSize")->text(), "18pt");
  EXPECT_EQ(preview_text("font"), "DejaVu Sans") << "the candidate preview draws it";
  Dictionary saved = save();
  EXPECT_EQ(saved.find("FontName")->string_value(), "DejaVu Sans");
  EXPECT_EQ(*saved.find("FontSize"), Value(18));

  ASSERT_TRUE(click("customizeScheme"));
  ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
  type_in_panel("Typed\r");
  // The hex field of the colour panel opened by the foreground well takes "#3366cc"; it reaches
  // the preview with alpha ff and is saved without the '#'.
  ASSERT_EQ(command("click ColorSchemePanel foregroundColor"), "ok");
  ASSERT_EQ(command("click colour-panel hex"), "ok");
  ASSERT_EQ(command("keycode colour-panel 0 command"), "ok");
  ASSERT_EQ(command("key colour-panel #3366cc\r"), "ok");
  EXPECT_EQ(preview_text("foreground"), "#3366ccff");
  saved = save();
  EXPECT_EQ(saved.find("ColorScheme")->string_value(), "Typed");
  EXPECT_EQ(saved.find("CandidateForgroundColor")->string_value(), "3366cc");
}

// A stored size or opacity the controls cannot show is kept only until the user sets one.
TEST_F(PalettePaneTest, AnOutOfRangeValueGivesWayToTheUsersChoice) {
  // A stored 72pt and 250% are kept on save only until the user sets a size through the font panel
  // or clicks the slider. After the click the saved opacity is a real near 40.
  Dictionary stored;
  stored.set("FontSize", Value(72));
  stored.set("Opacity", Value(250));
  load(stored);
  ASSERT_TRUE(click("chooseFont"));
  // A family name with spaces is escaped with backslashes in the command.
  ASSERT_EQ(command("answer font DejaVu\\ Sans 20"), "ok");
  ASSERT_EQ(field("fontSize")->text(), "20pt");
  Dictionary saved = save();
  EXPECT_EQ(*saved.find("FontSize"), Value(20));
  EXPECT_EQ(*saved.find("Opacity"), Value(250));

  click_opacity_at(40);
  saved = save();
  EXPECT_NEAR(*saved.find("Opacity")->real_value(), 40, 1);
  EXPECT_TRUE(saved.find("Opacity")->is_real());
}

// The font panel's answers: 72 is capped to 48 in both the field and the setting. An unknown
// family is refused and leaves the previous STHeiti 16 in place. The preview is sized from the
// capped size: 48 + 26 + 4 = 78.
TEST_F(PalettePaneTest, TheFontPanelsChoiceIsShownAndAtMost48PointsStored) {
  load({});
  ASSERT_TRUE(click("chooseFont"));
  platform::ui::Window* panel = window("font-panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->is_visible());
  struct Case {
    std::string answer;
    bool taken;
    std::string family;
    std::string size;
    int stored;
  };
  const std::vector<Case> cases = {
      {"WenQuanYi\\ Micro\\ Hei 72", true, "WenQuanYi Micro Hei", "48pt", 48},
      {"STHeiti 16", true, "STHeiti", "16pt", 16},
      {"No\\ Such\\ Family 20", false, "STHeiti", "16pt", 16},
      {"DejaVu\\ Sans 48", true, "DejaVu Sans", "48pt", 48},
  };
  for (const Case& c : cases) {
    // The command answers "ok" only when the panel takes the font.
    EXPECT_EQ(command("answer font " + c.answer) == "ok", c.taken) << c.answer;
    EXPECT_EQ(field("font")->text(), c.family) << c.answer;
    EXPECT_EQ(field("fontSize")->text(), c.size) << c.answer;
    EXPECT_EQ(preview_text("font"), c.family) << c.answer;
    const Dictionary saved = save();
    EXPECT_EQ(saved.find("FontSize")->integer_value(), c.stored) << c.answer;
    EXPECT_EQ(saved.find("FontName")->string_value(), c.family) << c.answer;
  }
  // The preview is sized for the capped font.
  EXPECT_DOUBLE_EQ(previewer()->frame().height, 48 + 26 + 4);
}

}  // namespace
}  // namespace palettepane_test
