// Without a compositor a window's picture has no translucent pixel: shadows and see-through
// parts are dropped or made opaque; with one (the default) the picture keeps its alpha.
#include "platform/ui/opaque_drawing.h"

#include <gtest/gtest.h>

#include "platform/gfx/canvas.h"
#include "platform/gfx/image.h"
#include "platform/gfx/shadow.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// Turns opaque drawing on for the life of the object.
struct OpaqueDrawing {
  OpaqueDrawing() { set_opaque_drawing(true); }
  ~OpaqueDrawing() { set_opaque_drawing(false); }
};

// A clear window like the candidate window: a red card casting a shadow down and to the right,
// and a blue strip at 70% opacity.
struct CardWindow {
  test_support::RenderDir render;
  Window window{"TestProgram", "card", Rect{0, 0, 80, 60}, kBorderlessWindowMask};
  CardWindow() {
    window.set_opaque(false);
    window.set_background_colour(gfx::Colour{0, 0, 0, 0});
    window.set_content_drawer([](gfx::Surface& picture) {
      gfx::Canvas canvas(picture);
      auto card = gfx::Surface::create(40, 30);
      if (!card) return;
      gfx::Canvas(*card).fill(Rect{0, 0, 40, 30}, gfx::Colour{1, 0, 0, 1});
      gfx::draw_with_shadow(canvas, *card, {10, 10}, gfx::Shadow{6, 6, 4, {0, 0, 0, 0.3}});
      canvas.fill(Rect{0, 50, 80, 10}, gfx::Colour{0, 0, 1, 0.7});
    });
  }
};

int translucent_pixels(const gfx::Surface& picture) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const int alpha = picture.pixel(x, y).alpha;
      if (alpha != 0 && alpha != 255) ++count;
    }
  }
  return count;
}

TEST(OpaqueDrawingTest, WithoutACompositorNoPixelIsTranslucent) {
  CardWindow card;
  // Today's pictures: the shadow and the strip are see-through.
  ASSERT_FALSE(opaque_drawing());
  auto composited = card.window.render();
  ASSERT_TRUE(composited);
  const gfx::Pixel shadow = composited->pixel(52, 42);  // right of the card, in its shadow
  EXPECT_GT(shadow.alpha, 0);
  EXPECT_LT(shadow.alpha, 128);
  EXPECT_GT(translucent_pixels(*composited), 100);

  OpaqueDrawing opaque;
  auto flat = card.window.render();
  ASSERT_TRUE(flat);
  EXPECT_EQ(translucent_pixels(*flat), 0);
  EXPECT_EQ(flat->pixel(52, 42).alpha, 0) << "the shadow is dropped";
  EXPECT_EQ(flat->pixel(30, 25), (gfx::Pixel{255, 0, 0, 255})) << "the card as it was";
  EXPECT_EQ(flat->pixel(40, 55), (gfx::Pixel{0, 0, 255, 255})) << "the strip made opaque";
  EXPECT_EQ(flat->pixel(75, 5).alpha, 0) << "the clear background stays clear";

  // What the window writes is what it shows.
  std::error_code error;
  card.window.order_front();
  ASSERT_TRUE(card.window.display(error)) << error.message();
  std::string why;
  auto written = gfx::load_image(card.render.file("card.png"), &why);
  ASSERT_TRUE(written) << why;
  EXPECT_EQ(translucent_pixels(*written), 0);
}

}  // namespace
}  // namespace platform::ui
