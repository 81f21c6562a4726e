// The candidate appearance pane: font and size, opacity, shadow, page numbers, candidates per
// page, the colour scheme and the modifier hot key that selects candidates, with a live
// preview of the candidate bar; its scheme panel adds, renames, recolours and removes the
// user's colour schemes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/colour.h"
#include "platform/gfx/text.h"
#include "platform/ui/alert.h"
#include "platform/ui/check_box_matrix.h"
#include "platform/ui/colour_well.h"
#include "platform/ui/controls.h"
#include "platform/ui/font_panel.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/radio_matrix.h"
#include "platform/ui/slider.h"
#include "platform/ui/window.h"
#include "preferences/palettepane/pal_loader.h"
#include "preferences/palettepane/pal_preview.h"
#include "preferences/palettepane/scheme_table.h"
#include "preferences/panekit/view_pane.h"

namespace palettepane {

// The scheme the pane falls back to; the built-in list is expected to hold it.
inline constexpr const char* kDefaultScheme = "Default";

class CandidatePaletteController;
using CandidatePaletteView = panekit::PaneView<CandidatePaletteController>;

class CandidatePaletteController : public panekit::ViewPane<CandidatePaletteController>,
                                   public SchemePane,
                                   public platform::ui::WindowDelegate {
 public:
  CandidatePaletteController();
  ~CandidatePaletteController() override;
  CandidatePaletteController(const CandidatePaletteController&) = delete;
  CandidatePaletteController& operator=(const CandidatePaletteController&) = delete;

  void setParentWindow(platform::ui::Window* window) override { _parentWindow = window; }
  void loadPrefs(platform::plist::Dictionary& prefs) override;
  void savePrefs(platform::plist::Dictionary& prefs) override;

  // The actions.
  // Opens the program's font panel showing the chosen font.
  void chooseFont();
  // What the font panel chose; false (and nothing changed) for a font that does not exist.
  bool changeFont(const std::string& family, double size);
  void setOpacity();
  void setShadow();
  void showPageClicked();
  void setCandidateNumber();
  void selectHotKey();
  void schemeSelected();
  void customizeScheme();
  // A colour chosen for the active well recolours the chosen scheme.
  void changeColor();
  void addScheme();
  void removeScheme();

  // The scheme list's requests.
  void scheme_row_selected(const Scheme& scheme, bool user_row) override;
  void schemes_renamed() override;
  void duplicate_scheme_name(const std::string& name) override;
  void rename_refused(int row, const std::string& typed) override;

  // The scheme panel closes only while no name is being edited.
  bool window_should_close(platform::ui::Window& window) override;

 private:
  void build_view() override;
  void forget_controls() override;
  void stop_work() override;
  void build_scheme_panel();
  // The popup's items from the list, keeping the chosen scheme when it is still there.
  void rebuild_scheme_menu();
  bool select_scheme_named(const std::string& name);
  std::string selected_scheme() const;
  void reload_scheme_table();
  void show_font(const std::string& family, double size);
  void redisplay();
  void show_error(const std::string& message);
  void show_alert(const std::string& message, const std::string& informative);
  // Once per pane: the user's schemes file could not be read and is left alone.
  void tell_schemes_unreadable();

  platform::ui::TextField* _font = nullptr;
  platform::ui::TextField* _fontSize = nullptr;
  platform::ui::TextField* _opacityValue = nullptr;
  platform::ui::PopUpButton* _colorScheme = nullptr;
  platform::ui::Slider* _opacity = nullptr;
  platform::ui::PopUpButton* _candidatesRow = nullptr;
  PalPreview* _previewer = nullptr;
  platform::ui::CheckBox* _closeShadow = nullptr;
  platform::ui::RadioMatrix* _hotkey = nullptr;
  platform::ui::CheckBox* _useHotKey = nullptr;
  platform::ui::CheckBox* _showPage = nullptr;
  platform::ui::Window* _parentWindow = nullptr;

  std::unique_ptr<platform::ui::Panel> _colorSchemePanel;
  SchemeTable* _colorSchemeList = nullptr;
  platform::ui::ColourWell* _foregroundColor = nullptr;
  platform::ui::ColourWell* _backgroundColor = nullptr;
  platform::ui::Button* _removeSchemeButton = nullptr;

  std::optional<platform::gfx::Font> _candidateFont;
  std::unique_ptr<PalLoader> _palLoader;
  // A stored FontSize above the cap and an Opacity outside 0 to 100, shown held to their ranges
  // but written back as they were until the user changes the font or the opacity.
  std::optional<platform::plist::Value> _keptFontSize;
  std::optional<platform::plist::Value> _keptOpacity;
  bool _schemesUnreadableTold = false;
  std::unique_ptr<platform::ui::Alert> _errorAlert;
  // The font panel tells the pane while this lives; the program keeps the panel longer.
  platform::ui::FontPanel::Target _fontTarget;
};

}  // namespace palettepane
