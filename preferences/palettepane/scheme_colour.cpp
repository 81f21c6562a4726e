/*
 * Converts scheme colours between the 0..1 components of platform colours and the 0..255 integers
 * held in a scheme row's dictionary. Reading goes through row_components, which needs all three
 * keys, prefix plus R, G and B, as integers before anything is built, so row_colour and
 * row_hex_colour share one all-or-nothing check. set_row_colour writes the three keys back through
 * stored_component. Every conversion clamps, so a value outside 0..255 or 0..1 is never produced.
 */
#include "preferences/palettepane/scheme_colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace palettepane {

using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

constexpr std::array<const char*, 3> kComponents = {"R", "G", "B"};

std::optional<std::array<std::int64_t, 3>> row_components(const Dictionary& row,
                                                          const std::string& prefix) {
  std::array<std::int64_t, 3> values{};
  for (std::size_t i = 0; i < kComponents.size(); ++i) {
    const Value* value = row.find(prefix + kComponents[i]);
    if (value == nullptr) return std::nullopt;
    const std::optional<std::int64_t> number = value->integer_value();
    if (!number) return std::nullopt;
    values[i] = *number;
  }
  return values;
}

}  // namespace

int stored_component(double component) {
  // An infinity goes to its own end of the range. NaN is not greater than 0, so it becomes 0 here
  // before clamp could meet a value it cannot order.
  if (!std::isfinite(component)) return component > 0 ? 255 : 0;
  // This truncates rather than rounds: 0.999 gives 254.745, which becomes 254, and only 1.0
  // reaches 255.
  const double scaled = std::trunc(255.0 * component);
  return static_cast<int>(std::clamp(scaled, 0.0, 255.0));
}

double read_component(std::int64_t value) {
  return static_cast<double>(std::clamp<std::int64_t>(value, 0, 255)) / 255.0;
}

std::string hex_colour(std::int64_t red, std::int64_t green, std::int64_t blue) {
  const auto byte = [](std::int64_t value) {
    return static_cast<unsigned>(std::clamp<std::int64_t>(value, 0, 255));
  };
  // Seven bytes hold the six digits and the terminator, which is enough because each byte is
  // clamped to two hex digits.
  char text[7];
  std::snprintf(text, sizeof text, "%02x%02x%02x", byte(red), byte(green), byte(blue));
  return text;
}

std::optional<platform::gfx::Colour> row_colour(const Dictionary& row, const std::string& prefix) {
  const auto values = row_components(row, prefix);
  if (!values) return std::nullopt;
  return platform::gfx::Colour{read_component((*values)[0]), read_component((*values)[1]),
                               read_component((*values)[2]), 1.0};
}

std::optional<std::string> row_hex_colour(const Dictionary& row, const std::string& prefix) {
  const auto values = row_components(row, prefix);
  if (!values) return std::nullopt;
  return hex_colour((*values)[0], (*values)[1], (*values)[2]);
}

void set_row_colour(Dictionary& row, const std::string& prefix,
                    const platform::gfx::Colour& colour) {
  row.set(prefix + "R", Value(stored_component(colour.red)));
  row.set(prefix + "G", Value(stored_component(colour.green)));
  row.set(prefix + "B", Value(stored_component(colour.blue)));
}

}  // namespace palettepane
