/*
 * A non-activating titled panel that brightens when the pointer enters and dims when it leaves,
 * each change a 0.2-second alpha animation on the loop. On entering, the entered handler runs
 * before the fade-in starts.
 */
#include "IMKKEP/windows/KEPAccPanel.h"

#include <chrono>

namespace imkkep {
namespace {
// Both the fade-in and the fade-out take this long.
constexpr std::chrono::duration<double> kFadeDuration{0.2};
}

KEPAccPanel::KEPAccPanel(platform::RunLoop& loop, platform::ui::Rect frame)
    : Panel("IMKKEP", "accessory", frame,
            platform::ui::kTitledWindowMask | platform::ui::kClosableWindowMask |
                platform::ui::kNonactivatingPanelMask),
      animator_(loop, *this) {}

void KEPAccPanel::animateFadeIn() { animator_.animate_to(kBrightAlpha, kFadeDuration); }

void KEPAccPanel::animateFadeOut() { animator_.animate_to(kDimAlpha, kFadeDuration); }

void KEPAccPanel::mouse_entered(int tag) {
  if (entered_) entered_();
  animateFadeIn();
  Panel::mouse_entered(tag);
}

void KEPAccPanel::mouse_exited(int tag) {
  animateFadeOut();
  Panel::mouse_exited(tag);
}

}  // namespace imkkep
