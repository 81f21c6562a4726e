// The XML half of the shape check (plist_shape_check.h).
#pragma once

#include <string_view>

#include "platform/plist_shape_check.h"

namespace platform::plist {

// Measures nesting by reading the markup as libplist 2.x does: a processing instruction ends at
// the first "?>" outside double quotes, a comment at the first "-->", CDATA at "]]>", a
// declaration at ">" outside double quotes and past its "[...]" part, a tag at ">" outside double
// quotes, and a tag ending in "/>" closes itself.
Shape check_xml_shape(std::string_view text);

}  // namespace platform::plist
