/*
 * Runs a sheet over the parent window that takes a source file, a table name and scheme settings,
 * checks them, and builds the table on a worker thread. build() checks the form, makes the folder,
 * freezes the form and starts the worker, which tests the source for UTF-8 and calls BuildSQLPlug
 * with a SheetObserver. The worker posts its result through a MainThread to buildDone on the run
 * loop, which joins the worker and then either closes the sheet and hands the name to built_, or
 * restores the form, or shows the error. Cancel asks the observer to stop, and the sheet closes
 * once the stopped build's result arrives. place_views lays the sheet out again whenever the
 * source path or the status text needs more lines.
 */
#include "preferences/codetablepane/build_sheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/files.h"
#include "platform/ui/window_registry.h"
#include "preferences/codetable/code_source.h"
#include "preferences/codetable/scheme_line.h"
#include "preferences/codetable/table_build.h"
#include "preferences/codetablepane/pane_log.h"
#include "preferences/panekit/pane_bundle.h"
#include "preferences/panekit/redisplay.h"

namespace codetablepane {

using platform::ui::Rect;

namespace {

constexpr double kWidth = 440;
constexpr double kLineHeight = 20;
// Frames measure y upward from the sheet's bottom: the buttons sit at 16, the bar at 60 and the
// status field from 84 up.
constexpr double kStatusBottom = 84;
// Four lines, between the bar and the form.
constexpr double kStatusHeight = 66;
// The worker's result for a source that is not UTF-8 text.
constexpr int kNotUtf8 = -2;

// stat follows links, so a link to a regular file passes; a missing path or a folder fails.
bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

BuildSheet::BuildSheet(platform::RunLoop& loop, platform::ui::Window& parent, std::string folder,
                       platform::ui::UserDefaults* defaults, Built built)
    : loop_(loop),
      parent_(parent),
      folder_(std::move(folder)),
      defaults_(defaults),
      built_(std::move(built)),
      window_(parent.program(), kBuildSheetName, Rect{0, 0, kWidth, kSheetHeight}) {
  // The window joins the parent's registry only when the parent has one.
  if (parent.registry() != nullptr) parent.registry()->add(window_);
  build_views();
}

// Order matters: the worker is asked to stop and main_, through which it posts, is closed before
// the join, so the worker ends while folder_ and the observer it uses still exist.
BuildSheet::~BuildSheet() {
  if (observer_) observer_->request_stop();
  if (main_) main_->close();
  if (worker_.joinable()) worker_.join();
  openPanel_.reset();
  alert_.reset();
  if (window_.is_sheet()) window_.order_out();
}

void BuildSheet::build_views() {
  auto root = std::make_unique<platform::ui::View>(Rect{0, 0, kWidth, kSheetHeight});
  const double top = kSheetHeight - 40;
  const auto label = [&root](double y, const char* text) {
    root->add_subview(std::make_unique<platform::ui::TextField>(Rect{20, y, 110, 20}, text));
  };
  const auto field = [&root](Rect frame, const char* identifier) {
    auto text = std::make_unique<platform::ui::TextField>(frame);
    text->set_identifier(identifier);
    text->set_editable(true);
    return &root->add_subview(std::move(text));
  };
  const auto button = [&root](Rect frame, const char* identifier, const char* title,
                              std::function<void()> action) {
    auto made = std::make_unique<platform::ui::Button>(frame, title);
    made->set_identifier(identifier);
    made->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
    return &root->add_subview(std::move(made));
  };
  label(top, "Source:");
  // The chosen file's path, chosen through the panel: a label that wraps a long path.
  auto source = std::make_unique<platform::ui::TextField>(Rect{130, top, kWidth - 250, kLineHeight});
  source->set_identifier("srcFile");
  _srcFile = &root->add_subview(std::move(source));
  // The empty label's fitting height is the one-line baseline that place_views compares against.
  one_line_ = _srcFile->fitting_height();
  browse_ = button(Rect{kWidth - 110, top - 4, 90, 28}, "browserFile", "Choose...", [this] { browserFile(); });
  label(top - 30, "Name:");
  _name = field(Rect{130, top - 30, kWidth - 150, kLineHeight}, "name");
  form_.add_to(*root, 20, top - 64, kWidth - 40, "new");
  // Each view above the status keeps its base frame; place_views always moves views from these
  // bases, so repeated layouts do not add up.
  for (const auto& view : root->subviews()) upper_.push_back(Placed{view.get(), view->frame()});

  auto status = std::make_unique<platform::ui::TextField>(Rect{20, kStatusBottom, kWidth - 40, kStatusHeight});
  status->set_identifier("buildStatus");
  _buildStatus = &root->add_subview(std::move(status));
  auto bar = std::make_unique<platform::ui::ProgressIndicator>(Rect{20, 60, kWidth - 40, 16}, loop_);
  bar->set_identifier("buildProgress");
  _buildProgress = &root->add_subview(std::move(bar));
  cancel_ = button(Rect{kWidth - 220, 16, 96, 28}, "cancelBuild", "Cancel", [this] { cancelBuild(); });
  build_ = button(Rect{kWidth - 116, 16, 96, 28}, "build", "Build", [this] { build(); });
  window_.set_content_view(std::move(root));
}

void BuildSheet::show_status(const std::string& text) {
  _buildStatus->set_text(text);
  place_views();
}

void BuildSheet::place_views() {
  // Two texts may need more lines than they have: the source's path grows up from its first
  // line, with the views beside it, and the status grows up from the bar, with all above it.
  // The sheet grows by both.
  const double source_fit = _srcFile->fitting_height();
  // A path that wraps to a fitting height of 34 gives a height of 34 and 14 extra; one that fits
  // in one line stays at 20.
  const double source_height = source_fit > one_line_ ? std::ceil(source_fit) : kLineHeight;
  const double source_extra = source_height - kLineHeight;
  // The status never shrinks below its four lines.
  const double status_height = std::max(kStatusHeight, std::ceil(_buildStatus->fitting_height()));
  const double status_extra = status_height - kStatusHeight;
  const auto source = std::find_if(upper_.begin(), upper_.end(),
                                   [this](const Placed& each) { return each.view == _srcFile; });
  for (const Placed& each : upper_) {
    Rect frame = each.base;
    frame.y += status_extra;
    if (each.view == _srcFile) {
      frame.height = source_height;
    } else if (frame.y + frame.height > source->base.y + status_extra) {
      frame.y += source_extra;
    }
    each.view->set_frame(frame);
  }
  _buildStatus->set_frame(Rect{20, kStatusBottom, kWidth - 40, status_height});
  const Rect frame = window_.frame();
  // Only the height changes: the base height for the current state plus both growths.
  window_.set_frame(Rect{frame.x, frame.y, kWidth, sheet_height_ + source_extra + status_extra});
  panekit::redisplay_window_of(window_.content_view());
}

void BuildSheet::set_form_enabled(bool enabled) {
  _srcFile->set_enabled(enabled);
  _name->set_enabled(enabled);
  form_.set_enabled(enabled);
  browse_->set_enabled(enabled);
  build_->set_enabled(enabled);
  // Cancel goes off with the rest; build() turns it back on for the running build.
  cancel_->set_enabled(enabled);
}

bool BuildSheet::open() {
  // Refused while a build runs or while the sheet is showing; otherwise the form is reset to empty
  // fields and the default key length.
  if (is_building() || window_.is_sheet()) return false;
  _srcFile->set_text("");
  _name->set_text("");
  form_.show(nullptr);
  form_.max_key_field()->set_text(std::to_string(codetable::kDefaultMaxKeyLength));
  _buildProgress->set_hidden(true);
  _buildStatus->set_hidden(true);
  set_form_enabled(true);
  sheet_height_ = kSheetHeight;
  show_status("");
  return window_.begin_sheet(parent_, loop_, [](int) {});
}

void BuildSheet::alert(const std::string& key, platform::ui::View* focus) {
  run_alert(alert_, parent_, loop_, "CodeTableInfo", "INFO_TITLE", panekit::pane_string(key));
  // After the alert, focus returns to the faulty field when one is given.
  if (focus != nullptr) window_.make_first_responder(focus);
}

bool BuildSheet::check_form() {
  const std::string& name = _name->text();
  if (name.empty()) {
    alert("INPUT_SCHEME_NAME", _name);
    return false;
  }
  // The name becomes the table's file names: nothing may lead out of the code-table folder.
  if (!codetable::IsTableName(name)) {
    alert("INPUT_SCHEME_NAME_INVALID", _name);
    return false;
  }
  if (_srcFile->text().empty() || !is_regular_file(_srcFile->text())) {
    alert("INPUT_PCT_FILE", nullptr);
    return false;
  }
  const int max_key = form_.max_key_length();
  // An empty field fails whatever number max_key_length() gives; otherwise the value must lie in
  // 1..kMaxKeyLimit.
  if (form_.max_key_is_empty() || max_key < 1 || max_key > kMaxKeyLimit) {
    alert("INPUT_PCT_MAX_KEY", form_.max_key_field());
    return false;
  }
  const std::string& wildcard = form_.wildcard_text();
  // An empty wildcard is allowed.
  if (!wildcard.empty() && !codetable::IsWildcard(wildcard)) {
    alert("INPUT_PCT_WILDCARD", form_.wildcard_field());
    return false;
  }
  // Whether the source is UTF-8 is found by the worker: reading a large source here would hold
  // the program still.
  return true;
}

void BuildSheet::build() {
  if (is_building() || !window_.is_sheet() || !check_form()) return;
  std::error_code error;
  // The folder is made with mode 0700; on failure the form stays enabled and the status tells why.
  if (folder_.empty() || !platform::files::make_directories(folder_, 0700, error)) {
    pane_log("Create '" + folder_ + "' failed: " + error.message());
    _buildStatus->set_hidden(false);
    show_status(panekit::pane_string("PLUG_CREATE_SCHEME_FAILED"));
    return;
  }
  // The sheet grows to its building height to show the bar and the status.
  sheet_height_ = kBuildingSheetHeight;
  _buildStatus->set_hidden(false);
  show_status("");
  _buildProgress->set_hidden(false);
  _buildProgress->set_indeterminate(true);
  _buildProgress->start_animation();
  set_form_enabled(false);
  // Cancel stops the build: the compiler leaves nothing behind, and the sheet closes.
  cancel_->set_enabled(true);
  stopping_ = false;
  panekit::redisplay_window_of(window_.content_view());

  codetable::SchemeLine scheme;
  scheme = form_.read(scheme);
  // Copies are taken on this thread, so the worker never reads the views.
  const std::string name = _name->text();
  const std::string source = _srcFile->text();
  main_ = std::make_shared<panekit::MainThread>(loop_);
  // The observer gets the bar, the status and place_views, and reaches them through main_.
  observer_ = std::make_unique<SheetObserver>(main_, _buildProgress, _buildStatus, [this] { place_views(); });
  // The worker captures copies and a raw observer pointer; observer_ and main_ stay owned here
  // until the next build or destruction.
  worker_ = std::thread([this, source, name, scheme, main = main_, observer = observer_.get()] {
    std::string failure;
    const int result = codetable::IsUtf8File(source)
                           ? codetable::BuildSQLPlug(source, name, folder_, observer, &failure, scheme)
                           : kNotUtf8;
    // The result reaches buildDone on the run loop, not on the worker.
    main->post([this, result, failure, name] { buildDone(result, failure, name); });
  });
}

void BuildSheet::buildDone(int result, const std::string& error, const std::string& name) {
  // The worker has already posted its result, so the join returns once the thread ends.
  if (worker_.joinable()) worker_.join();
  if (result != 0) {
    // A bar that moves no more says the build has ended: no stripes, no animation.
    _buildProgress->stop_animation();
    _buildProgress->set_indeterminate(false);
    if (stopping_) {
      // A stopped build closes the sheet with code 1, as Cancel does.
      if (window_.is_sheet()) window_.end_sheet(1);
      return;
    }
    if (result == kNotUtf8) {
      // Refused like the form's other checks: the sheet is as it was before Build.
      _buildProgress->set_hidden(true);
      _buildStatus->set_hidden(true);
      set_form_enabled(true);
      sheet_height_ = kSheetHeight;
      place_views();
      alert("INPUT_PCT_FILE_ERROR", nullptr);
      return;
    }
    // Any other failure leaves the error in the status, with only Cancel enabled.
    cancel_->set_enabled(true);
    show_status(error);
    return;
  }
  // Success closes the sheet with code 0 before built_ gets the table's name.
  if (window_.is_sheet()) window_.end_sheet(0);
  if (built_) built_(name);
  // The sheet is gone with its status line: what the build left out is told on its own.
  if (observer_ && !observer_->left_out().empty()) {
    run_alert(alert_, parent_, loop_, "CodeTableInfo", "INFO_TITLE", observer_->left_out());
  }
}

void BuildSheet::cancelBuild() {
  if (is_building()) {
    // The sheet closes once the worker has stopped and taken its files away.
    if (stopping_ || !observer_) return;
    stopping_ = true;
    observer_->request_stop();
    cancel_->set_enabled(false);
    show_status(panekit::pane_string("PLUG_STATUS_STOPPING"));
    return;
  }
  // With no build running, Cancel just closes the sheet.
  if (window_.is_sheet()) window_.end_sheet(1);
}

void BuildSheet::browserFile() {
  // Ignored while building or while a panel is already running.
  if (is_building() || (openPanel_ && openPanel_->is_running())) return;
  openPanel_.reset();  // one panel of this name at a time: the program's port reaches it
  openPanel_ =
      panekit::file_panel(parent_, loop_, file_panel_spec("CodeTableSourcePanel", {"txt", "TXT"}), defaults_);
  if (!openPanel_) return;
  openPanel_->begin_sheet(window_, [this](int return_code) { browserFileDidEnd(return_code); });
}

void BuildSheet::browserFileDidEnd(int return_code) {
  // A cancelled panel or an empty selection changes nothing; only the first chosen file is used.
  if (return_code != platform::ui::kPanelOKReturn || !openPanel_ || openPanel_->urls().empty()) return;
  _srcFile->set_text(openPanel_->urls().front().string());
  remember_folder(*openPanel_, defaults_);
  // A long path may now wrap, so the views are placed again.
  place_views();
}

}  // namespace codetablepane
