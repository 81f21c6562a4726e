// The code-table pane: code-table input on or off, the installed schemes with the options of
// the selected one, building a new scheme, importing and removing one, and editing a scheme's
// extra codes. It writes EnablePlug and CodeTableScheme.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/user_defaults.h"
#include "platform/ui/view.h"
#include "preferences/codetable/scheme_files.h"
#include "preferences/codetablepane/build_sheet.h"
#include "preferences/codetablepane/extra_code_sheet.h"
#include "preferences/codetablepane/option_form.h"
#include "preferences/codetablepane/scheme_table.h"
#include "preferences/host/pane_protocol.h"
#include "preferences/panekit/pane_defaults.h"
#include "preferences/panekit/view_pane.h"

namespace codetablepane {

inline constexpr const char* kEnablePlugKey = "EnablePlug";
inline constexpr const char* kCodeTableSchemeKey = "CodeTableScheme";

class PCTController;
using PCTView = panekit::PaneView<PCTController>;

class PCTController : public panekit::ViewPane<PCTController>,
                      public platform::ui::TableDataSource {
 public:
  PCTController();
  ~PCTController() override;
  PCTController(const PCTController&) = delete;
  PCTController& operator=(const PCTController&) = delete;

  void setParentWindow(platform::ui::Window* window) override;
  void loadPrefs(platform::plist::Dictionary& prefs) override;
  void savePrefs(platform::plist::Dictionary& prefs) override;

  int number_of_rows(const platform::ui::TableView& table) override;
  std::optional<std::string> object_value(const platform::ui::TableView& table,
                                          std::string_view column, int row) override;

  // The actions of the pane's controls.
  void applyPCT();
  void buildCustomTable();
  void addScheme();
  void removeScheme();
  void addNewCode();

  // Lists the installed schemes again, selecting the one named (or the first).
  void loadScheme(const std::string& name);
  const std::vector<codetable::InstalledScheme>& schemes() const { return _schemes; }

 private:
  void build_view() override;
  void forget_controls() override;
  bool ready() const;
  // The code-table folder of the current home; empty when HOME is not an absolute path.
  static std::string folder();
  int selected_row() const;
  void show_scheme(int row);
  void saveCurrentScheme(int row);
  void update_enabling();
  void addSchemeDidEnd(int return_code);
  void removeSchemeDidEnd(int return_code, const std::string& file);
  void info(const std::string& text);
  void stop_work() override;

  platform::ui::CheckBox* _applyCodeTable = nullptr;
  SchemeTable* _schemeList = nullptr;
  OptionForm _form;
  platform::ui::Button* _addButton = nullptr;
  platform::ui::Button* _removeButton = nullptr;
  platform::ui::Button* _buildButton = nullptr;
  platform::ui::Button* _codeButton = nullptr;
  platform::ui::Window* _parentWindow = nullptr;
  platform::RunLoop* _loop = nullptr;
  std::vector<codetable::InstalledScheme> _schemes;

  // Before the sheets, which keep a pointer to what it gives.
  panekit::PaneDefaults _defaults;
  std::unique_ptr<BuildSheet> _buildSheet;
  std::unique_ptr<ExtraCodeSheet> _codeSheet;
  std::unique_ptr<platform::ui::OpenPanel> _openPanel;
  std::unique_ptr<platform::ui::Alert> _question;
  std::unique_ptr<platform::ui::Alert> _alert;
};

}  // namespace codetablepane
