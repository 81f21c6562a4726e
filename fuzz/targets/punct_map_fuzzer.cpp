// The editor's reading of a hand-written punct.def: whatever the bytes, every slot it keeps is
// valid UTF-8 of at most 31 bytes under an ASCII key, and what it writes back reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/text.h"
#include "preferences/advancedpane/punct_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  advpane::KeyMapperItems slots = advpane::default_key_map();
  advpane::overlay_punct_text(text, slots);
  if (!slots[0].empty()) std::abort();
  for (const std::string& value : slots) {
    if (value.size() > advpane::kPunctValueMaxBytes || !platform::text::is_valid_utf8(value)) {
      std::abort();
    }
  }
  // Values holding a line feed cannot come from a file, so the rows always read back whole.
  const std::vector<advpane::KeyRow> rows = advpane::rows_of(slots);
  advpane::KeyMapperItems again;
  if (!advpane::overlay_punct_text(advpane::punct_text(rows), again).empty()) std::abort();
  if (advpane::rows_of(again) != rows) std::abort();
  return 0;
}
