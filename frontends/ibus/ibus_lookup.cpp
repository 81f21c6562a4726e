#include "ibus_lookup.h"

#include "platform/imk/candidate_page.h"

#include <string>

namespace kep_ibus {
namespace {

// IBus's panels number a table without labels themselves, 1 to 9 and then 0.
bool numbered_as_the_panels_do(const platform::imk::CandidatePage& page) {
  if (page.candidates.size() > 10) return false;
  for (std::size_t i = 0; i < page.candidates.size(); ++i) {
    if (page.candidates[i].label != std::to_string((i + 1) % 10)) return false;
  }
  return true;
}

}  // namespace

IBusLookupTable* lookup_table_for(const platform::imk::CandidatePage& page) {
  if (page.candidates.empty()) return nullptr;
  IBusLookupTable* table = ibus_lookup_table_new(static_cast<guint>(page.candidates.size()), 0,
                                                 FALSE, FALSE);
  // Labels the panel would show anyway are not sent: they are half of what a table costs the
  // engine, the bus and the application on every key.
  const bool labelled = !numbered_as_the_panels_do(page);
  for (const platform::imk::Candidate& candidate : page.candidates) {
    if (labelled) {
      ibus_lookup_table_append_label(table, ibus_text_new_from_string(candidate.label.c_str()));
    }
    ibus_lookup_table_append_candidate(
        table, ibus_text_new_from_string(platform::imk::candidate_list_text(candidate).c_str()));
  }
  return table;
}

}  // namespace kep_ibus
