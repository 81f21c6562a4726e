// Reading the binary property-list layout: its trailer and big-endian numbers. Shared by the
// checks that look at a list's bytes before libplist parses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::plist::binary {

inline constexpr std::string_view kMagic = "bplist00";
inline constexpr std::size_t kTrailerSize = 32;

// A big-endian unsigned number of 1 to 8 bytes at `offset`; nullopt when it is not all there.
inline std::optional<std::uint64_t> read_big_endian(std::string_view bytes, std::uint64_t offset,
                                                    std::size_t width) {
  if (width == 0 || width > 8 || offset > bytes.size() || width > bytes.size() - offset) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

}  // namespace platform::plist::binary
