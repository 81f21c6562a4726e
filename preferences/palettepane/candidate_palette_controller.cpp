/*
 * Runs the candidate palette pane: build_view makes the controls and a PalPreview, then loads the
 * colour schemes through PalLoader. loadPrefs fills the controls from the settings once, and each
 * action updates the preview and redraws it. savePrefs writes the controls back, keeping a stored
 * font size or opacity that could not be shown until the user changes it. build_view must come
 * before loadPrefs, which returns without a view, and loadPrefs before savePrefs, which writes
 * nothing until loaded_ is set.
 */
#include "preferences/palettepane/candidate_palette_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/bundle.h"
#include "platform/files.h"
#include "platform/gfx/fonts.h"
#include "platform/ui/font_panel.h"
#include "platform/ui/window_registry.h"
#include "preferences/panekit/pane_bundle.h"
#include "preferences/palettepane/pane_texts.h"
#include "preferences/palettepane/scheme_colour.h"
#include "preferences/panekit/redisplay.h"

namespace palettepane {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

constexpr double kWidth = 520;
constexpr double kHeight = 380;
constexpr int kMinCandidates = 3;
constexpr int kMaxCandidates = 9;
constexpr int kHotKeys = 4;
// Beyond this the candidate window's bar would leave the screen.
constexpr double kMaxFontSize = 48;
constexpr int kDefaultFontSize = 12;
// The full opacity, and also the slider's maximum, so a slider value is the percentage shown.
constexpr double kDefaultOpacity = 100;

// Returns a copy of the stored value so an out-of-range setting can be written back exactly as it
// was.
std::optional<Value> stored_value(const Dictionary& prefs, std::string_view key) {
  const Value* value = prefs.find(key);
  if (value == nullptr) return std::nullopt;
  return *value;
}
constexpr const char* kDefaultFontName = "STHeiti";
constexpr const char* kSchemeFile = "scheme.plist";
constexpr const char* kPreferencesProgram =
    "/Library/Input Methods/IMKKEP.app/Contents/SharedSupport/IMKKEPPreferences.app";

// The modifier that selects candidates, by its column; the setting stores the column.
constexpr const char* kHotKeyTitles[kHotKeys] = {"Shift", "Control", "Option", "Command"};

// The leading integer of a text, as a person reads " 95%" or "12pt"; 0 when it has none.
long leading_integer(const std::string& text) {
  // strtol skips leading spaces, reads an optional sign and digits and stops at the first other
  // character: " 95%" gives 95, "12pt" gives 12, "pt" gives 0.
  return std::strtol(text.c_str(), nullptr, 10);
}

bool is_on(const Dictionary& prefs, std::string_view key) {
  const Value* value = prefs.find(key);
  // A missing setting or one that is not a bool counts as off.
  return value != nullptr && value->bool_value().value_or(false);
}

std::optional<std::int64_t> integer_setting(const Dictionary& prefs, std::string_view key) {
  const Value* value = prefs.find(key);
  return value != nullptr ? value->integer_value() : std::nullopt;
}

std::string format_size(double size) {
  char shown[32];
  // Rounds to whole points: 12.6 shows as "13pt", which leading_integer later reads as 13.
  std::snprintf(shown, sizeof shown, "%.0fpt", size);
  return shown;
}

// The shipped list lies in the preferences program's resources: those of the running program
// when it is that program, else those of the staged one.
fs::path builtin_scheme_file() {
  if (const auto& host = panekit::host_bundle()) {
    // The running program's own copy of the file is used when it has one.
    if (std::optional<fs::path> file = host->resource(kSchemeFile)) return *file;
  }
  return platform::files::under_root(kPreferencesProgram) / "Contents/Resources" / kSchemeFile;
}

fs::path user_scheme_file() {
  const char* home = std::getenv("HOME");
  // Without HOME, or with a relative one, the user file's path is empty.
  if (home == nullptr || home[0] != '/') return {};
  return fs::path(home) / "Library/KEP" / kSchemeFile;
}

// The family drawn for a stored font name: the name when it or its alias is installed, else
// the default font's, else the alias table's own family, so a missing font never ends the
// program.
std::string usable_family(const std::string& name) {
  if (platform::gfx::resolve_family(name)) return name;
  log_line("Invalid font name " + name + ".");
  // The default font stands in for a missing font, and the alias table's family when even that is
  // missing.
  if (platform::gfx::resolve_family(kDefaultFontName)) return kDefaultFontName;
  return std::string(platform::gfx::kFallbackFamily);
}

}  // namespace

