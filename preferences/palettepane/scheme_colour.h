// How a scheme's colours are stored: each component as an integer 0..255, written to the
// settings as six hex digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/colour.h"
#include "platform/plist.h"

namespace palettepane {

// The integer part of 255 × `component`, held to 0..255 (a colour from outside the calibrated
// range, or not a number, must not reach the file as something no reader takes).
int stored_component(double component);

// A stored component read back: value / 255, held to 0..1.
double read_component(std::int64_t value);

// "rrggbb" of three components, each held to 0..255 first, so the text is always six digits.
std::string hex_colour(std::int64_t red, std::int64_t green, std::int64_t blue);

// The colour stored under `prefix`R, `prefix`G and `prefix`B of a scheme row, alpha 1; nullopt
// when one of them is missing or not a number.
std::optional<platform::gfx::Colour> row_colour(const platform::plist::Dictionary& row,
                                                const std::string& prefix);
// Its "rrggbb"; nullopt as above.
std::optional<std::string> row_hex_colour(const platform::plist::Dictionary& row,
                                          const std::string& prefix);
// Stores the three components of `colour` under `prefix`R, G and B.
void set_row_colour(platform::plist::Dictionary& row, const std::string& prefix,
                    const platform::gfx::Colour& colour);

inline constexpr const char* kForeground = "Foreground";
inline constexpr const char* kBackground = "Background";

}  // namespace palettepane
