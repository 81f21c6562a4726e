// The candidate window's fast reader of page payloads against the full property-list reader:
// whatever the fast reader accepts must be exactly the dictionary the full reader makes of it.
#include <cstdlib>
#include <string_view>

#include "candidatewindow/protocol/flat_payload.h"
#include "fuzz/fuzz_support.h"
#include "platform/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view payload = fuzz::as_view(data, size);
  const std::optional<platform::plist::Dictionary> flat = kepcandidate::readFlatPayload(payload);
  if (!flat) return 0;
  const std::optional<platform::plist::Value> whole = platform::plist::parse(payload);
  if (!whole || !whole->is_dictionary() || !(*whole->as_dictionary() == *flat)) std::abort();
  return 0;
}
