/*
 * Passes the pane's own text for the key as the host lookup's fallback.
 */
#include "preferences/advancedpane/pane_texts.h"

#include "preferences/panekit/pane_bundle.h"

namespace advpane {

std::string text(std::string_view key) {
  return panekit::host_string(key, panekit::pane_string(key));
}

}  // namespace advpane
