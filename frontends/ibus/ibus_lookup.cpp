#include "ibus_lookup.h"

#include <vector>

namespace kep_ibus {

IBusLookupTable* lookup_table_for(const platform::imk::WindowPage& page) {
  const std::vector<platform::imk::PageCandidate> candidates = platform::imk::page_candidates(page);
  // Where the candidate window is on the screen at the caret, a second list would only repeat it.
  if (!page.visible || page.on_screen || candidates.empty()) return nullptr;
  IBusLookupTable* table = ibus_lookup_table_new(static_cast<guint>(candidates.size()), 0,
                                                 FALSE, FALSE);
  for (const platform::imk::PageCandidate& candidate : candidates) {
    ibus_lookup_table_append_label(table, ibus_text_new_from_string(candidate.label.c_str()));
    ibus_lookup_table_append_candidate(table,
                                       ibus_text_new_from_string(candidate.text.c_str()));
  }
  return table;
}

std::string page_position(const platform::imk::WindowPage& page) {
  if (page.total <= 1) return "";
  return std::to_string(page.page) + "/" + std::to_string(page.total);
}

std::optional<std::uint32_t> selection_keysym(const platform::imk::WindowPage& page,
                                              guint index) {
  if (!page.visible || index >= page.labels.size()) return std::nullopt;
  // Pages hold at most nine, numbered from 1; X keysyms of digits are their ASCII codes.
  return static_cast<std::uint32_t>('1' + index);
}

}  // namespace kep_ibus
