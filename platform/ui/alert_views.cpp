// An alert's views: its texts wrapped at its width, the alert as tall as they need up to the
// screen, and its buttons as wide as their titles.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/screens.h"
#include "platform/ui/view.h"

namespace platform::ui {
namespace {

constexpr double kMargin = 20;
// Between the message and the informative text.
constexpr double kTextGap = 8;
constexpr double kButtonHeight = 24;
constexpr double kButtonGap = 8;
constexpr double kMinButtonWidth = 80;
// Points a button keeps beside its title beyond the least that shows it.
constexpr double kButtonPadding = 16;

// One of the alert's texts: a wrapping label while it shows whole, else a text view that
// scrolls what its height leaves out.
std::unique_ptr<View> text_view(const std::string& text, const gfx::Font& font, const Rect& frame,
                                bool whole) {
  if (whole) {
    auto label = std::make_unique<TextField>(frame, text);
    label->set_font(font);
    return label;
  }
  auto scrolling = std::make_unique<TextView>(frame);
  scrolling->set_text(text);
  scrolling->set_editable(false);
  scrolling->set_font(font);
  return scrolling;
}

// The height a label of `text` needs at `width`.
double needed_height(const std::string& text, const gfx::Font& font, double width) {
  TextField label(Rect{0, 0, width, 1}, text);
  label.set_font(font);
  return std::ceil(label.fitting_height());
}

// How the room the texts may take is shared when they need more: the message keeps what it
// needs unless that leaves the informative text less than half, and each scrolls what its
// share leaves out.
std::pair<double, double> shared_heights(double message, double informative, double room) {
  if (message + informative <= room) return {message, informative};
  if (informative <= 0) return {room, 0};
  const double message_share =
      std::floor(std::min(message, std::max(room / 2, room - informative)));
  return {message_share, room - message_share};
}

}  // namespace

void Alert::build_views() {
  std::vector<double> button_widths;
  double buttons_width = 0;
  for (const AlertButton& each : buttons_) {
    const Button sized(Rect{}, each.title);
    const double width =
        std::max(kMinButtonWidth, std::ceil(sized.fitting_width()) + kButtonPadding);
    buttons_width += (button_widths.empty() ? 0 : kButtonGap) + width;
    button_widths.push_back(width);
  }
  const double width = std::max(kWidth, buttons_width + 2 * kMargin);
  const double text_width = width - 2 * kMargin;

  const gfx::Font message_font = system_font();
  const gfx::Font informative_font = system_font(kSmallSystemFontSize);
  const bool has_informative = !informative_.empty();
  const double message_needed = needed_height(message_, message_font, text_width);
  const double informative_needed =
      has_informative ? needed_height(informative_, informative_font, text_width) : 0;
  // Margins above the texts, between them and the buttons and below the buttons.
  const double fixed = 3 * kMargin + kButtonHeight + (has_informative ? kTextGap : 0);
  const double room = std::max(0.0, main_screen().visible_frame.height - fixed);
  const auto [message_height, informative_height] =
      shared_heights(message_needed, informative_needed, room);
  const double height = fixed + message_height + informative_height;

  Rect placed = frame();
  placed.width = width;
  placed.height = height;
  set_frame(placed);

  auto root = std::make_unique<View>();
  double top = height - kMargin - message_height;
  View& message = root->add_subview(
      text_view(message_, message_font, Rect{kMargin, top, text_width, message_height},
                message_height >= message_needed));
  message.set_identifier("message");
  if (has_informative) {
    top -= kTextGap + informative_height;
    View& informative = root->add_subview(text_view(
        informative_, informative_font, Rect{kMargin, top, text_width, informative_height},
        informative_height >= informative_needed));
    informative.set_identifier("informative");
  }
  // The first button sits at the right, the later ones to its left.
  double right = width - kMargin;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const AlertButton& each = buttons_[i];
    auto& button = root->add_subview(std::make_unique<Button>(
        Rect{right - button_widths[i], kMargin, button_widths[i], kButtonHeight}, each.title));
    button.set_identifier(each.key);
    button.set_tag(return_code(each.key));
    const std::string key = each.key;
    button.set_action([this, key](Button&) {
      if (running_) end(key, "by a click");
    });
    right -= button_widths[i] + kButtonGap;
  }
  set_content_view(std::move(root));
}

}  // namespace platform::ui
