// Applications as the silent list takes them on Linux: an executable, a desktop entry (a
// ".desktop" file, which names its program on its Exec line), or a bundle folder ending ".app".
// The list keeps the program's path, which is matched by its last part against the program
// names the input-method frameworks report; the name and icon it shows come from the desktop
// entry that starts that program, when one is installed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"

namespace advpane {

// The folder the silent list's open panel starts in: the first of the installed applications'
// desktop entries (/usr/share/applications) and the programs (/usr/bin) that exists.
std::filesystem::path applications_folder();

// What a chosen item adds to the list: the program's path, or why it is no application.
struct ChosenApplication {
  std::string path;
  std::string refused;
};
// An ".app" folder and an executable file are themselves; a desktop entry gives its Exec
// program, found on PATH when it is not a path; anything else is refused.
ChosenApplication application_of(const std::filesystem::path& chosen);

// The entry a desktop file holds: its Name and Icon, and its Exec line's program (the first
// word, quotes and an "env VAR=value" prefix taken off); nullopt for a file that is no desktop
// entry or cannot be read.
struct DesktopEntry {
  std::string name;
  std::string icon;
  std::string program;
};
std::optional<DesktopEntry> read_desktop_entry(const std::filesystem::path& file);

// The installed desktop entries ($XDG_DATA_HOME and $XDG_DATA_DIRS, "applications" folders)
// that start each program, by its last part; read once per catalogue.
class ApplicationCatalogue {
 public:
  ApplicationCatalogue();
  // The entry starting the program at `path` (by its last part); nullptr for none.
  const DesktopEntry* entry_for(const std::filesystem::path& path) const;
  // The picture the entry's Icon names (a PNG path, or a PNG of the hicolor theme or the
  // pixmaps folder); nullopt when it names none that loads.
  std::optional<platform::ui::CellImage> icon_for(const std::filesystem::path& path) const;

 private:
  std::vector<std::pair<std::string, DesktopEntry>> entries_;
};

}  // namespace advpane
