// The candidate window's page as IBus's lookup table, for desktops where that window cannot be
// put at the caret: the panel then shows the same candidates, numbered as the window numbers
// them, and a click on one types its number.
#pragma once

#include <ibus.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/imk/candidate_page.h"

namespace kep_ibus {

// A floating table holding the page's candidates with their numbering as labels, one page of
// exactly that many, no cursor (the window marks none); nullptr while the page shows nothing,
// and while a display shows the candidate window itself.
IBusLookupTable* lookup_table_for(const platform::imk::WindowPage& page);

// "2/3" for a page of several, "" otherwise: the auxiliary text beside the table.
std::string page_position(const platform::imk::WindowPage& page);

// The keysym of the digit that selects the `index`th candidate of the page; nullopt past its
// end.
std::optional<std::uint32_t> selection_keysym(const platform::imk::WindowPage& page,
                                              guint index);

}  // namespace kep_ibus
