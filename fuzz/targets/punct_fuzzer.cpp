// punct.def, the punctuation map a user may replace in the data folder.
#include "CoreSource/text/punct.h"
#include "fuzz/fuzz_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ime_punct_t table[IME_PUNCT_KEYS];
  ime_parse_punct(std::string(fuzz::as_view(data, size)), table);
  for (const ime_punct_t& entry : table) {
    if (entry.length > IME_PUNCT_TEXT_MAX) __builtin_trap();
    const std::string_view mark(entry.text, entry.length);
    if (!platform::text::is_valid_utf8(mark)) __builtin_trap();
    // Line ends of whatever kind end a line; none is ever typed as part of a mark.
    if (mark.find_first_of("\r\n") != std::string_view::npos) __builtin_trap();
  }
  return 0;
}
