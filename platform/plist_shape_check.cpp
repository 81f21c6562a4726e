/*
 * Measures a property list's shape before libplist parses it, so deep, cyclic or hugely expanding
 * lists are refused up front. For binary lists, layout_of() reads and bounds-checks the 32-byte
 * trailer, object_at() decodes a single object's references, and measure_binary() walks the graph
 * from the top object with an explicit stack, keeping a mark, a nesting depth and an expanded
 * object count for each object. XML lists go to check_xml_shape() instead.
 */
#include "platform/plist_shape_check.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/plist_binary.h"
#include "platform/plist_xml_shape.h"

namespace platform::plist {
namespace {

using binary::kTrailerSize;
using binary::read_big_endian;
constexpr std::string_view kBinaryMagic = binary::kMagic;

// Trailer fields: offset_size is the width of each offset-table entry, ref_size the width of each
// reference, top the root's object index and table the byte position where the offset table
// begins.
struct BinaryLayout {
  std::string_view bytes;
  std::size_t offset_size = 0;
  std::size_t ref_size = 0;
  std::uint64_t object_count = 0;
  std::uint64_t top = 0;
  std::uint64_t table = 0;
};

// The trailer as libplist checks it; offsets and references of any width from 1 to 255 bytes.
std::optional<BinaryLayout> layout_of(std::string_view bytes) {
  // At least the magic and a full trailer must be present, which also guarantees that the 8-byte
  // reads below find all their bytes.
  if (bytes.size() < kBinaryMagic.size() + kTrailerSize) return std::nullopt;
  const std::size_t trailer = bytes.size() - kTrailerSize;
  BinaryLayout layout;
  layout.bytes = bytes;
  layout.offset_size = static_cast<unsigned char>(bytes[trailer + 6]);
  layout.ref_size = static_cast<unsigned char>(bytes[trailer + 7]);
  layout.object_count = *read_big_endian(bytes, trailer + 8, 8);
  layout.top = *read_big_endian(bytes, trailer + 16, 8);
  layout.table = *read_big_endian(bytes, trailer + 24, 8);
  // The offset table must fit between `table` and the trailer; dividing avoids overflow, e.g. with
  // the trailer at 100, table 60 and 2-byte offsets, at most 20 objects.
  if (layout.offset_size == 0 || layout.ref_size == 0 || layout.table > trailer ||
      layout.object_count > (trailer - layout.table) / layout.offset_size ||
      layout.top >= layout.object_count) {
    return std::nullopt;
  }
  return layout;
}

struct Object {
  bool container = false;
  // The objects a container refers to (keys and values of a dictionary).
  std::vector<std::uint64_t> references;
};

// nullopt when the object or its references cannot be read.
std::optional<Object> object_at(const BinaryLayout& layout, std::uint64_t object) {
  // An object's offset must point before the offset table, where every object lives.
  const auto offset =
      read_big_endian(layout.bytes, layout.table + object * layout.offset_size, layout.offset_size);
  if (!offset || *offset >= layout.table) return std::nullopt;
  const auto marker = read_big_endian(layout.bytes, *offset, 1);
  if (!marker) return std::nullopt;
  const unsigned kind = static_cast<unsigned>(*marker >> 4);
  // Arrays (0xA), sets (0xC) and dictionaries (0xD, twice as many references).
  if (kind != 0xA && kind != 0xC && kind != 0xD) return Object{};
  std::uint64_t count = *marker & 0xF;
  std::uint64_t start = *offset + 1;
  // Objects lie before the offset table; so does every byte libplist reads of them.
  const std::string_view objects = layout.bytes.substr(0, layout.table);
  // A low nibble of 0xF means the real count follows as an integer object.
  if (count == 0xF) {
    const auto length_marker = read_big_endian(objects, start, 1);
    const auto width = length_marker ? binary::extended_count_width(*length_marker) : std::nullopt;
    if (!width) return std::nullopt;
    const auto length = read_big_endian(objects, start + 1, *width);
    if (!length) return std::nullopt;
    count = *length;
    start += 1 + *width;
  }
  if (kind == 0xD) {
    // Bounding the count by the table size first keeps the doubling from overflowing.
    if (count > layout.table) return std::nullopt;
    count *= 2;
  }
  // All references must fit between `start` and the table; a start past the table leaves no room,
  // e.g. table 50, start 45 and 2-byte references allow at most 2.
  if (count > (layout.table - std::min(start, layout.table)) / layout.ref_size) return std::nullopt;
  Object container{true, {}};
  container.references.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto reference = read_big_endian(objects, start + i * layout.ref_size, layout.ref_size);
    // Each reference must name an existing object index.
    if (!reference || *reference >= layout.object_count) return std::nullopt;
    container.references.push_back(*reference);
  }
  return container;
}

}  // namespace

