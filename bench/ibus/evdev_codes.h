// The evdev key codes (the X key code less 8) of the keys the latency benchmark types, by X
// keysym: what a client sends beside the keysym, as a keyboard would.
#pragma once

#include <cstdint>

inline std::uint32_t evdev_code(std::uint32_t keysym) {
  static constexpr std::uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (keysym >= 'a' && keysym <= 'z') return kLetters[keysym - 'a'];
  if (keysym == ' ') return 57;
  if (keysym == 0xff1b) return 1;  // Escape
  return 0;
}