// The name key and icon file are handed to ViewPane.
CandidatePaletteController::CandidatePaletteController()
    : ViewPane("CANDIDATE_PANE_NAME", "CandidatePalette.png") {}

CandidatePaletteController::~CandidatePaletteController() { stop_work(); }

void CandidatePaletteController::stop_work() {
  _errorAlert.reset();
  _colorSchemePanel.reset();
}

void CandidatePaletteController::forget_controls() {
  // Clears each pointer into the view's controls, so null checks such as the one in redisplay see
  // them gone.
  _font = _fontSize = _opacityValue = nullptr;
  _colorScheme = _candidatesRow = nullptr;
  _opacity = nullptr;
  _previewer = nullptr;
  _closeShadow = _useHotKey = _showPage = nullptr;
  _hotkey = nullptr;
  _colorSchemeList = nullptr;
  _foregroundColor = _backgroundColor = nullptr;
  _removeSchemeButton = nullptr;
}

// --- The view ---------------------------------------------------------------------------------

void CandidatePaletteController::build_view() {
  auto view = std::make_unique<CandidatePaletteView>(Rect{0, 0, kWidth, kHeight}, this);
  view->set_identifier("candidatePalettePane");
  CandidatePaletteView& pane = *view;

  // add_subview returns the added control, so these helpers keep plain pointers to controls the
  // pane holds.
  const auto label = [&pane](Rect frame, std::string_view key) {
    auto made = std::make_unique<platform::ui::TextField>(frame, text(key));
    pane.add_subview(std::move(made));
  };
  const auto field = [&pane](Rect frame, const char* identifier) {
    auto made = std::make_unique<platform::ui::TextField>(frame);
    made->set_identifier(identifier);
    return &pane.add_subview(std::move(made));
  };
  const auto button = [&pane](Rect frame, const char* identifier, std::string title,
                              std::function<void()> action) {
    auto made = std::make_unique<platform::ui::Button>(frame, std::move(title));
    made->set_identifier(identifier);
    made->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
    return &pane.add_subview(std::move(made));
  };
  const auto check_box = [&pane](Rect frame, const char* identifier, std::string_view key,
                                 std::function<void()> action) {
    auto made = std::make_unique<platform::ui::CheckBox>(frame, text(key));
    made->set_identifier(identifier);
    made->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
    return &pane.add_subview(std::move(made));
  };

  label({20, 340, 100, 22}, "FONT_LABEL");
  _font = field({125, 340, 190, 22}, "font");
  _fontSize = field({320, 340, 60, 22}, "fontSize");
  button({390, 338, 110, 26}, "chooseFont", text("CHOOSE_FONT"), [this] { chooseFont(); });

  label({20, 305, 100, 22}, "OPACITY_LABEL");
  auto slider = std::make_unique<platform::ui::Slider>(Rect{125, 305, 190, 22});
  slider->set_identifier("opacity");
  slider->set_max_value(kDefaultOpacity);
  slider->set_action([this](platform::ui::Slider&) { setOpacity(); });
  _opacity = &pane.add_subview(std::move(slider));
  _opacityValue = field({320, 305, 60, 22}, "opacityValue");

  _closeShadow = check_box({20, 270, 220, 22}, "closeShadow", "CLOSE_SHADOW",
                           [this] { setShadow(); });
  _showPage = check_box({250, 270, 250, 22}, "showPage", "SHOW_PAGE",
                        [this] { showPageClicked(); });

  label({20, 235, 200, 22}, "CANDIDATE_NUMBER_LABEL");
  auto rows = std::make_unique<platform::ui::PopUpButton>(Rect{225, 233, 70, 26});
  rows->set_identifier("candidatesRow");
  // Items 3 to 9 sit at indices 0 to 6, so the index is the count less kMinCandidates, as
  // loadPrefs and savePrefs both use.
  for (int count = kMinCandidates; count <= kMaxCandidates; ++count) {
    rows->add_item(std::to_string(count), count);
  }
  rows->set_action([this](platform::ui::PopUpButton&) { setCandidateNumber(); });
  _candidatesRow = &pane.add_subview(std::move(rows));

  label({20, 200, 130, 22}, "COLOR_SCHEME_LABEL");
  auto schemes = std::make_unique<platform::ui::PopUpButton>(Rect{155, 198, 190, 26});
  schemes->set_identifier("colorScheme");
  schemes->set_action([this](platform::ui::PopUpButton&) { schemeSelected(); });
  _colorScheme = &pane.add_subview(std::move(schemes));
  button({355, 198, 145, 26}, "customizeScheme", text("CUSTOMIZE_SCHEME"),
         [this] { customizeScheme(); });

  _useHotKey = check_box({20, 165, 400, 22}, "useHotKey", "USE_HOTKEY", [this] { selectHotKey(); });
  // One row of four columns; the selected column is what SelectionHotKey stores.
  auto matrix = std::make_unique<platform::ui::RadioMatrix>(Rect{40, 135, 420, 22}, 1, kHotKeys);
  matrix->set_identifier("hotkey");
  for (int column = 0; column < kHotKeys; ++column) {
    matrix->set_title(0, column, kHotKeyTitles[column]);
  }
  // Disabled until loadPrefs or selectHotKey enables it from the check box.
  matrix->set_enabled(false);
  _hotkey = &pane.add_subview(std::move(matrix));

  auto preview = std::make_unique<PalPreview>(Rect{20, 10, 300, 60});
  preview->set_identifier("previewer");
  _previewer = &pane.add_subview(std::move(preview));

  _view = view.release();

  // What loading the pane's nib does.
  _candidateFont.reset();
  // Schemes load before the menu and panel are built from them.
  _palLoader = std::make_unique<PalLoader>(builtin_scheme_file(), user_scheme_file());
  _palLoader->set_pane(this);
  _palLoader->load();
  rebuild_scheme_menu();
  build_scheme_panel();
}

