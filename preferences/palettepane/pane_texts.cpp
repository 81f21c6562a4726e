/*
 * Looks up the pane's texts, with the host table first, and writes log lines tagged with the
 * pane's name to standard error.
 */
#include "preferences/palettepane/pane_texts.h"

#include <cstdio>

#include "preferences/panekit/pane_bundle.h"

namespace palettepane {

std::string text(std::string_view key) {
  return panekit::host_string(key, panekit::pane_string(key));
}

void log_line(const std::string& line) {
  std::fprintf(stderr, "PalettePreferencePane: %s\n", line.c_str());
}

}  // namespace palettepane
