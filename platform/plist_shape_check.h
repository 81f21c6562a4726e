// libplist parses a binary list and frees any list (also one whose parse failed half-way) by
// recursion, and a binary list may name one object from many places, which its parser copies out
// each time: a hostile file can recurse it off the stack or make it build a tree far larger than
// the file. The bytes are therefore measured before libplist sees them.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::plist {

// Containers nested deeper than this are refused.
inline constexpr int kMaxNesting = 64;
// A binary list that expands to more objects than this is refused.
inline constexpr std::size_t kMaxExpandedObjects = 1'000'000;
// An XML list with more `<array`/`<dict` tags than this, wherever they stand (markup, attribute
// values, CDATA included), is refused. However its markup is read, libplist cannot nest deeper
// than this, and it frees what it built, also after a failed parse, by recursion: the bound keeps
// that recursion shallow even where the markup reading below disagrees with libplist's.
inline constexpr std::size_t kMaxXmlContainerTags = 10'000;

enum class Shape {
  Acceptable,
  TooDeep,      // containers nested deeper than kMaxNesting (or a container holding itself)
  TooLarge,     // a binary list whose shared objects expand beyond kMaxExpandedObjects, or an
                // XML list with more container tags than kMaxXmlContainerTags
  Unreadable,   // a binary list whose layout cannot be followed
};

// Measures an XML list's nesting by its tags (plist_xml_shape.h), a binary one by following its
// object references.
Shape check_shape(std::string_view bytes);

// A binary list measured as libplist 2.2 reads it: every count (also one behind a wide 0x1N
// marker), offset and reference of any width, shared objects copied wherever they are named.
// For an acceptable list, how deep its containers nest and how many objects libplist builds
// from it, keys included; both zero otherwise.
struct BinaryMeasure {
  Shape shape = Shape::Unreadable;
  int nesting = 0;
  std::size_t objects = 0;
};
BinaryMeasure measure_binary(std::string_view bytes);

}  // namespace platform::plist
