// A pane whose view is a PaneView: what every pane's controller does with its view.
#pragma once

#include "preferences/panekit/fixed_pane.h"
#include "preferences/panekit/pane_view.h"

namespace panekit {

// Builds the view when the host first asks for it, lets it go with the pane, and forgets it
// when it goes with the window that held it.
template <class Pane>
class ViewPane : public FixedPane {
 public:
  using FixedPane::FixedPane;
  // The pane's own destructor stops its work; the view goes after the pane's members.
  ~ViewPane() override {
    if (_view != nullptr) _view->release();
  }

  platform::ui::View* paneView() final {
    if (_view == nullptr) build_view();
    return _view;
  }

  // The view went with the window that held it: its work is stopped and waited for, and its
  // controls and the settings it showed are forgotten.
  void viewDidGo() {
    stop_work();
    forget_controls();
    _view = nullptr;
    loaded_ = false;
  }

 protected:
  // Makes the view into `_view`.
  virtual void build_view() = 0;
  // Ends what works on the view (its dialogs and sheets, their workers), waiting for it.
  virtual void stop_work() {}
  virtual void forget_controls() = 0;

  PaneView<Pane>* _view = nullptr;
};

}  // namespace panekit
