// The server's candidate page as IBus's lookup table, for desktops where the candidate window
// cannot be put at the caret: the panel then shows the same candidates with their labels, and a
// click on one types its selection key.
#pragma once

#include <ibus.h>

#include "platform/imk/input_method.h"

namespace kep_ibus {

// A floating table holding the page's candidates (each whole, its comment after it) with their
// labels, one page of exactly that many, no cursor (the window marks none); nullptr for a page
// without candidates. Labels that number the candidates from 1 as the panels do are left to
// the panel.
IBusLookupTable* lookup_table_for(const platform::imk::CandidatePage& page);

}  // namespace kep_ibus
