#include "platform/plist_nul_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/plist_binary.h"

namespace platform::plist {
namespace {

using binary::kTrailerSize;
using binary::read_big_endian;
constexpr std::string_view kBinaryMagic = binary::kMagic;

// Whether the object at `offset` of `objects` is an ASCII (marker 0x5N) or UTF-16 (0x6N)
// string with a zero character. N is the length, or 15 for "an integer object follows with
// it". A length the check cannot read is taken as "up to the end", so doubt means refusal.
bool string_object_holds_nul(std::string_view objects, std::uint64_t offset) {
  auto marker = read_big_endian(objects, offset, 1);
  if (!marker) return false;
  std::size_t unit = (*marker >> 4) == 0x5 ? 1 : (*marker >> 4) == 0x6 ? 2 : 0;
  if (unit == 0) return false;
  std::uint64_t count = *marker & 0xF;
  std::uint64_t start = offset + 1;
  if (count == 0xF) {
    auto length_marker = read_big_endian(objects, start, 1);
    auto width = length_marker ? binary::extended_count_width(*length_marker) : std::nullopt;
    auto length = width ? read_big_endian(objects, start + 1, *width) : std::nullopt;
    count = length ? *length : objects.size();
    start += 1 + width.value_or(0);
  }
  for (std::uint64_t i = 0; i < count && start + unit <= objects.size(); ++i, start += unit) {
    if (objects.substr(start, unit).find_first_not_of('\0') == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool binary_may_hold_nul(std::string_view bytes) {
  if (bytes.size() < kBinaryMagic.size() + kTrailerSize) return true;
  std::size_t trailer = bytes.size() - kTrailerSize;
  std::size_t offset_size = static_cast<unsigned char>(bytes[trailer + 6]);
  std::uint64_t object_count = *read_big_endian(bytes, trailer + 8, 8);
  std::uint64_t table = *read_big_endian(bytes, trailer + 24, 8);
  if (offset_size == 0 || table > trailer ||
      object_count > (trailer - table) / offset_size) {
    return true;  // libplist cannot read it either
  }
  // Objects live between the header and the offset table; every listed one is looked at,
  // whether the tree reaches it or not.
  std::string_view objects = bytes.substr(0, table);
  for (std::uint64_t i = 0; i < object_count; ++i) {
    auto offset = read_big_endian(bytes, table + i * offset_size, offset_size);
    if (offset && string_object_holds_nul(objects, *offset)) return true;
  }
  return false;
}

}  // namespace

bool may_hold_nul_in_string(std::string_view bytes) {
  if (bytes.starts_with(kBinaryMagic)) return binary_may_hold_nul(bytes);
  return bytes.find('\0') != std::string_view::npos;
}

}  // namespace platform::plist
