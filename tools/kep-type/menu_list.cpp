/*
 * Formats the input menu for a terminal and checks a typed menu tag. Each non-separator item
 * becomes "tag mark title", with "(off)" added when it is disabled. Entries are packed in order,
 * two spaces apart, into as few lines as fit the width.
 */
#include "menu_list.h"

#include <algorithm>

#include "terminal.h"

namespace kep_type {
namespace {

constexpr std::string_view kGap = "  ";

std::string entry_of(const platform::imk::MenuItem& item) {
  std::string entry = std::to_string(item.tag) + " ";
  if (item.state == 1) entry += "✓";
  if (item.state == -1) entry += "-";
  entry += item.title;
  if (!item.enabled) entry += " (off)";
  return entry;
}

// fit_columns cuts text down to the width, so an unchanged byte size means nothing was cut.
bool fits(const std::string& text, int columns) {
  return kep_terminal::fit_columns(text, columns).size() == text.size();
}

}  // namespace

std::vector<std::string> menu_lines(const std::vector<platform::imk::MenuItem>& items, int columns) {
  std::vector<std::string> lines;
  std::string line;
  for (const platform::imk::MenuItem& item : items) {
    if (item.separator) continue;
    const std::string entry = entry_of(item);
    std::string longer = line.empty() ? entry : line + std::string(kGap) + entry;
    // At 22 columns, "1001 ✓简体  1002 繁体" fills exactly 22, so adding "  1003 全角" fails and "1003
    // 全角" starts the next line. An entry wider than the width still stands alone, because a line
    // is only flushed when it already holds something.
    if (!line.empty() && !fits(longer, columns)) {
      lines.push_back(std::move(line));
      longer = entry;
    }
    line = std::move(longer);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::optional<std::string> menu_tag_refusal(const std::vector<platform::imk::MenuItem>& items,
                                            const std::string& tag) {
  const std::string does_nothing = "menu item " + tag + " does nothing: ";
  const auto item = std::find_if(items.begin(), items.end(), [&](const platform::imk::MenuItem& each) {
    // The tag is compared as decimal text, so "01" matches no item. A separator's tag is never
    // matched, so it reads as "no such item".
    return !each.separator && std::to_string(each.tag) == tag;
  });
  if (item == items.end()) return does_nothing + "no such item (Ctrl-T lists them)";
  if (!item->enabled) return does_nothing + "it is disabled";
  return std::nullopt;
}

}  // namespace kep_type
