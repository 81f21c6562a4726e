/*
 * Keeps an open panel's settings and the outcome of its last run, and checks every answer against
 * those settings. start resets the run state, builds the browser and hands take to the DialogRun,
 * so answers from the control port, the browser and the desktop's chooser all go through take,
 * then check_answer, then check_path for each path, then type_refusal. A taken answer reaches end,
 * which records the return code, the chosen items and how the panel was answered, then reports to
 * the DialogRun. A refused answer comes back as a message and the panel keeps running.
 * show_summary republishes the whole state after each change, so settings and run state always
 * appear together.
 */
#include "platform/ui/open_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/ui/control_command.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

namespace platform::ui {
namespace fs = std::filesystem;
namespace {

// Only an absolute HOME is used; an unset, empty or relative one falls back to the root, so
// directory_ always starts absolute.
fs::path home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return fs::path(home).lexically_normal();
  return "/";
}

// The separator goes only between words: {"dict", "scel"} with ", " gives "dict, scel", and no
// words give "".
std::string joined(const std::vector<std::string>& words, std::string_view between) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += between;
    text += word;
  }
  return text;
}

}  // namespace

OpenPanel::OpenPanel(WindowRegistry& registry, RunLoop& loop, std::string program,
                     std::string name)
    : Window(std::move(program), std::move(name), Rect{0, 0, kOpenPanelWidth, kOpenPanelHeight}),
      directory_(home_folder()), run_loop_(loop), run_(*this, registry, loop, kOpenPanelAnswer) {
  set_title("Open");
  set_level(kModalPanelWindowLevel);
  // The panel registers itself so the control port can reach it, then publishes its first state
  // before any run.
  registry.add(*this);
  show_summary();
}

OpenPanel::~OpenPanel() = default;

void OpenPanel::set_can_choose_files(bool choose) {
  choose_files_ = choose;
  show_summary();
}

void OpenPanel::set_can_choose_directories(bool choose) {
  choose_directories_ = choose;
  show_summary();
}

void OpenPanel::set_allows_multiple_selection(bool multiple) {
  multiple_ = multiple;
  // list_ exists only after build_views has run, so before the first run only the flag is kept;
  // build_views passes it on when it makes the list.
  if (list_ != nullptr) list_->set_allows_multiple(multiple);
  show_summary();
}

void OpenPanel::set_allowed_file_types(std::vector<std::string> types) {
  for (std::string& type : types) {
    // ".scel" becomes "scel"; a lone "." becomes empty and is dropped with any other empty type
    // below.
    if (!type.empty() && type.front() == '.') type.erase(0, 1);
  }
  std::erase_if(types, [](const std::string& type) { return type.empty(); });
  types_ = std::move(types);
  show_summary();
}

void OpenPanel::set_prompt(std::string prompt) {
  prompt_ = std::move(prompt);
  show_summary();
}

void OpenPanel::set_directory(const fs::path& directory) {
  std::error_code error;
  fs::path absolute = fs::absolute(directory, error);
  // A folder that cannot be made absolute leaves directory_ unchanged; fs::absolute does not check
  // that the folder exists.
  if (error) return;
  directory_ = absolute.lexically_normal();
  show_summary();
}

std::vector<std::string> OpenPanel::filenames() const {
  std::vector<std::string> names;
  for (const fs::path& item : chosen_) names.push_back(item.string());
  return names;
}

std::string OpenPanel::kinds_described() const {
  std::string kinds = choose_files_ && choose_directories_ ? "Files and folders"
                      : choose_directories_                 ? "Folders"
                                                            : "Files";
  // For example "Files of type dict, scel", or "Folders of any type" when no types are set.
  return kinds + (types_.empty() ? " of any type" : " of type " + joined(types_, ", "));
}

std::string OpenPanel::described() const {
  return "open panel \"" + (title().empty() ? name() : title()) + "\"";
}

int OpenPanel::run_modal() {
  // A start that fails (the panel already runs) gives -1 without waiting.
  if (!start(nullptr, nullptr, !DialogRun::modal_runs_wait())) return -1;
  run_.wait_for_user();
  // If the wait returns while the panel still runs, nothing answered it, so it is cancelled "by
  // default".
  if (running_) end(kPanelCancelReturn, {}, "by default");
  return return_code_;
}

bool OpenPanel::begin(EndHandler on_end) { return start(std::move(on_end), nullptr, false); }

bool OpenPanel::begin_sheet(Window& parent, EndHandler on_end) {
  return start(std::move(on_end), &parent, false);
}

