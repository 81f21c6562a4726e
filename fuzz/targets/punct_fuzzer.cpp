// punct.def, the punctuation map a user may replace in the data folder.
#include "CoreSource/text/punct.h"
#include "fuzz/fuzz_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ime_punct_t table[IME_PUNCT_KEYS];
  ime_parse_punct(std::string(fuzz::as_view(data, size)), table);
  for (const ime_punct_t& entry : table) {
    if (entry.length > IME_PUNCT_TEXT_MAX) __builtin_trap();
    if (!platform::text::is_valid_utf8(std::string_view(entry.text, entry.length))) __builtin_trap();
  }
  return 0;
}
