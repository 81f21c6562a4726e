// The candidate window program's page as kep-type repeats it on the terminal while that
// program runs.
#pragma once

#include <string>

#include "platform/imk/candidate_page.h"

namespace kep_type {

// "1.你好 2.你 (1/3)  [picture path]", or "(no candidates)  [picture path]" while hidden.
std::string window_page_line(const platform::imk::WindowPage& page);

}  // namespace kep_type