bool OpenPanel::start(EndHandler on_end, Window* parent, bool modal) {
  if (running_) return false;
  if (parent != nullptr && !can_begin_sheet(*parent)) return false;
  // The run state is reset before build_views, which reads browsing_, message_ and multiple_ to
  // fill the views; browse then lists the folder and may set a refusal message.
  running_ = true;
  chosen_.clear();
  return_code_ = -1;
  answered_by_.clear();
  parent_ = parent ? parent->name() : std::string();
  browsing_ = directory_;
  message_.clear();
  build_views();
  browse(browsing_);
  show_summary();
  run_.start(parent, std::move(on_end), modal, described(),
             [this](const DialogAnswers::Values& values, std::string_view how) {
               return take(values, how);
             });
  // run_.start may take an answer that is already queued, and that answer ends the run; the
  // desktop's chooser is asked only if the panel still waits.
  if (running_ && DialogRun::modal_runs_wait()) ask_desktop_chooser();
  return true;
}

void OpenPanel::ask_desktop_chooser() {
  FileChooserQuestion question;
  question.title = title();
  question.accept_label = prompt_;
  question.multiple = multiple_;
  // The chooser is asked for folders only when the panel takes folders and not files; with both
  // allowed it is asked for files.
  question.folders = choose_directories_ && !choose_files_;
  question.types = types_;
  question.current_folder = directory_;
  desktop_chooser_ = std::make_unique<PortalFileChooser>(
      run_loop_, std::move(question), [this](const FileChooserAnswer& answer) {
        // An answer that arrives after the panel ended another way is ignored.
        if (!running_) return;
        switch (answer.outcome) {
          case FileChooserAnswer::Outcome::Chosen:
            // Checked as any answer; a refusal shows and the browser stays.
            show_message(take(answer.paths, "by the desktop's file chooser"));
            break;
          case FileChooserAnswer::Outcome::Cancelled:
            end(kPanelCancelReturn, {}, "by the desktop's file chooser");
            break;
          case FileChooserAnswer::Outcome::Unavailable:
            break;  // the panel's own browser serves
        }
      });
}

std::string OpenPanel::take(const DialogAnswers::Values& values, std::string_view how) {
  std::vector<fs::path> chosen;
  std::string refused = check_answer(values, chosen);
  if (refused.empty()) {
    // Only a cancel gives no items, so an empty list means kPanelCancelReturn. After end, running_
    // is false, so show_message ignores the empty string returned here.
    const int code = chosen.empty() ? kPanelCancelReturn : kPanelOKReturn;
    end(code, std::move(chosen), how);
  }
  return refused;
}

std::string OpenPanel::check_answer(const DialogAnswers::Values& values,
                                    std::vector<fs::path>& chosen) const {
  chosen.clear();
  // "cancel" counts only as the sole value; "cancel" among other paths is checked as a path
  // relative to directory_.
  if (values.size() == 1 && values.front() == kOpenPanelCancel) return {};
  if (values.empty()) return "an open panel is answered by paths or \"cancel\"";
  if (values.size() > 1 && !multiple_) {
    return "the panel takes one item, not " + std::to_string(values.size());
  }
  for (const std::string& value : values) {
    fs::path item;
    if (std::string refused = check_path(value, item); !refused.empty()) {
      // One bad path refuses the whole answer, and chosen is emptied so no partial list is left.
      chosen.clear();
      return refused;
    }
    chosen.push_back(std::move(item));
  }
  return {};
}

std::string OpenPanel::check_path(const std::string& value, fs::path& item) const {
  if (value.empty()) return "an empty path";
  // A relative path is taken from directory_, not from the folder the browser shows.
  fs::path given = fs::path(value).is_absolute() ? fs::path(value) : directory_ / value;
  // "a/b/" names b.
  while (!given.has_filename() && given.has_relative_path()) given = given.parent_path();
  std::error_code error;
  const fs::path name = given.filename();
  if (!given.has_relative_path() || name == "." || name == "..") {
    // The root, or a folder reached through dots: resolved whole.
    item = fs::canonical(given, error);
  } else {
    // The folders on the way are resolved; the item itself is what was named.
    item = fs::canonical(given.parent_path(), error) / name;
  }
  if (error) return "no such file or folder: " + given.string();
  // symlink_status does not follow the item, so a link is seen as a link and refused below,
  // whatever it points to.
  const fs::file_status status = fs::symlink_status(item, error);
  if (error || status.type() == fs::file_type::not_found) {
    return "no such file or folder: " + item.string();
  }
  switch (status.type()) {
    case fs::file_type::directory:
      if (!choose_directories_) return item.string() + " is a folder; the panel chooses files";
      break;
    case fs::file_type::regular:
      if (!choose_files_) return item.string() + " is a file; the panel chooses folders";
      break;
    case fs::file_type::symlink:
      return item.string() + " is a symbolic link, neither a file nor a folder";
    default:
      return item.string() + " is neither a file nor a folder";
  }
  // The type check comes after the kind check and applies to folders as well as files.
  return type_refusal(item);
}

