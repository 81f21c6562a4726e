// Binary property lists as a hostile file may be written, for the tests of every reader of
// outside lists: containers whose counts stand behind a wide integer marker (0x14: sixteen bytes,
// of which libplist reads the last eight), chaining deeper than any stack or doubling at each
// level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing_support {

// `value` big-endian in `width` bytes.
inline std::string big_endian(std::uint64_t value, int width) {
  std::string out(static_cast<std::size_t>(width), '\0');
  for (int i = width - 1; i >= 0 && value != 0; --i, value >>= 8) {
    out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xff);
  }
  return out;
}

// A container (kind 0xA array, 0xC set, 0xD dictionary: keys then values) whose count follows
// the integer marker `count_marker` (0x10 to 0x1F), referring to `references` of `ref_width` bytes.
inline std::string wide_counted(unsigned kind, unsigned count_marker, std::uint64_t count,
                                const std::vector<std::uint64_t>& references, int ref_width) {
  const int count_width = 1 << (count_marker & 0xF);
  std::string out{static_cast<char>(kind << 4 | 0xF), static_cast<char>(count_marker)};
  const int skipped = count_width > 8 ? count_width - 8 : 0;  // libplist reads past these
  out += std::string(static_cast<std::size_t>(skipped), '\0') + big_endian(count, count_width - skipped);
  for (std::uint64_t reference : references) out += big_endian(reference, ref_width);
  return out;
}

// A binary list of `objects` (the first is the top), offsets and references `width` bytes wide.
inline std::string binary_list(const std::vector<std::string>& objects, int width) {
  std::string out = "bplist00";
  std::string offsets;
  for (const std::string& object : objects) {
    offsets += big_endian(out.size(), width);
    out += object;
  }
  const std::size_t table = out.size();
  out += offsets;
  std::string trailer(6, '\0');
  trailer += static_cast<char>(width);  // offsets
  trailer += static_cast<char>(width);  // references
  trailer += big_endian(objects.size(), 8) + big_endian(0, 8) + big_endian(table, 8);
  return out + trailer;
}

// `levels` arrays, each holding the next once (the last is empty), counts behind 0x14.
inline std::string wide_count_chain(int levels) {
  std::vector<std::string> objects;
  for (int i = 0; i + 1 < levels; ++i) {
    objects.push_back(wide_counted(0xA, 0x14, 1, {static_cast<std::uint64_t>(i + 1)}, 4));
  }
  objects.emplace_back(1, static_cast<char>(0xA0));
  return binary_list(objects, 4);
}

// `levels` arrays, each holding the next twice: a small file that libplist copies out to
// 2^levels objects.
inline std::string wide_count_doubling(int levels) {
  std::vector<std::string> objects;
  for (int i = 0; i + 1 < levels; ++i) {
    const auto next = static_cast<std::uint64_t>(i + 1);
    objects.push_back(wide_counted(0xA, 0x14, 2, {next, next}, 2));
  }
  objects.emplace_back(1, static_cast<char>(0xA0));
  return binary_list(objects, 2);
}

// The two as the tests place them: deep enough to take libplist's parser off any stack, and
// doubling without end.
inline std::string hostile_binary_chain() { return wide_count_chain(70'000); }
inline std::string hostile_binary_doubling() { return wide_count_doubling(40); }

}  // namespace platform::testing_support
