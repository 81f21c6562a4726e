// An open panel: the dialog in which a user chooses files or folders to open, in a window of
// its own (with its own state file) or as a sheet on a parent window (Window::begin_sheet: the
// parent's delegate places it and is told of its end, and the sheet-ended notification is
// posted).
//
// A person chooses in the panel's own browser (open_panel_browser.cpp): the entries of a folder
// (view "files"), folders first, hidden ones left out and those the panel would not take
// dimmed; a path field (view "path") that takes a typed path, absolute, "~/..." or relative to
// the folder shown; Up (view "up") to the folder above. A click on an entry puts its name in
// the field; where the panel allows multiple selection, Shift-click and Control-click choose
// several, which the field shows as quoted names ("a.scel" "b.scel") and Open or Return then
// chooses. A double click, or Open (view "ok") or Return, enters a folder the panel does not
// choose, or chooses the item, which is then checked like an answer (below); a refusal shows
// under the list (view "message") and the panel keeps waiting. Open with nothing typed
// chooses the folder shown when the panel chooses folders. Escape and Cancel (view "cancel")
// cancel. Where the desktop offers a file chooser (portal_file_chooser.h), the panel asks it
// as it shows, and its answer ends the panel as Open would.
//
// The panel also ends by an answer given through the control port
//
//   answer open-panel PATH...     (kep-ui PROGRAM answer open-panel PATH...)
//   answer open-panel cancel
//
// An answer is checked against the panel's
// rules before it is taken: every path must exist; it is made absolute (a relative path is
// taken from the panel's directory) and canonical, links and "." or ".." in the folders on the
// way resolved, but the chosen item itself is not followed: a symbolic link is neither a file
// nor a folder and is refused. An item must be a file or a folder as the panel allows, and,
// when file types are set, end in one of them: extensions are compared without regard to
// ASCII case ("A.SCEL" is a "scel"), for folders as well as files. More than one path needs
// multiple selection. A refused answer is told to its sender and the panel keeps waiting; a
// refused queued answer is logged and passed over.
//
// Run modally with nothing queued, the panel waits for its user where a display shows it
// (dialog_run.h); without one it cancels and says so in the dialog log. End
// handlers run on the run loop with kPanelOKReturn or kPanelCancelReturn.
//
// It shows its title, its folder and the kinds of item it takes whole: each wraps and the panel
// grows to show its lines; its buttons are as wide as their titles, and the panel widens when
// they need more than its width. Its state says the folder shown ("browsing") and the last
// refusal ("message").
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runloop.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/dialog_run.h"
#include "platform/ui/open_panel_listing.h"
#include "platform/ui/portal_file_chooser.h"
#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {

class TextField;

inline constexpr double kOpenPanelWidth = 520;
inline constexpr double kOpenPanelHeight = 420;
inline constexpr int kPanelOKReturn = 1;
inline constexpr int kPanelCancelReturn = 0;

class OpenPanel : public Window {
 public:
  using EndHandler = std::function<void(int return_code)>;

  // The panel joins `registry` (the program's control port reaches it) under `name`; end
  // handlers are queued on `loop`. Both must outlive the panel. It starts in the home folder
  // ($HOME when absolute, else "/"), choosing one file of any type.
  OpenPanel(WindowRegistry& registry, RunLoop& loop, std::string program,
            std::string name = "open-panel");
  ~OpenPanel() override;

  bool can_choose_files() const { return choose_files_; }
  void set_can_choose_files(bool choose);
  bool can_choose_directories() const { return choose_directories_; }
  void set_can_choose_directories(bool choose);
  bool allows_multiple_selection() const { return multiple_; }
  void set_allows_multiple_selection(bool multiple);
  // Extensions without their dot ("scel"; a leading dot is dropped); empty: any type.
  const std::vector<std::string>& allowed_file_types() const { return types_; }
  void set_allowed_file_types(std::vector<std::string> types);
  // The title of the button that would open ("Open" at first); the window's title is the
  // panel's title ("Open" at first).
  const std::string& prompt() const { return prompt_; }
  void set_prompt(std::string prompt);

