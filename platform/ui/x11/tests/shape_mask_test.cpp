// The shape an X window takes where nothing composites.
#include "platform/ui/x11/shape_mask.h"

#include <gtest/gtest.h>

namespace platform::ui::x11 {
namespace {

TEST(X11ShapeMaskTest, ClearPixelsAreCutOutRowByRow) {
  // 10 pixels wide: two bytes a row. Row 0 opaque but for x=0 and x=9; row 1 clear.
  std::optional<gfx::Surface> picture = gfx::Surface::create(10, 2);
  ASSERT_TRUE(picture);
  for (int x = 1; x < 9; ++x) picture->set_pixel(x, 0, gfx::Pixel{10, 20, 30, 255});
  const std::vector<std::uint8_t> mask = shape_mask(*picture);
  ASSERT_EQ(mask.size(), 4u);
  EXPECT_EQ(mask[0], 0xFE) << "x=0 clear, x=1..7 shown";
  EXPECT_EQ(mask[1], 0x01) << "x=8 shown, x=9 clear";
  EXPECT_EQ(mask[2], 0x00);
  EXPECT_EQ(mask[3], 0x00);
}

TEST(X11ShapeMaskTest, APictureWithNoClearPixelNeedsNoShape) {
  std::optional<gfx::Surface> picture = gfx::Surface::create(3, 3);
  ASSERT_TRUE(picture);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) picture->set_pixel(x, y, gfx::Pixel{0, 0, 0, static_cast<std::uint8_t>(x == 1 ? 1 : 255)});
  }
  EXPECT_TRUE(shape_mask(*picture).empty()) << "a faint pixel is not a clear one";
}

}  // namespace
}  // namespace platform::ui::x11
