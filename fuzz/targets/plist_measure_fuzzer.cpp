// The measure that guards libplist (platform/plist_shape_check.h) against what libplist builds.
// Whatever the measure passes, libplist parses here, and the tree it builds may nest no deeper
// and hold no more objects than the measure's limits allow; from a binary list it must build
// exactly as deep and as many objects as the measure counted. Inputs the measure refuses are
// not parsed: libplist could recurse off the stack or build without end on them.
// Each input is tried as it is and framed as a binary list's objects (framed() below), so that
// the mutator works on objects rather than on a trailer it seldom gets right.
#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/plist_binary.h"
#include "platform/plist_shape_check.h"

namespace {

using platform::plist::kMaxExpandedObjects;
using platform::plist::kMaxNesting;

struct Extent {
  int nesting = 0;          // containers on the longest path down, as the measure counts them
  std::size_t objects = 0;  // nodes, dictionary keys included; counting stops past the limit
};

// libplist's tree walked without recursion.
Extent extent_of(plist_t root) {
  struct Pending {
    plist_t node;
    int containers_above;
  };
  std::vector<Pending> pending{{root, 0}};
  Extent extent;
  while (!pending.empty() && extent.objects <= kMaxExpandedObjects) {
    const Pending next = pending.back();
    pending.pop_back();
    ++extent.objects;
    const plist_type type = plist_get_node_type(next.node);
    if (type != PLIST_ARRAY && type != PLIST_DICT) continue;
    const int depth = next.containers_above + 1;
    extent.nesting = std::max(extent.nesting, depth);
    if (type == PLIST_ARRAY) {
      const uint32_t size = plist_array_get_size(next.node);
      for (uint32_t i = 0; i < size; ++i) pending.push_back({plist_array_get_item(next.node, i), depth});
      continue;
    }
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(next.node, &it);
    for (;;) {
      // Without the key's text: libplist aborts handing out a key that holds a NUL character.
      plist_t value = nullptr;
      plist_dict_next_item(next.node, it, nullptr, &value);
      if (!value) break;
      ++extent.objects;  // the key's node
      pending.push_back({value, depth});
    }
    std::free(it);
  }
  return extent;
}

// The input as the objects of a binary list: its first byte is their count n, the next n bytes
// their offsets from the first object; references are one byte wide, the top is object 0.
std::string framed(std::string_view input) {
  const std::size_t count = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
  if (count == 0 || input.size() < 1 + count) return {};
  const std::string_view objects = input.substr(1 + count);
  std::string out(platform::plist::binary::kMagic);
  out += objects;
  const std::size_t table = out.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = 8 + static_cast<unsigned char>(input[1 + i]);
    out += static_cast<char>(offset >> 8);
    out += static_cast<char>(offset & 0xff);
  }
  std::string trailer(platform::plist::binary::kTrailerSize, '\0');
  trailer[6] = 2;  // offsets of two bytes
  trailer[7] = 1;  // references of one byte
  trailer[15] = static_cast<char>(count);
  for (int i = 0; i < 8; ++i) trailer[31 - i] = static_cast<char>((table >> (8 * i)) & 0xff);
  return out + trailer;
}

[[noreturn]] void finding(const char* what, const Extent& built, int nesting, std::size_t objects) {
  std::fprintf(stderr, "%s: libplist built %d levels and %zu objects; the measure counted %d and %zu\n",
               what, built.nesting, built.objects, nesting, objects);
  std::abort();
}

void compare(std::string_view input) {
  if (input.empty() || input.size() > std::numeric_limits<uint32_t>::max()) return;
  const bool binary = input.starts_with(platform::plist::binary::kMagic);
  const platform::plist::BinaryMeasure measured =
      binary ? platform::plist::measure_binary(input)
             : platform::plist::BinaryMeasure{platform::plist::check_shape(input)};
  if (measured.shape != platform::plist::Shape::Acceptable) return;

  plist_t root = nullptr;
  plist_from_memory(input.data(), static_cast<uint32_t>(input.size()), &root);
  if (!root) return;
  const Extent built = extent_of(root);
  if (built.nesting > kMaxNesting || built.objects > kMaxExpandedObjects) {
    finding("passed beyond the limits", built, measured.nesting, measured.objects);
  }
  if (binary && (built.nesting != measured.nesting || built.objects != measured.objects)) {
    finding("measured otherwise", built, measured.nesting, measured.objects);
  }
  plist_free(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_view(data, size);
  compare(input);
  compare(framed(input));
  return 0;
}
