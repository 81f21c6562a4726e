// kep-qlmanage -p|-t FILE.ssf -o OUT.png [-s SIZE]: loads the skin previewer through its
// factory and writes the picture it draws for a preview (-p) or a thumbnail (-t). A thumbnail is
// scaled to fit SIZE x SIZE pixels (default 128); a preview keeps the size the plug-in drew.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/gfx/canvas.h"
#include "quicklook/generator_host.h"
#include "platform/tool_usage.h"

namespace {

// Passed to `generate` for either kind, but only a thumbnail is fitted to it.
constexpr int kDefaultThumbnailSide = 128;

constexpr const char kUsage[] =
    "usage: kep-qlmanage -p|-t FILE.ssf -o OUT.png [-s SIZE]\n"
    "Loads the skin previewer plug-in (KepSkinPreviewer.qlgenerator under the root prefix's\n"
    "/Library/QuickLook) and writes the picture it draws of the skin package FILE.ssf to\n"
    "OUT.png: -p a preview at the size the plug-in draws, -t a thumbnail scaled to fit\n"
    "SIZE x SIZE pixels (default 128, at most 4096). Prints \"* OUT.png: W x H\".\n";

int usage() { return kep_tool::usage_error(kUsage); }

std::optional<int> side_argument(std::string_view text) {
  // At most four digits keeps `value` at 9999 or below, so it cannot overflow; "0", "-5", "12a"
  // and "10000" are all refused.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > platform::gfx::kMaxSide) return std::nullopt;
  return value;
}

// The picture scaled, proportions kept, so that its longer side is `side`.
std::optional<platform::gfx::Surface> fitted(const platform::gfx::Surface& picture, int side) {
  // Scaling by the longer side both shrinks and enlarges: 300 x 100 at 128 gives scale 0.4267,
  // width 128 and height 42.67 + 0.5 truncated to 43.
  const double scale = static_cast<double>(side) / std::max(picture.width(), picture.height());
  // The floor of 1 keeps a thin picture drawable: 4000 x 2 at 128 gives a height of 0.064 + 0.5,
  // truncated to 0, raised to 1.
  const int width = std::max(1, static_cast<int>(picture.width() * scale + 0.5));
  const int height = std::max(1, static_cast<int>(picture.height() * scale + 0.5));
  std::optional<platform::gfx::Surface> result = platform::gfx::Surface::create(width, height);
  if (!result) return std::nullopt;
  platform::gfx::Canvas canvas(*result);
  canvas.draw(picture, {0, 0, static_cast<double>(width), static_cast<double>(height)});
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsage);
  std::optional<quicklook::RequestKind> kind;
  std::string file;
  std::string output;
  int side = kDefaultThumbnailSide;
  // Options come in any order; a second -p or -t is refused, a repeated -o or -s keeps the last
  // value, and a second bare argument or an unknown dash option ends in usage.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-p" || argument == "-t") {
      if (kind) return usage();
      kind = argument == "-p" ? quicklook::RequestKind::Preview : quicklook::RequestKind::Thumbnail;
    } else if (argument == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (argument == "-s" && i + 1 < argc) {
      const std::optional<int> parsed = side_argument(argv[++i]);
      if (!parsed) {
        std::fprintf(stderr, "kep-qlmanage: the size must be a whole number from 1 to %d\n", platform::gfx::kMaxSide);
        return 2;
      }
      side = *parsed;
    } else if (!argument.empty() && argument[0] != '-' && file.empty()) {
      file = argv[i];
    } else {
      return usage();
    }
  }
  if (!kind || file.empty() || output.empty()) return usage();

  std::error_code error;
  // An absolute path gives the plug-in a complete file URL; a directory or anything else that is
  // not a regular file is refused.
  const std::filesystem::path package = std::filesystem::absolute(file, error);
  if (error || !std::filesystem::is_regular_file(package, error)) {
    std::fprintf(stderr, "kep-qlmanage: %s: no such file\n", file.c_str());
    return 1;
  }
  std::string why;
  const std::optional<quicklook::GeneratorLibrary> library =
      quicklook::GeneratorLibrary::open(quicklook::skin_previewer_bundle(), why);
  if (!library) {
    std::fprintf(stderr, "kep-qlmanage: %s\n", why.c_str());
    return 1;
  }
  quicklook::GeneratedPicture generated = quicklook::generate(*library, *kind, package, side);
  if (generated.status != 0 || !generated.picture) {
    // The plug-in's own message comes first, then the status number; status 0 with no picture
    // means no context was flushed.
    const std::string reason = !generated.failure.empty() ? generated.failure
                               : generated.status != 0    ? "the previewer failed with status " +
                                                             std::to_string(generated.status)
                                                          : "the previewer drew nothing";
    std::fprintf(stderr, "kep-qlmanage: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
  }
  std::optional<platform::gfx::Surface> picture = std::move(generated.picture);
  if (*kind == quicklook::RequestKind::Thumbnail) {
    // The scaled copy replaces the drawn picture, so the printed size is the fitted one.
    picture = fitted(*picture, side);
    if (!picture) {
      std::fprintf(stderr, "kep-qlmanage: cannot scale the thumbnail to %d pixels\n", side);
      return 1;
    }
  }
  if (!picture->write_png(output, error)) {
    std::fprintf(stderr, "kep-qlmanage: cannot write %s: %s\n", output.c_str(), error.message().c_str());
    return 1;
  }
  std::printf("* %s: %d x %d\n", output.c_str(), picture->width(), picture->height());
  return 0;
}
