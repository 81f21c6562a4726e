/*
 * Looks a key up in the host's table, the pane's own text serving as fallback.
 */
#include "preferences/skinpane/pane_texts.h"

namespace skinpane {

std::string text(std::string_view key) {
  return panekit::host_string(key, panekit::pane_string(key));
}

}  // namespace skinpane
