#include "ibus_lookup.h"

#include "platform/imk/candidate_page.h"

namespace kep_ibus {

IBusLookupTable* lookup_table_for(const platform::imk::CandidatePage& page) {
  if (page.candidates.empty()) return nullptr;
  IBusLookupTable* table = ibus_lookup_table_new(static_cast<guint>(page.candidates.size()), 0,
                                                 FALSE, FALSE);
  for (const platform::imk::Candidate& candidate : page.candidates) {
    ibus_lookup_table_append_label(table, ibus_text_new_from_string(candidate.label.c_str()));
    ibus_lookup_table_append_candidate(
        table, ibus_text_new_from_string(platform::imk::candidate_list_text(candidate).c_str()));
  }
  return table;
}

}  // namespace kep_ibus
