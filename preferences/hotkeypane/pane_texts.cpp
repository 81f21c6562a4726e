/*
 * Looks each text up in the host program's string table, with the pane's own text as the fallback.
 */
#include "preferences/hotkeypane/pane_texts.h"

#include "preferences/panekit/pane_bundle.h"

namespace hotkeypane {

std::string text(std::string_view key) {
  return panekit::host_string(key, panekit::pane_string(key));
}

}  // namespace hotkeypane
