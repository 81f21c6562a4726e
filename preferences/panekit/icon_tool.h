// The main of a build-time tool that draws a pane's toolbar icon: a square picture, drawn by
// the caller, written to the PNG file named by the only argument.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <system_error>

#include "platform/gfx/canvas.h"
#include "platform/gfx/surface.h"
#include "platform/tool_usage.h"

namespace panekit {

inline constexpr int kIconSide = 32;

// 0 when written; 2 for a wrong call, 1 when the picture cannot be made or written.
inline int write_icon(int argc, char** argv,
                      const std::function<void(platform::gfx::Canvas&)>& draw) {
  const std::string usage = std::string("usage: ") + argv[0] +
                            " OUT.png\nDraws the pane's toolbar icon into OUT.png.\n";
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(usage);
  if (argc != 2) return kep_tool::usage_error(usage);
  // An option it does not know is a mistake, not the name of the picture to write.
  if (argv[1][0] == '-') return kep_tool::unknown_argument(argv[0], argv[1], usage);
  auto picture = platform::gfx::Surface::create(kIconSide, kIconSide);
  if (!picture) return 1;
  {
    platform::gfx::Canvas canvas(*picture);
    draw(canvas);
  }
  std::error_code error;
  if (!picture->write_png(argv[1], error)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace panekit
