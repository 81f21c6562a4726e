// The editor's reading of a hand-written punct.def: whatever the bytes, every slot it keeps is
// valid UTF-8 of at most 31 bytes under an ASCII key with no line break in it, it takes for
// each punctuation key what the engine takes, and what it writes back reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CoreSource/text/punct.h"
#include "platform/text.h"
#include "preferences/advancedpane/punct_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  advpane::KeyMapperItems slots = advpane::default_key_map();
  advpane::overlay_punct_text(text, slots);
  if (!slots[0].empty()) std::abort();
  for (const std::string& value : slots) {
    if (value.size() > advpane::kPunctValueMaxBytes || !platform::text::is_valid_utf8(value) ||
        value.find_first_of("\r\n") != std::string::npos) {
      std::abort();
    }
  }

  // The engine and the editor read lines alike: on the keys the editor keeps, the same values.
  static ime_punct_t engine[IME_PUNCT_KEYS];
  ime_parse_punct(std::string(text), engine);
  advpane::KeyMapperItems file_only;
  advpane::overlay_punct_text(text, file_only);
  for (std::size_t key = 0; key < advpane::kPunctKeys; ++key) {
    if (!advpane::is_punctuation_key(static_cast<unsigned char>(key))) continue;
    if (file_only[key] != std::string_view(engine[key].text, engine[key].length)) std::abort();
  }

  // Values holding a line end cannot come from a file, so the rows always read back whole.
  const std::vector<advpane::KeyRow> rows = advpane::rows_of(slots);
  advpane::KeyMapperItems again;
  if (!advpane::overlay_punct_text(advpane::punct_text(rows), again).empty()) std::abort();
  if (advpane::rows_of(again) != rows) std::abort();
  return 0;
}
