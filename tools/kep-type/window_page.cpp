/*
 * Formats the window program's page as one terminal line and compares two reads of it field by
 * field, the sequence included.
 */
#include "window_page.h"

namespace kep_type {

std::string window_page_line(const platform::imk::WindowPage& page) {
  std::string line;
  // A hidden window and an empty label list both give "(no candidates)"; the picture path is added
  // in every case.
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

bool same_page(const platform::imk::WindowPage& a, const platform::imk::WindowPage& b) {
  return a.sequence == b.sequence && a.visible == b.visible && a.labels == b.labels &&
         a.page == b.page && a.total == b.total && a.picture == b.picture;
}

}  // namespace kep_type