  // Where the panel starts, and after an OK the folder that holds the first item chosen.
  // A relative folder is taken from the working folder.
  const std::filesystem::path& directory() const { return directory_; }
  void set_directory(const std::filesystem::path& directory);

  // Shows the panel, takes the answer queued for it (with a display: waits for one or the
  // Cancel button; without: cancels, logged), hides it and returns the return code.
  int run_modal();
  // Shows the panel, as a window of its own or as a sheet at the top of `parent`, until an
  // answer (one queued already is taken at once), the Cancel button or Escape ends it;
  // `on_end` then runs on the loop with the return code. False, and nothing shown, while it
  // runs already, or for a sheet on a window that carries one.
  bool begin(EndHandler on_end);
  bool begin_sheet(Window& parent, EndHandler on_end);
  bool is_running() const { return running_; }

  // The items chosen by the last OK, absolute and canonical (see above); empty after a cancel.
  const std::vector<std::filesystem::path>& urls() const { return chosen_; }
  std::vector<std::string> filenames() const;
  // The return code of the last run; -1 before one ended.
  int return_code() const { return return_code_; }

  bool can_become_key() const override { return true; }
  // Escape cancels; Return opens what the path field or the list names.
  bool key_down(std::string_view characters) override;

  // The folder the browser shows while the panel runs.
  const std::filesystem::path& browsing() const { return browsing_; }

 private:
  bool start(EndHandler on_end, Window* parent, bool modal);
  void build_views();
  // "" when the answer may be taken, the items it chooses in `chosen` (none for a cancel);
  // else why it is refused.
  std::string check_answer(const DialogAnswers::Values& values,
                           std::vector<std::filesystem::path>& chosen) const;
  // "" with the item in `item` when one path passes the rules, else why not.
  std::string check_path(const std::string& value, std::filesystem::path& item) const;
  void end(int return_code, std::vector<std::filesystem::path> chosen, std::string_view how);
  void show_summary();
  std::string described() const;
  // "Files of type dict, scel".
  std::string kinds_described() const;
  // Whether `item` would pass the rules (the dimming of the listing).
  bool choosable(const std::filesystem::path& item) const;
  std::string type_refusal(const std::filesystem::path& item) const;

  // The browser (open_panel_browser.cpp).
  // Sizes the texts to their lines and places the views; the panel's top stays.
  void lay_out();
  void browse(const std::filesystem::path& folder);
  // Open, Return or a double click on what `typed` names (the field's text when empty and
  // nothing else): a folder the panel does not choose is entered, anything else answered.
  void open_typed(const std::string& typed, std::string_view how);
  void show_message(std::string message);
  // Where a display shows the panel: the desktop's file chooser is asked too.
  void ask_desktop_chooser();
  // The end of an answer the browser or the desktop's chooser gives: "" when taken.
  std::string take(const DialogAnswers::Values& values, std::string_view how);

  bool choose_files_ = true;
  bool choose_directories_ = false;
  bool multiple_ = false;
  std::vector<std::string> types_;
  std::string prompt_ = "Open";
  std::filesystem::path directory_;
  std::string parent_;
  std::vector<std::filesystem::path> chosen_;
  int return_code_ = -1;
  std::string answered_by_;
  bool running_ = false;
  RunLoop& run_loop_;
  std::filesystem::path browsing_;
  std::string message_;
  TextField* path_field_ = nullptr;
  // The field's text while it shows several entries chosen in the list; "" otherwise.
  std::string chosen_names_;
  FolderListView* list_ = nullptr;
  TextField* message_label_ = nullptr;
  TextField* directory_label_ = nullptr;
  std::unique_ptr<PortalFileChooser> desktop_chooser_;
  DialogRun run_;
};

}  // namespace platform::ui