// --- Settings -----------------------------------------------------------------------------------

void CandidatePaletteController::loadPrefs(Dictionary& prefs) {
  // Only the first call counts; later ones leave the controls as the user set them.
  if (loaded_) return;
  if (paneView() == nullptr) return;
  loaded_ = true;

  const Value* stored_name = prefs.find("FontName");
  std::string name = kDefaultFontName;
  // A missing, non-text or empty name falls back to the default font.
  if (stored_name != nullptr && stored_name->as_string() != nullptr &&
      !stored_name->as_string()->empty()) {
    name = *stored_name->as_string();
  }
  // A size no font panel gives is read as the default, and one above the panel's cap is shown as
  // the cap, the stored value staying what it was until the user chooses a font.
  double size = static_cast<double>(integer_setting(prefs, "FontSize").value_or(kDefaultFontSize));
  // A stored size below 1 becomes 12; one above 48, e.g. 72, shows as 48 while _keptFontSize holds
  // 72 to be saved as is.
  if (size < 1) size = kDefaultFontSize;
  _keptFontSize.reset();
  if (size > kMaxFontSize) _keptFontSize = stored_value(prefs, "FontSize");
  size = std::min(size, kMaxFontSize);

  // An opacity the slider cannot show is shown held to its range, the stored value staying what
  // it was until the user moves the slider.
  const std::optional<std::int64_t> stored_opacity = integer_setting(prefs, "Opacity");
  _keptOpacity.reset();
  // E.g. a stored 150 shows as 100% and -5 as 0%, the stored value kept to be written back.
  if (stored_opacity && (*stored_opacity < 0 || *stored_opacity > kDefaultOpacity)) {
    _keptOpacity = stored_value(prefs, "Opacity");
  }
  const int opacity = stored_opacity ? static_cast<int>(std::clamp<std::int64_t>(
                                           *stored_opacity, 0, static_cast<int>(kDefaultOpacity)))
                                     : static_cast<int>(kDefaultOpacity);
  _previewer->setAlphaValue(static_cast<float>(opacity));
  char shown[16];
  // A stored opacity is padded to three digits, 95 showing as " 95%"; without one the text is
  // "100%".
  std::snprintf(shown, sizeof shown, stored_opacity ? "%3d%%" : "%d%%", opacity);
  _opacityValue->set_text(shown);
  // The maximum is set before the value so the slider can take a value up to 100.
  _opacity->set_max_value(kDefaultOpacity);
  _opacity->set_double_value(opacity);

  const bool close_shadow = is_on(prefs, "CloseShadow");
  // The preview has a shadow only when the close-shadow box is off.
  _previewer->setHasShadow(!close_shadow);
  _closeShadow->set_on(close_shadow);
  _showPage->set_on(is_on(prefs, "ShowPage"));

  // The field shows the name that will be stored: the one chosen, or what stands in for it.
  show_font(usable_family(name), size);
  _previewer->setShowPage(_showPage->is_on());

  const Value* scheme = prefs.find("ColorScheme");
  const std::string* scheme_name = scheme != nullptr ? scheme->as_string() : nullptr;
  // A missing or unknown scheme name selects kDefaultScheme.
  if (scheme_name == nullptr || !select_scheme_named(*scheme_name)) {
    select_scheme_named(kDefaultScheme);
  }

  const std::optional<std::int64_t> stored_count = integer_setting(prefs, "CandidateNumber");
  // A count outside 3 to 9 takes the preview's default.
  const int count = stored_count && *stored_count >= kMinCandidates &&
                            *stored_count <= kMaxCandidates
                        ? static_cast<int>(*stored_count)
                        : PalPreview::kDefaultCandidates;
  schemeSelected();
  _previewer->setCandidates(count);
  // E.g. a count of 5 selects item 2.
  _candidatesRow->select_item_at(count - kMinCandidates);

  _useHotKey->set_on(is_on(prefs, "ApplyHotKeySelection"));
  _hotkey->set_enabled(_useHotKey->is_on());
  const std::optional<std::int64_t> stored_key = integer_setting(prefs, "SelectionHotKey");
  // An out-of-range column selects column 0, the Shift column.
  const int column =
      stored_key && *stored_key >= 0 && *stored_key < kHotKeys ? static_cast<int>(*stored_key) : 0;
  _hotkey->select_cell(0, column);
  redisplay();
  // The alert comes after the controls are filled, so the pane is complete behind it.
  tell_schemes_unreadable();
}

