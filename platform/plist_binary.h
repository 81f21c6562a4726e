// Reading the binary property-list layout: its trailer and big-endian numbers, as libplist 2.2
// reads them. Shared by the checks that look at a list's bytes before libplist parses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::plist::binary {

inline constexpr std::string_view kMagic = "bplist00";
inline constexpr std::size_t kTrailerSize = 32;

// A big-endian unsigned number of `width` bytes at `offset`, as libplist reads every length,
// offset and reference: a number wider than 8 bytes counts by its last 8 (the bytes before them
// are skipped, not required to be zero). nullopt when the `width` bytes are not all there.
inline std::optional<std::uint64_t> read_big_endian(std::string_view bytes, std::uint64_t offset,
                                                    std::uint64_t width) {
  if (width == 0 || offset > bytes.size() || width > bytes.size() - offset) return std::nullopt;
  std::uint64_t value = 0;
  for (std::uint64_t i = width > 8 ? width - 8 : 0; i < width; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// The width of the count that follows a 0xF nibble: its marker 0x1N says 2^N bytes, N up to 15.
// nullopt when the marker is no integer's.
inline std::optional<std::uint64_t> extended_count_width(unsigned char marker) {
  if ((marker >> 4) != 0x1) return std::nullopt;
  return std::uint64_t{1} << (marker & 0xF);
}

}  // namespace platform::plist::binary
