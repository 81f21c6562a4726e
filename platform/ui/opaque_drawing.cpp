#include "platform/ui/opaque_drawing.h"

#include <cairo.h>

#include <atomic>
#include <cstdint>

namespace platform::ui {
namespace {

// Set once by the display host as it attaches; read by every window's drawing.
std::atomic<bool> opaque{false};

}  // namespace

void set_opaque_drawing(bool on) { opaque.store(on, std::memory_order_relaxed); }
bool opaque_drawing() { return opaque.load(std::memory_order_relaxed); }

void drop_translucency(gfx::Surface& picture) {
  cairo_surface_t* surface = picture.cairo();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (data == nullptr) return;
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.width(); ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t alpha = pixel >> 24;
      if (alpha == 255) continue;
      if (alpha < 128) {
        row[x] = 0;
        continue;
      }
      // Premultiplied: each component back to its own strength, at full opacity.
      const auto full = [alpha](std::uint32_t component) {
        return (component * 255 + alpha / 2) / alpha;
      };
      row[x] = 0xff000000u | full((pixel >> 16) & 0xff) << 16 | full((pixel >> 8) & 0xff) << 8 |
               full(pixel & 0xff);
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace platform::ui