void CandidatePaletteController::tell_schemes_unreadable() {
  const std::optional<std::string>& why = _palLoader->user_file_unreadable();
  // Told at most once per controller, however often the pane loads.
  if (!why || _schemesUnreadableTold) return;
  _schemesUnreadableTold = true;
  log_line("The colour schemes in " + _palLoader->user_file().string() +
           " cannot be read; the file is left as it is: " + *why);
  show_alert(text("SCHEMES_UNREADABLE"),
             panekit::format_with(text("SCHEMES_UNREADABLE_INFO"),
                                  {_palLoader->user_file().string(), *why}));
}

void CandidatePaletteController::savePrefs(Dictionary& prefs) {
  // Nothing is written before a load, so the stored settings stay untouched.
  if (!loaded_ || _view == nullptr) return;
  // A name typed and not yet entered is taken as the panel would on closing.
  if (_colorSchemeList != nullptr) _colorSchemeList->end_editing(true);
  std::string why;
  // A failed scheme save is only logged; the other settings are still written.
  if (!_palLoader->save(&why)) log_line("The colour schemes are not written: " + why);

  prefs.set("FontName", Value(_font->text()));
  // The kept value is written unchanged; otherwise the number in the field, e.g. "12pt" giving 12.
  prefs.set("FontSize", _keptFontSize ? *_keptFontSize
                                      : Value(static_cast<std::int64_t>(leading_integer(_fontSize->text()))));
  // Written as a double read from the field, e.g. " 95%" giving 95.0.
  prefs.set("Opacity", _keptOpacity ? *_keptOpacity
                                    : Value(static_cast<double>(leading_integer(_opacityValue->text()))));
  prefs.set("CloseShadow", Value(_closeShadow->is_on()));
  prefs.set("ShowPage", Value(_showPage->is_on()));
  const std::string scheme = selected_scheme();
  // With no scheme selected, ColorScheme keeps whatever the dictionary already held.
  if (!scheme.empty()) prefs.set("ColorScheme", Value(scheme));
  // The item index plus 3, the inverse of the selection made in loadPrefs.
  prefs.set("CandidateNumber", Value(_candidatesRow->index_of_selected_item() + kMinCandidates));
  prefs.set("ApplyHotKeySelection", Value(_useHotKey->is_on()));
  prefs.set("SelectionHotKey", Value(_hotkey->selected_column()));
  // Colours are written only when the selected title names a scheme and that row has the colour.
  if (const Scheme* row = _palLoader->getSchemeByTitle(scheme)) {
    if (auto fore = row_hex_colour(*row, kForeground)) {
      prefs.set("CandidateForgroundColor", Value(*fore));
    }
    if (auto back = row_hex_colour(*row, kBackground)) {
      prefs.set("CandidateBackgroundColor", Value(*back));
    }
  }
}

