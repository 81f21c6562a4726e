// The scheme panel's table: a click that would select a row asks first, so the pane can show
// the scheme, and a name whose editing was refused keeps the table until it is put right.
#pragma once

#include <functional>

#include "platform/ui/table_view.h"

namespace palettepane {

class SchemeTable : public platform::ui::TableView {
 public:
  // Asked with the row a click selects; false keeps the selection where it is.
  using SelectionGuard = std::function<bool(int row)>;

  using TableView::TableView;

  void set_selection_guard(SelectionGuard guard) { guard_ = std::move(guard); }

  bool mouse_down(const platform::ui::MouseEvent& event) override;
  // A refused name keeps the keyboard.
  bool resign_first_responder() override;

 private:
  SelectionGuard guard_;
};

}  // namespace palettepane
