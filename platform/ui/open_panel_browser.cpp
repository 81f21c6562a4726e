// The open panel's own browser: its views, the folder it lists and what a person does in it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/ui/controls.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/view.h"

namespace platform::ui {
namespace fs = std::filesystem;
namespace {

constexpr double kMargin = 20;
// A label's least height.
constexpr double kLineHeight = 18;
constexpr double kFieldHeight = 22;
constexpr double kListHeight = 220;
constexpr double kGap = 6;
// Between the texts and the buttons.
constexpr double kTextsToButtons = 16;
constexpr double kButtonWidth = 90;
constexpr double kUpButtonWidth = 50;
constexpr double kButtonHeight = 24;
constexpr double kButtonGap = 8;
// Points a button keeps beside its title beyond the least that shows it.
constexpr double kButtonPadding = 16;

// "~" and "~/..." from the home folder; a relative path from `folder`.
fs::path typed_path(const std::string& typed, const fs::path& folder) {
  const char* home = std::getenv("HOME");
  if ((typed == "~" || typed.starts_with("~/")) && home != nullptr && *home == '/') {
    return fs::path(home) / typed.substr(std::min<std::size_t>(typed.size(), 2));
  }
  const fs::path path(typed);
  return path.is_absolute() ? path : folder / path;
}

}  // namespace

void OpenPanel::build_views() {
  auto root = std::make_unique<View>();
  const auto label = [&root](const char* identifier, std::string text, double font_size) {
    auto& added = root->add_subview(std::make_unique<TextField>(Rect{}, std::move(text)));
    added.set_identifier(identifier);
    added.set_font(system_font(font_size));
    return &added;
  };
  label("title", title(), 13);
  directory_label_ = label("directory", browsing_.string(), kSmallSystemFontSize);
  path_field_ = &root->add_subview(std::make_unique<TextField>(Rect{}));
  path_field_->set_identifier("path");
  path_field_->set_editable(true);
  path_field_->set_end_editing_handler([this](TextField&, const std::string& text,
                                              TextMovement movement) {
    if (!running_) return;
    if (movement == TextMovement::Return) open_typed(text, "by the keyboard");
    if (movement == TextMovement::Cancel) end(kPanelCancelReturn, {}, "by the keyboard");
  });
  auto& up = root->add_subview(std::make_unique<Button>(Rect{}, "Up"));
  up.set_identifier("up");
  up.set_action([this](Button&) {
    if (running_) browse(browsing_.parent_path());
  });
  list_ = &root->add_subview(std::make_unique<FolderListView>(Rect{0, 0, 100, kListHeight}));
  list_->set_identifier("files");
  list_->set_allows_multiple(multiple_);
  list_->set_selection_handler([this](int) {
    // Several chosen show in the field as quoted names; Open takes them while it shows them.
    const std::vector<int> rows = list_->chosen_rows();
    std::string names;
    for (const int row : rows) {
      const std::string& name = list_->entries()[static_cast<std::size_t>(row)].name;
      names += rows.size() == 1 ? name : (names.empty() ? "\"" : " \"") + name + "\"";
    }
    path_field_->set_text(names);
    chosen_names_ = rows.size() > 1 ? names : std::string();
  });
  list_->set_open_handler([this](int row) {
    if (!running_) return;
    const FolderEntry& entry = list_->entries()[static_cast<std::size_t>(row)];
    // A double click enters a folder, but chooses one of a type the panel takes (a package).
    if (entry.is_folder && (types_.empty() || !entry.choosable)) {
      std::error_code error;
      const fs::path folder = fs::canonical(browsing_ / entry.name, error);
      if (error) {
        show_message("cannot open " + (browsing_ / entry.name).string() + ": " + error.message());
      } else {
        browse(folder);
      }
      return;
    }
    open_typed(entry.name, "by a double click");
  });
  message_label_ = label("message", message_, kSmallSystemFontSize);
  label("types", kinds_described(), kSmallSystemFontSize);
  auto& open = root->add_subview(std::make_unique<Button>(Rect{}, prompt_));
  open.set_identifier("ok");
  open.set_action([this](Button&) {
    if (running_) open_typed({}, "by a click");
  });
  auto& cancel = root->add_subview(std::make_unique<Button>(Rect{}, "Cancel"));
  cancel.set_identifier("cancel");
  cancel.set_action([this](Button&) {
    if (running_) end(kPanelCancelReturn, {}, "by a click");
  });
  set_content_view(std::move(root));
  lay_out();
  // Typing goes to the path field from the start.
  make_first_responder(path_field_);
}

void OpenPanel::lay_out() {
  View& root = *content_view();
  auto* open = static_cast<Button*>(find_view("ok"));
  auto* cancel = static_cast<Button*>(find_view("cancel"));
  // The buttons as wide as their titles need, the panel as wide as the buttons need.
  const auto button_width = [](const Button& button) {
    return std::max(kButtonWidth, std::ceil(button.fitting_width()) + kButtonPadding);
  };
  const double open_width = button_width(*open);
  const double cancel_width = button_width(*cancel);
  const double width =
      std::max(kOpenPanelWidth, 2 * kMargin + open_width + kButtonGap + cancel_width);
  const double inner = width - 2 * kMargin;

  // Top down, each text as tall as its lines need (a long folder or refusal wraps): the title,
  // the folder shown, the path field beside Up, the list, the last refusal, the kinds of item.
  const auto text_height = [&](const char* identifier) {
    auto* text = static_cast<TextField*>(find_view(identifier));
    text->set_frame(Rect{kMargin, 0, inner, kLineHeight});
    const bool empty = text->text().empty();
    return empty ? 0.0 : std::max(kLineHeight, std::ceil(text->fitting_height()));
  };
  const double title = text_height("title");
  const double directory = text_height("directory");
  const double message = text_height("message");
  const double kinds = text_height("types");
  const double height = kMargin + title + kGap + directory + kGap + kFieldHeight + kGap +
                        kListHeight + kGap + message + kinds + kTextsToButtons + kButtonHeight +
                        kMargin;
  // The top stays where it is.
  Rect placed = frame();
  placed.y += placed.height - height;
  placed.width = width;
  placed.height = height;
  set_frame(placed);

  double top = height - kMargin;
  const auto place = [&](View& view, double space_above, double x, double w, double h) {
    top -= space_above + h;
    view.set_frame(Rect{x, top, w, h});
  };
  place(*find_view("title"), 0, kMargin, inner, title);
  place(*directory_label_, kGap, kMargin, inner, directory);
  place(*path_field_, kGap, kMargin, inner - kUpButtonWidth - kButtonGap, kFieldHeight);
  find_view("up")->set_frame(
      Rect{width - kMargin - kUpButtonWidth, top, kUpButtonWidth, kFieldHeight});
  place(*list_, kGap, kMargin, inner, kListHeight);
  place(*message_label_, kGap, kMargin, inner, message);
  place(*find_view("types"), 0, kMargin, inner, kinds);
  const double right = width - kMargin;
  open->set_frame(Rect{right - open_width, kMargin, open_width, kButtonHeight});
  cancel->set_frame(
      Rect{right - open_width - kButtonGap - cancel_width, kMargin, cancel_width, kButtonHeight});
  root.set_needs_display();
}

void OpenPanel::browse(const fs::path& folder) {
  std::string error;
  std::vector<FolderEntry> entries =
      list_folder(folder, [this](const fs::path& item) { return choosable(item); }, &error);
  if (!error.empty()) {
    show_message(error);
    return;
  }
  browsing_ = folder;
  list_->set_entries(std::move(entries));
  directory_label_->set_text(browsing_.string());
  path_field_->set_text({});
  message_.clear();
  message_label_->set_text({});
  lay_out();
  show_summary();
}

void OpenPanel::open_typed(const std::string& typed, std::string_view how) {
  std::string text = typed;
  if (text.empty()) text = path_field_->text();
  if (!chosen_names_.empty() && text == chosen_names_) {
    DialogAnswers::Values paths;
    for (const int row : list_->chosen_rows()) {
      paths.push_back((browsing_ / list_->entries()[static_cast<std::size_t>(row)].name).string());
    }
    show_message(take(paths, how));
    return;
  }
  if (text.empty()) {
    // Nothing named: the folder shown, when folders are what the panel takes.
    if (choose_directories_) {
      show_message(take({browsing_.string()}, how));
    } else {
      show_message(choose_files_ ? "Choose a file, or type its path." : "Choose a folder.");
    }
    return;
  }
  const fs::path path = typed_path(text, browsing_);
  std::error_code error;
  const bool is_folder = fs::is_directory(path, error);
  // A folder the panel would not take is somewhere to look in.
  if (is_folder && !choosable(path)) {
    const fs::path folder = fs::canonical(path, error);
    if (!error) browse(folder);
    return;
  }
  show_message(take({path.string()}, how));
}

void OpenPanel::show_message(std::string message) {
  if (!running_) return;
  message_ = std::move(message);
  message_label_->set_text(message_);
  lay_out();
  show_summary();
}

}  // namespace platform::ui
