/*
 * Loads PNG and JPEG pictures into cairo surfaces and edits them in place. load_image reads the
 * file under a size bound, decode_image picks the codec from the leading bytes, and every failure
 * message passes through codecs::set_error with the path in front. clamp_to and sub_image cut a
 * rectangle out of a picture, and mask_colour makes one opaque colour transparent.
 */
#include "platform/gfx/image.h"

#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/gfx/image_codecs.h"
#include "platform/unique_fd.h"

namespace platform::gfx {

namespace {

// Far above any picture of kMaxSide a side that skins ship; a larger file is not read at all.
constexpr std::size_t kMaxImageFileBytes = std::size_t{64} << 20;

std::optional<std::string> read_bounded(const std::filesystem::path& path, std::string* error) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    codecs::set_error(error, path.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  std::string bytes;
  char buffer[64 * 1024];
  // Reads in 64 KiB chunks, retrying reads that a signal interrupts.
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      codecs::set_error(error, path.string() + ": " + std::strerror(errno));
      return std::nullopt;
    }
    if (got == 0) break;
    // The bound is checked before appending, so the buffer never grows past it. A file of exactly
    // 64 MiB is still accepted.
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxImageFileBytes) {
      codecs::set_error(error, path.string() + ": picture file larger than " +
                                   std::to_string(kMaxImageFileBytes) + " bytes");
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

std::optional<Surface> decode_image(std::string_view bytes, std::string* error) {
  if (codecs::looks_like_png(bytes)) return codecs::decode_png(bytes, error);
  if (codecs::looks_like_jpeg(bytes)) return codecs::decode_jpeg(bytes, error);
  codecs::set_error(error, "neither a PNG nor a JPEG picture");
  return std::nullopt;
}

std::optional<Surface> load_image(const std::filesystem::path& path, std::string* error) {
  const std::optional<std::string> bytes = read_bounded(path, error);
  if (!bytes) return std::nullopt;
  // The codec's reason is gathered apart, so the path is put in front of it once; read errors
  // already carry the path.
  std::string reason;
  std::optional<Surface> picture = decode_image(*bytes, &reason);
  if (!picture) codecs::set_error(error, path.string() + ": " + reason);
  return picture;
}

IntRect clamp_to(const Surface& picture, IntRect rect) {
  // 64-bit so that x + width cannot overflow for any int inputs.
  const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
  const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.x} + rect.width, picture.width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.y} + rect.height, picture.height());
  // Example: rect {-10, 5, 30, 20} on a 16x16 picture gives left 0, top 5, right min(20, 16) = 16
  // and bottom min(25, 16) = 16, so the result is {0, 5, 16, 11}. No overlap, or a non-positive
  // size, gives an empty rect.
  if (rect.width <= 0 || rect.height <= 0 || right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

std::optional<Surface> sub_image(const Surface& picture, IntRect rect) {
  const IntRect part = clamp_to(picture, rect);
  if (part.empty()) return std::nullopt;
  std::optional<Surface> copy = Surface::create(part.width, part.height);
  if (!copy) return std::nullopt;
  cairo_t* cr = cairo_create(copy->cairo());
  // SOURCE copies the pixels, alpha included, instead of blending them. The -x, -y offset puts the
  // part's corner at the copy's origin.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, picture.cairo(), -part.x, -part.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Flushed so that direct reads of the copy's data see the painted pixels.
  cairo_surface_flush(copy->cairo());
  return copy;
}

void mask_colour(Surface& picture, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  cairo_surface_t* surface = picture.cairo();
  if (surface == nullptr) return;
  // Pending cairo drawing must reach the pixel data before it is read. After the loop, mark_dirty
  // tells cairo the data changed behind its back.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  // Opaque pixels are stored unscaled, so the key compares directly with the stored word.
  const std::uint32_t key = codecs::premultiplied_argb(red, green, blue, 255);
  for (int y = 0; y < picture.height(); ++y) {
    // Rows advance by the stride, which may exceed width * 4.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < picture.width(); ++x) {
      // Only fully opaque pixels of the key colour match; a translucent pixel of the same colour
      // is stored premultiplied and stays.
      if (row[x] == key) row[x] = 0;
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace platform::gfx