// --- Actions ------------------------------------------------------------------------------------

void CandidatePaletteController::show_font(const std::string& family, double size) {
  // The font kept here is what chooseFont opens the panel with.
  _candidateFont = platform::gfx::Font{family, size};
  _font->set_text(family);
  _fontSize->set_text(format_size(size));
  _previewer->setFontSize(size);
  _previewer->setFont(*_candidateFont);
}

void CandidatePaletteController::chooseFont() {
  // Needs a window with a registry and a font already shown; otherwise the panel is not opened.
  if (_view == nullptr || _parentWindow == nullptr || _parentWindow->registry() == nullptr ||
      !_candidateFont) {
    return;
  }
  platform::ui::FontPanel& panel =
      platform::ui::FontPanel::shared(*_parentWindow->registry(), _parentWindow->program());
  // The returned target is kept in _fontTarget; the panel's choices reach changeFont through it.
  _fontTarget = panel.set_target(
      [this](platform::ui::FontPanel&, const std::string& family, double size) { changeFont(family, size); });
  panel.open_showing(_candidateFont->family, _candidateFont->size_px);
}

bool CandidatePaletteController::changeFont(const std::string& family, double size) {
  if (_view == nullptr) return false;
  // An empty or unknown family, or a size that is not finite or below 1, is refused, leaving the
  // font as it was.
  if (family.empty() || !platform::gfx::resolve_family(family) || !std::isfinite(size) ||
      size < 1) {
    log_line("Convert font failed!");
    return false;
  }
  // The size is capped at 48, and the chosen font replaces any kept stored size.
  show_font(family, std::min(size, kMaxFontSize));
  _keptFontSize.reset();
  redisplay();
  return true;
}

void CandidatePaletteController::setOpacity() {
  // Moving the slider drops a kept out-of-range opacity, so the slider's value is saved.
  _keptOpacity.reset();
  const double opacity = _opacity->double_value();
  _previewer->setAlphaValue(static_cast<float>(opacity));
  char shown[16];
  // Unpadded, unlike loadPrefs: 42.4 shows as "42%".
  std::snprintf(shown, sizeof shown, "%.0f%%", opacity);
  _opacityValue->set_text(shown);
  redisplay();
}

void CandidatePaletteController::setShadow() {
  _previewer->setHasShadow(!_closeShadow->is_on());
  redisplay();
}

void CandidatePaletteController::showPageClicked() {
  _previewer->setShowPage(_showPage->is_on());
  redisplay();
}

void CandidatePaletteController::setCandidateNumber() {
  _previewer->setCandidates(_candidatesRow->index_of_selected_item() + kMinCandidates);
  redisplay();
}

// Only enables or disables the matrix; the preview is not redrawn.
void CandidatePaletteController::selectHotKey() { _hotkey->set_enabled(_useHotKey->is_on()); }

// --- Helpers ------------------------------------------------------------------------------------

void CandidatePaletteController::redisplay() {
  // The previewer is null-checked because forget_controls may have cleared it.
  if (_previewer != nullptr) _previewer->set_needs_display();
  panekit::redisplay_window_of(_view);
}

}  // namespace palettepane
