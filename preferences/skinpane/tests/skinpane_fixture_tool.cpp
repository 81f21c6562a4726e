// What the end-to-end script needs that the shell has not: skin packages, and a look at the
// candidate window's picture.
//
//   kep-skinpane-fixture package OUT.ssf NAME [--plain RRGGBB] [--full-size]
//       writes a skin package (see skin_package_writer.h)
//   kep-skinpane-fixture share PNG RRGGBB [MIN_ALPHA]
//       prints the share of the picture's pixels that are the colour RRGGBB (within 3 in each
//       component) with an alpha of at least MIN_ALPHA (255, opaque, when not given); exits 0
//       when it is at least 0.3 (the picture fills the box), else 1
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/gfx/image.h"
#include "preferences/skinpane/tests/skin_package_writer.h"
#include "platform/tool_usage.h"

namespace {

constexpr int kTolerance = 3;
constexpr double kMinShare = 0.3;

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s package OUT.ssf NAME [--plain RRGGBB] [--full-size]\n"
               "       %s share PNG RRGGBB [MIN_ALPHA]\n",
               program, program);
  return 2;
}

std::optional<platform::gfx::Pixel> parse_colour(const std::string& hex) {
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  const unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
  return platform::gfx::Pixel{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                              static_cast<std::uint8_t>(rgb), 255};
}

int write_package(int argc, char** argv) {
  skinpane::fixture::SkinPackage skin;
  skin.name = argv[3];
  for (int i = 4; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--full-size") {
      skin.full_size = true;
    } else if (option == "--plain" && i + 1 < argc && parse_colour(argv[i + 1])) {
      skin.plain = parse_colour(argv[++i]);
    } else {
      return usage(argv[0]);
    }
  }
  try {
    skinpane::fixture::write_skin_package(argv[2], skin);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
    return 1;
  }
  return 0;
}

int colour_share(int argc, char** argv) {
  const std::optional<platform::gfx::Pixel> colour = parse_colour(argv[3]);
  if (!colour) return usage(argv[0]);
  int min_alpha = 255;
  if (argc == 5) {
    char* end = nullptr;
    const long given = std::strtol(argv[4], &end, 10);
    if (end == argv[4] || *end != '\0' || given < 0 || given > 255) return usage(argv[0]);
    min_alpha = static_cast<int>(given);
  }
  std::string why;
  const std::optional<platform::gfx::Surface> picture = platform::gfx::load_image(argv[2], &why);
  if (!picture) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2], why.c_str());
    return 1;
  }
  const auto near = [](int a, int b) { return std::abs(a - b) <= kTolerance; };
  long matching = 0;
  for (int y = 0; y < picture->height(); ++y) {
    for (int x = 0; x < picture->width(); ++x) {
      const platform::gfx::Pixel pixel = picture->pixel(x, y);
      if (pixel.alpha >= min_alpha && near(pixel.red, colour->red) && near(pixel.green, colour->green) &&
          near(pixel.blue, colour->blue)) {
        ++matching;
      }
    }
  }
  const double share = static_cast<double>(matching) / (static_cast<double>(picture->width()) * picture->height());
  std::printf("%.3f\n", share);
  return share >= kMinShare ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) {
    std::printf("usage: %s package OUT.ssf NAME [--plain RRGGBB] [--full-size]\n"
                "       %s share PNG RRGGBB\n"
                "package writes a skin package for the skin pane's tests; share prints the share of\n"
                "a picture's pixels near a colour.\n",
                argv[0], argv[0]);
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == "package") return write_package(argc, argv);
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "share") return colour_share(argc, argv);
  return usage(argv[0]);
}
