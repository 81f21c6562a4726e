#include "window_page.h"

namespace kep_type {

std::string window_page_line(const platform::imk::WindowPage& page) {
  std::string line;
  if (!page.visible || page.labels.empty()) {
    line = "(no candidates)";
  } else {
    for (const std::string& label : page.labels) line += (line.empty() ? "" : " ") + label;
    if (page.total > 1) {
      line += " (" + std::to_string(page.page) + "/" + std::to_string(page.total) + ")";
    }
  }
  return line + "  [" + page.picture.string() + "]";
}

}  // namespace kep_type
