// The desktop's file chooser, asked through the XDG desktop portal
// (org.freedesktop.portal.FileChooser.OpenFile on the session bus named by
// DBUS_SESSION_BUS_ADDRESS): the question goes out and the answer is awaited on a thread of
// this object's own, so the program's loop never waits on the bus; the answer is handed over on
// the loop. Nothing is asked where no bus is named or nobody owns the portal's name (no bus is
// started, nothing is activated). Internal to platform/ui.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runloop.h"
#include "platform/scoped_tasks.h"

namespace platform::ui {

struct FileChooserQuestion {
  std::string title;
  std::string accept_label;
  bool multiple = false;
  // Folders rather than files (the portal offers one or the other).
  bool folders = false;
  // Extensions without their dot; empty: any. One filter matching them all, regardless of
  // ASCII case.
  std::vector<std::string> types;
  std::filesystem::path current_folder;
};

struct FileChooserAnswer {
  enum class Outcome {
    Chosen,     // `paths` holds what the user chose
    Cancelled,  // the user closed the chooser
    Unavailable // no portal, or it failed: `why`
  };
  Outcome outcome = Outcome::Unavailable;
  std::vector<std::string> paths;
  std::string why;
};

// The filters option of OpenFile for `types`, as the portal's GVariant text
// ("[('dict, scel', [(0, '*.[dD][iI][cC][tT]'), ...])]"); "" for none. For the tests.
std::string portal_filters_text(const std::vector<std::string>& types);

class PortalFileChooser {
 public:
  using AnswerHandler = std::function<void(FileChooserAnswer answer)>;

  // Asks at once; `on_answer` runs once on `loop` (which must outlive this object), unless this
  // object is destroyed first: the request is then closed and its answer dropped.
  PortalFileChooser(RunLoop& loop, FileChooserQuestion question, AnswerHandler on_answer);
  ~PortalFileChooser();
  PortalFileChooser(const PortalFileChooser&) = delete;
  PortalFileChooser& operator=(const PortalFileChooser&) = delete;

 private:
  struct Exchange;
  std::shared_ptr<Exchange> exchange_;
  ScopedTasks answers_;
  std::thread thread_;
};

}  // namespace platform::ui
