// The icon the workspace shows for an application: nothing here reads an application's own
// picture, so every application gets the one generic application icon, drawn in code.
#pragma once

#include <filesystem>

#include "platform/ui/table_view.h"

namespace platform::ui {

// The name the generic icon goes by in a window's state.
inline constexpr const char* kGenericApplicationIconName = "GenericApplicationIcon";

// The icon for the application at `path`: the generic application icon, 32 pixels square,
// drawn once and shared. Whether `path` exists does not matter, as a list of applications
// keeps showing an entry whose application went.
CellImage workspace_icon(const std::filesystem::path& path);

}  // namespace platform::ui
