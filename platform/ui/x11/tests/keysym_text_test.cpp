/*
 * Checks keysym_text on Latin-1 keysyms, on Unicode keysyms (0x01000000 plus the code point), and
 * on keysyms that type nothing: keys, modifiers, control characters, surrogates and values past
 * Unicode's end.
 */
#include <gtest/gtest.h>

#include "platform/ui/x11/xim_context.h"

namespace platform::ui::x11 {
namespace {

TEST(KeysymTextTest, LatinAndUnicodeKeysymsTypeTheirCharacters) {
  const struct {
    std::uint32_t keysym;
    const char* text;
  } cases[] = {
      {0x61, "a"},          {0x20, " "},           {0xe9, "é"},
      {0x1004f60, "你"},    {0x100ff0c, "，"},     {0x101f600, "😀"},
      {0x1000041, "A"},     {0xff0d, ""},  // Return: a key, not text
      {0x100001b, ""},      {0x100007f, ""},       {0x1000085, ""},  // control characters
      {0x100d800, ""},      {0x1110000, ""},       {0xffe1, ""},     // a surrogate, beyond, Shift
  };
  for (const auto& c : cases) EXPECT_EQ(keysym_text(c.keysym), c.text) << std::hex << c.keysym;
}

}  // namespace
}  // namespace platform::ui::x11