// Extensions are compared without the dot and without regard to ASCII case, so "A.SCEL" matches
// the type "Scel"; once any types are set, an item with no extension matches none of them.
std::string OpenPanel::type_refusal(const fs::path& item) const {
  if (types_.empty()) return {};
  std::string extension = item.filename().extension().string();
  if (!extension.empty()) extension = lower_ascii(extension.substr(1));
  for (const std::string& type : types_) {
    if (!extension.empty() && lower_ascii(type) == extension) return {};
  }
  return item.string() + " is not of an allowed type (" + joined(types_, ", ") + ")";
}

// Applies the same kind and type rules as check_path to an item that is already listed, without
// resolving it or giving reasons; any status error counts as not choosable.
bool OpenPanel::choosable(const fs::path& item) const {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(item, error);
  if (error) return false;
  if (status.type() == fs::file_type::directory && !choose_directories_) return false;
  if (status.type() == fs::file_type::regular && !choose_files_) return false;
  if (status.type() != fs::file_type::directory && status.type() != fs::file_type::regular) {
    return false;
  }
  return type_refusal(item).empty();
}

bool OpenPanel::key_down(std::string_view characters) {
  if (!running_) return false;
  // "\x1b" is Escape and "\r" is Return; any other key returns false, unhandled here.
  if (characters == "\x1b") {
    end(kPanelCancelReturn, {}, "by the keyboard");
    return true;
  }
  if (characters == "\r") {
    open_typed({}, "by the keyboard");
    return true;
  }
  return false;
}

void OpenPanel::end(int return_code, std::vector<fs::path> chosen, std::string_view how) {
  // running_ is cleared first, so a late callback from the chooser or the browser, and
  // show_message, do nothing afterwards.
  running_ = false;
  // Withdrawn from the desktop's chooser when it did not answer.
  desktop_chooser_.reset();
  return_code_ = return_code;
  chosen_ = std::move(chosen);
  // After an OK, the next run starts in the first item's folder: choosing /a/b.scel makes
  // directory_ /a.
  if (!chosen_.empty()) directory_ = chosen_.front().parent_path();
  answered_by_ = std::string(how);
  // The reported answer quotes each item and separates them with spaces, as in "/a/x" "/a/y", or
  // is kOpenPanelCancel when nothing was chosen.
  std::string answer(kOpenPanelCancel);
  if (!chosen_.empty()) {
    answer.clear();
    for (const fs::path& item : chosen_) {
      if (!answer.empty()) answer += ' ';
      answer += '"' + item.string() + '"';
    }
  }
  // The state is published before run_.finish, so the final return code and filenames are already
  // in it when the end is reported.
  show_summary();
  run_.finish(return_code, described(), answer, how);
}

// Builds the whole dictionary anew each time, so every setter and every step of a run only needs
// to call this again; "parent" is set only for a sheet.
void OpenPanel::show_summary() {
  plist::Dictionary shows;
  shows.set("prompt", prompt_);
  shows.set("directory", directory_.string());
  shows.set("browsing", browsing_.string());
  shows.set("message", message_);
  shows.set("canChooseFiles", choose_files_);
  shows.set("canChooseDirectories", choose_directories_);
  shows.set("allowsMultipleSelection", multiple_);
  plist::Array types;
  for (const std::string& type : types_) types.push_back(type);
  shows.set("allowedFileTypes", std::move(types));
  shows.set("sheet", !parent_.empty());
  if (!parent_.empty()) shows.set("parent", parent_);
  shows.set("running", running_);
  shows.set("returnCode", return_code_);
  plist::Array chosen;
  for (const fs::path& item : chosen_) chosen.push_back(item.string());
  shows.set("filenames", std::move(chosen));
  shows.set("answeredBy", answered_by_);
  set_shows(std::move(shows));
}

}  // namespace platform::ui