// Walks the object graph from the top without recursion, each object once, computing how deep
// containers nest below it and how many objects it expands to when every reference is copied.
BinaryMeasure measure_binary(std::string_view bytes) {
  const std::optional<BinaryLayout> layout = layout_of(bytes);
  if (!layout) return {Shape::Unreadable};
  // Open marks objects on the current path, Done those whose depth and expanded count are final.
  enum class Mark : std::uint8_t { Unseen, Open, Done };
  std::vector<Mark> marks(static_cast<std::size_t>(layout->object_count), Mark::Unseen);
  std::vector<int> depth(marks.size(), 0);
  // Every object counts as itself; a container adds its children's expanded counts.
  std::vector<std::size_t> expanded(marks.size(), 1);
  struct Frame {
    std::uint64_t index;
    Object object;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  const auto open = [&](std::uint64_t index) -> Shape {
    std::optional<Object> object = object_at(*layout, index);
    if (!object) return Shape::Unreadable;
    marks[index] = Mark::Open;
    stack.push_back(Frame{index, std::move(*object)});
    // The stack holds the path from the top, leaves included, so one frame more than kMaxNesting
    // is allowed; nesting exactly at the limit is caught by the final check instead.
    if (static_cast<int>(stack.size()) > kMaxNesting + 1) return Shape::TooDeep;
    return Shape::Acceptable;
  };
  if (Shape opened = open(layout->top); opened != Shape::Acceptable) return {opened};
  while (!stack.empty()) {
    // The frame is fetched again each pass because open() may reallocate the stack and invalidate
    // this reference.
    Frame& frame = stack.back();
    const std::vector<std::uint64_t>& references = frame.object.references;
    if (frame.next < references.size()) {
      const std::uint64_t child = references[frame.next++];
      // A child still on the current path means a cycle.
      if (marks[child] == Mark::Open) return {Shape::TooDeep};  // holds itself
      // A Done child is not reopened, but its counts are still added below each time it is named,
      // matching libplist's copying.
      if (marks[child] == Mark::Unseen) {
        if (Shape opened = open(child); opened != Shape::Acceptable) return {opened};
      }
      continue;
    }
    int deepest = 0;
    std::size_t total = 1;
    for (std::uint64_t child : references) {
      deepest = std::max(deepest, depth[child]);
      // Checked after every addition, so the total cannot overflow before the limit is hit; e.g.
      // an array naming one 3-object dictionary twice totals 1 + 3 + 3 = 7.
      total += expanded[child];
      if (total > kMaxExpandedObjects) return {Shape::TooLarge};
    }
    // Only containers count towards the nesting.
    const std::uint64_t index = frame.index;
    depth[index] = frame.object.container ? deepest + 1 : 0;
    expanded[index] = total;
    marks[index] = Mark::Done;
    stack.pop_back();
  }
  // An innermost empty container never pushes a deeper frame, so its depth over the limit shows
  // only here.
  const int nesting = depth[layout->top];
  if (nesting > kMaxNesting) return {Shape::TooDeep};
  return {Shape::Acceptable, nesting, expanded[layout->top]};
}

// Anything without the binary magic is treated as XML.
Shape check_shape(std::string_view bytes) {
  if (bytes.starts_with(kBinaryMagic)) return measure_binary(bytes).shape;
  return check_xml_shape(bytes);
}

}  // namespace platform::plist
