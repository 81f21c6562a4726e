// Property lists from outside: imkkep.plist, Info.plist files, window states; XML or binary.
// A repeat input (fuzz_support.h) stands for a list nested hundreds of thousands of levels deep,
// as a hostile file may be, with its depth hidden in whatever markup the mutator puts around it.
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/plist.h"

namespace {

void read_and_write_back(std::string_view bytes) {
  auto value = platform::plist::parse(bytes);
  if (!value) return;
  // Our writer runs over whatever was read, and its output goes back through the reader.
  platform::plist::parse(platform::plist::to_xml(*value));
  value->integer_value();
  value->bool_value();
  value->real_value();
  value->string_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_view(data, size);
  read_and_write_back(input);
  // As large as a settings file may be.
  if (auto deep = fuzz::expand_repeats(input, platform::files::kMaxSettingsBytes)) {
    read_and_write_back(*deep);
  }
  return 0;
}
