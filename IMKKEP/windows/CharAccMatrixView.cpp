/*
 * Lays out the accessory panel's character grid. setTitles measures every title to pick one shared
 * cell width and works out how many cells fit across the view. setRowColumnCount then rebuilds the
 * buttons, and setTitle names them in the same row-major order. Each button's tag is its index,
 * and its action hands its title to the send callback; describe_into reports the grid's shape for
 * the written state.
 */
#include "IMKKEP/windows/CharAccMatrixView.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace imkkep {
namespace {

// The gap between neighbouring buttons.
constexpr double kGap = CharAccMatrixView::kCell - CharAccMatrixView::kButton;

// The cell that shows each title whole on a button: the standard one, or wider.
double cell_width_fitting(const std::vector<std::string>& titles) {
  // Starts at the standard button width, so short titles keep 32-point buttons; ceil stops a
  // fractional fitting width from clipping. Titles fitting 20 and 47.3 points give 48 + kGap = 49.
  double widest = CharAccMatrixView::kButton;
  platform::ui::Button probe(platform::ui::Rect{0, 0, CharAccMatrixView::kButton,
                                                CharAccMatrixView::kButton});
  for (const std::string& title : titles) {
    probe.set_title(title);
    widest = std::max(widest, std::ceil(probe.fitting_width()));
  }
  return widest + kGap;
}

}  // namespace

CharAccMatrixView::CharAccMatrixView(platform::ui::Rect frame, SendText send)
    : View(frame), _send(std::move(send)) {}

void CharAccMatrixView::setTitles(const std::vector<std::string>& titles) {
  const int count = static_cast<int>(titles.size());
  _cellWidth = cell_width_fitting(titles);
  // Adding one gap lets the last cell go without its trailing gap: a 330-point view with 33-point
  // cells gives (330 + 1) / 33 = 10 across. The clamp keeps at least one column on a too-narrow
  // view and at most kColumns.
  const int across =
      std::clamp(static_cast<int>((frame().width + kGap) / _cellWidth), 1, kColumns);
  const int columns = std::min(count, across);
  // For 25 titles and 10 across this gives 3 rows of 10 columns; for 3 titles, 1 row of 3 columns.
  const int rows = count <= across ? 1 : count / across + 1;
  setRowColumnCount(rows, columns, count);
  // k / across and k % across follow setRowColumnCount's fill order, because columns equals across
  // whenever there is more than one row.
  for (int k = 0; k < count; ++k) setTitle(titles[k], k / across, k % across);
}

void CharAccMatrixView::setRowColumnCount(int rows, int columns, int count) {
  // Negative arguments count as zero, so the loops below and the height never go negative.
  _row = std::max(rows, 0);
  _col = std::max(columns, 0);
  _count = std::max(count, 0);
  platform::ui::Rect frame = this->frame();
  frame.height = std::max(_row * kCell, kMinimumHeight);
  set_frame(frame);

  // _buttons holds only pointers into the subviews, so it is cleared together with them.
  remove_all_subviews();
  _buttons.clear();
  // A short grid hangs from the top of the smallest height.
  const int top = _row * kCell < kMinimumHeight ? kMinimumHeight - kCell : _row * kCell - kCell;
  const double button_width = _cellWidth - kGap;
  for (int r = 0; r < _row && static_cast<int>(_buttons.size()) < _count; ++r) {
    for (int c = 0; c < _col && static_cast<int>(_buttons.size()) < _count; ++c) {
      auto button = std::make_unique<platform::ui::Button>(platform::ui::Rect{
          c * _cellWidth, static_cast<double>(top - r * kCell), button_width, kButton});
      button->set_bezel_style(platform::ui::kSmallSquareBezelStyle);
      // The tag is the button's index in _buttons, which is the row * _col + column that setTitle
      // looks up.
      button->set_tag(static_cast<int>(_buttons.size()));
      button->set_action([this](platform::ui::Button& sender) { sendAccText(sender); });
      _buttons.push_back(&add_subview(std::move(button)));
    }
  }
  set_needs_display();
}

void CharAccMatrixView::setTitle(std::string title, int row, int column) {
  // Out-of-grid cells and cells past _count are dropped silently rather than growing the grid.
  if (row < 0 || column < 0 || row >= _row || column >= _col) return;
  const int index = row * _col + column;
  if (index >= _count || index >= static_cast<int>(_buttons.size())) return;
  _buttons[index]->set_title(std::move(title));
}

void CharAccMatrixView::sendAccText(platform::ui::Button& sender) {
  // A button with an empty title, or a view with no callback, sends nothing.
  if (!sender.title().empty() && _send) _send(sender.title());
}

void CharAccMatrixView::describe_into(platform::plist::Dictionary& shows) const {
  shows.set("rows", _row);
  shows.set("columns", _col);
  shows.set("count", _count);
}

}  // namespace imkkep
