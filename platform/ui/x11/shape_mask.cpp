/*
 * Turns a picture's alpha into a one-bit-per-pixel X shape bitmap, with a bit set wherever alpha
 * is non-zero. It returns nothing when the picture has no clear pixel or no readable data.
 */
#include "platform/ui/x11/shape_mask.h"

#include <cairo.h>

namespace platform::ui::x11 {

std::vector<std::uint8_t> shape_mask(const gfx::Surface& picture) {
  const int width = picture.width();
  const int height = picture.height();
  // Flushing first makes pending drawing reach the bytes read below.
  cairo_surface_flush(picture.cairo());
  const unsigned char* data = cairo_image_surface_get_data(picture.cairo());
  const int stride = cairo_image_surface_get_stride(picture.cairo());
  if (data == nullptr || width <= 0 || height <= 0) return {};
  // Rows round up to whole bytes: a picture 10 pixels wide takes 2 bytes a row.
  const int row_bytes = (width + 7) / 8;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(row_bytes) * height, 0);
  bool any_clear = false;
  for (int y = 0; y < height; ++y) {
    // Cairo's pixels are native 32-bit words with the alpha in the top byte.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    std::uint8_t* bits = mask.data() + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < width; ++x) {
      // Any non-zero alpha, however faint, keeps the pixel in the shape.
      if ((row[x] >> 24) != 0) {
        bits[x / 8] |= static_cast<std::uint8_t>(1u << (x % 8));
      } else {
        any_clear = true;
      }
    }
  }
  if (!any_clear) mask.clear();
  return mask;
}

}  // namespace platform::ui::x11
