// The candidate window program's page as kep-type repeats it on the terminal while that
// program runs.
#pragma once

#include <string>

#include "platform/imk/candidate_page.h"

namespace kep_type {

// "1.你好 2.你 (1/3)  [picture path]", or "(no candidates)  [picture path]" while hidden.
std::string window_page_line(const platform::imk::WindowPage& page);

// Whether two reads of the window's state found the same: a window program started again
// numbers its writes from 1 anew, so an equal sequence alone does not say the page is the same.
bool same_page(const platform::imk::WindowPage& a, const platform::imk::WindowPage& b);

}  // namespace kep_type
