/*
 * Owns the accessory panel and the about window, and records the live instance in a file-level
 * pointer for current(). It also registers a reload listener that refreshes the accessory's lists;
 * the destructor removes both the listener and the pointer.
 */
#include "IMKKEP/windows/KEPServerWindows.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "IMKKEP/base/server_state.h"
#include "IMKKEP/engine/KEPConvertEngine.h"
#include "platform/bundle.h"

namespace imkkep {
namespace {

KEPServerWindows* current_windows = nullptr;

std::filesystem::path server_resources() {
  const std::optional<platform::Bundle> bundle = platform::Bundle::find(kServerBundleIdentifier);
  // Without the bundle, the about window is given an empty path.
  return bundle ? bundle->resources_path() : std::filesystem::path();
}

}  // namespace

KEPServerWindows::KEPServerWindows(platform::RunLoop& loop, platform::ui::WindowRegistry* registry,
                                   KEPAccessory::SendText send_text)
    : accessory_(loop, registry, std::move(send_text)),
      about_(loop, registry, server_resources()) {
  current_windows = this;
  KEPSetReloadListener([this] { reloadAccessoryLists(); });
}

KEPServerWindows::~KEPServerWindows() {
  KEPSetReloadListener(nullptr);
  // The pointer is cleared only if it still names this instance, so destroying an older instance
  // does not hide a newer one.
  if (current_windows == this) current_windows = nullptr;
}

KEPServerWindows* KEPServerWindows::current() { return current_windows; }

void KEPServerWindows::reloadAccessoryLists() {
  // Nothing reloads until the first opening has created the abbreviation source; each opening
  // reloads both lists anyway.
  if (!accessory_.hasAbbrDatasource()) return;
  accessory_.reloadAccAbbr();
  accessory_.reloadAccChar();
}

}  // namespace imkkep
