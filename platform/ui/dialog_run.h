// What the dialogs (alerts, open panels) share while they run: shown as a window of their own
// or as a sheet (Window::begin_sheet), answers of their kind from the program's registry (one
// queued already is taken as the run starts), the end told on the run loop, and a line in the
// dialog log saying how each run ended. Internal to platform/ui.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/runloop.h"
#include "platform/scoped_tasks.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {

class DialogRun {
 public:
  using EndHandler = std::function<void(int return_code)>;
  // Checks an answer (`how`: "by an answer", "by a queued answer") and ends the dialog when it
  // takes it: "" then, else why it is refused.
  using Answerer = std::function<std::string(const DialogAnswers::Values& values,
                                             std::string_view how)>;

  // `dialog`, `registry` and `loop` must outlive the run; answers of `kind` reach it.
  DialogRun(Window& dialog, WindowRegistry& registry, RunLoop& loop, std::string_view kind);
  ~DialogRun();
  DialogRun(const DialogRun&) = delete;
  DialogRun& operator=(const DialogRun&) = delete;

  // Shows the dialog as a sheet on `parent` (the caller checked can_begin_sheet) or centred
  // on its own, key and displayed. Then a queued answer is offered to `answer` (a refused one
  // is logged under `described`, the dialog's name in the log); when none was taken and the
  // run is not modal, answers of the kind go to `answer` until finish.
  void start(Window* parent, EndHandler on_end, bool modal, const std::string& described,
             Answerer answer);
  // Takes no more answers, logs "<described> answered <answer> <how>" ("answered by default:
  // <answer>" for "by default"), hides the dialog and displays it, and tells of the end with
  // `return_code`: through the sheet path, or to the end handler on the loop (unless the
  // dialog is destroyed before).
  void finish(int return_code, const std::string& described, std::string_view answer,
              std::string_view how);

  // Whether a modal run waits for its user: only where a display shows the dialog. Without one
  // it takes the answer queued for it, or its default, at once.
  static bool modal_runs_wait();
  // For a modal run started to wait (not modal to start()): runs the loop until finish(). A stop
  // of the loop asked by someone else meanwhile (the power-off) ends the wait and is passed on
  // to the loop's outer run; the caller then ends the dialog by default. Nothing without a
  // display.
  void wait_for_user();

  // The dialog a modal run waits for now (the innermost); nullptr when none. The display takes
  // no clicks or keys for the program's other windows meanwhile.
  static Window* waiting_dialog();
  // The display went away: a modal run waiting for its user there stops waiting, and its
  // caller ends the dialog by default, as without a display.
  static void display_lost();

 private:
  void stop_waiting();

  Window& dialog_;
  WindowRegistry& registry_;
  RunLoop& loop_;
  std::string kind_;
  EndHandler end_handler_;
  ScopedTasks ends_{loop_};
  DialogAnswers::WaiterId waiter_ = 0;
  bool finished_ = false;
  bool waiting_ = false;
  // The run waiting when this one began to, restored as it ends.
  DialogRun* outer_wait_ = nullptr;
};

}  // namespace platform::ui
