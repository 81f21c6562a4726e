// The pages the window gets at typing speed are flat dictionaries of strings, integers and
// booleans as plist::to_xml writes them. Read in exactly that layout here they cost a fraction
// of libplist's tree; whatever else a payload holds is left to plist::parse, which gives the
// same dictionary for everything read here.
#pragma once

#include <optional>
#include <string_view>

#include "platform/plist.h"

namespace kepcandidate {

// The dictionary, or nullopt when the payload is not in that layout (another layout, nested
// values, reals, dates or data, an entity other than &amp; &lt; &gt;, a carriage return, a NUL,
// text that is not UTF-8, a key given twice): the caller then parses it whole.
std::optional<platform::plist::Dictionary> readFlatPayload(std::string_view payload);

}  // namespace kepcandidate
