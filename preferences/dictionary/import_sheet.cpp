/*
 * A sheet that shows a cell dictionary's name, remark and word count, then imports it on a worker
 * thread. open loads the file into a ScelReader, fills the header and begins the sheet on the
 * parent window; importDaruz starts the worker, whose result comes back on the run loop through a
 * MainThread poster to importDaruzDone, which reports to the owner and ends the sheet or shows a
 * failure alert. Cancel during an import only stops the reporter and leaves ending the sheet to
 * importDaruzDone. The reader serves both the header and the worker, so it is freed only when both
 * the sheet and the import are over.
 */
#include "preferences/dictionary/import_sheet.h"

#include <cmath>
#include <string>
#include <system_error>

#include "celldict/update/uid_scan.h"
#include "celldict/update/update_log.h"
#include "platform/files.h"
#include "platform/ui/window_registry.h"
#include "preferences/dictionary/dict_scan.h"
#include "preferences/dictionary/pane_bundle.h"

namespace dictpane {

namespace fs = std::filesystem;
using celldict::update::ImportOptions;
using celldict::update::ImportResult;
using platform::ui::Rect;

namespace {

// The sheet's width; its height comes from place_header.
constexpr double kWidth = 440;
constexpr double kLabelWidth = 90;
constexpr double kFieldLeft = 115;
constexpr double kLineHeight = 20;
constexpr double kRowGap = 6;
// The status line's top; the header's rows stack above it.
constexpr double kStatusTop = 106;
// Space between the status line's top and the bottom of the words row.
constexpr double kStatusGap = 22;
constexpr double kTopMargin = 20;

}  // namespace

// The window starts one line tall until place_header sizes it; it joins the parent's registry only
// when the parent has one.
ImportSheet::ImportSheet(platform::RunLoop& loop, platform::ui::Window& parent,
                         fs::path dictionaries, Finished finished)
    : loop_(loop),
      parent_(parent),
      dictionaries_(std::move(dictionaries)),
      finished_(std::move(finished)),
      window_(parent.program(), kImportSheetName, Rect{0, 0, kWidth, kLineHeight}) {
  if (parent.registry() != nullptr) parent.registry()->add(window_);
  build_views();
}

// The worker is stopped and joined before the window and the reader go.
ImportSheet::~ImportSheet() {
  abandon();
  if (window_.is_sheet()) window_.order_out();
}

void ImportSheet::build_views() {
  auto root = std::make_unique<platform::ui::View>(window_.content_rect());
  const auto label = [&root](const char* text) {
    return &root->add_subview(
        std::make_unique<platform::ui::TextField>(Rect{20, 0, kLabelWidth, kLineHeight}, text));
  };
  const auto field = [&root](const char* identifier) {
    auto text = std::make_unique<platform::ui::TextField>(
        Rect{kFieldLeft, 0, kWidth - kFieldLeft - 20, kLineHeight});
    text->set_identifier(identifier);
    return &root->add_subview(std::move(text));
  };
  // header_ lists its rows top to bottom: name, remark, words.
  header_ = {HeaderRow{label("Name:"), field("dictName")},
             HeaderRow{label("Remark:"), field("dictDesc")},
             HeaderRow{label("Words:"), field("dictCount")}};
  _dictName = header_[0].field;
  _dictDesc = header_[1].field;
  _dictCount = header_[2].field;
  // The height of one line of text, so place_header can tell a wrapped field from a single line.
  one_line_ = _dictName->fitting_height();
  auto status = std::make_unique<platform::ui::TextField>(
      Rect{20, kStatusTop - kLineHeight, kWidth - 40, kLineHeight});
  status->set_identifier("importStatus");
  _importStatus = &root->add_subview(std::move(status));

  auto bar = std::make_unique<platform::ui::ProgressIndicator>(Rect{20, 62, kWidth - 40, 16}, loop_);
  bar->set_identifier("importProgress");
  _importProgress = &root->add_subview(std::move(bar));

  auto cancel = std::make_unique<platform::ui::Button>(Rect{kWidth - 220, 16, 96, 28}, "Cancel");
  cancel->set_identifier("cancelDaruz");
  cancel->set_action([this](platform::ui::Button&) { cancelDaruz(); });
  root->add_subview(std::move(cancel));
  auto import = std::make_unique<platform::ui::Button>(Rect{kWidth - 116, 16, 96, 28}, "Import");
  import->set_identifier("importDaruz");
  import->set_action([this](platform::ui::Button&) { importDaruz(); });
  _importButton = &root->add_subview(std::move(import));
  window_.set_content_view(std::move(root));
  place_header();
}

void ImportSheet::place_header() {
  // Bottom up: each row as tall as its text wrapped at the field's width, its label beside
  // the first line; the sheet ends a margin above the name.
  double bottom = kStatusTop + kStatusGap;
  // With three one-line rows, words sits at 128 to 148, remark at 154 to 174 and name at 180 to
  // 200, and the window becomes 206 - 6 + 20 = 220 tall.
  for (auto row = header_.rbegin(); row != header_.rend(); ++row) {
    Rect frame = row->field->frame();
    // A text longer than a line gets the lines it wraps into.
    const double fit = row->field->fitting_height();
    frame.height = fit > one_line_ ? std::ceil(fit) : kLineHeight;
    frame.y = bottom;
    row->field->set_frame(frame);
    const double top = frame.y + frame.height;
    Rect label = row->label->frame();
    // The label's bottom sits one line below the field's top, so it lines up with the field's
    // first line.
    label.y = top - kLineHeight;
    row->label->set_frame(label);
    bottom = top + kRowGap;
  }
  // The extra kRowGap added after the name row is taken back before the top margin.
  window_.set_frame(Rect{window_.frame().x, window_.frame().y, kWidth,
                         bottom - kRowGap + kTopMargin});
}

bool ImportSheet::make_alert(const char* name, const std::string& title, const std::string& text) {
  // Without a registry no alert is made and callers skip showing one.
  if (parent_.registry() == nullptr) return false;
  alert_.reset();  // one alert of this name at a time
  alert_ = std::make_unique<platform::ui::Alert>(*parent_.registry(), loop_, parent_.program(), name);
  alert_->set_message_text(title);
  alert_->set_informative_text(text);
  alert_->add_button("BUTTON_OK", pane_string("BUTTON_OK"));
  return true;
}

void ImportSheet::show_error(const std::string& message) {
  if (make_alert("DictionaryError", pane_string("ERROR_TITLE"), message)) alert_->run_modal();
}

void ImportSheet::redisplay() { redisplay_window_of(window_.content_view()); }

bool ImportSheet::open(const fs::path& file) {
  // Refused while an import runs or while the sheet is up.
  if (is_importing() || window_.is_sheet()) return false;
  std::error_code error;
  // The Dictionary folder is made first, owner-only; a failure shows an alert and leaves the sheet
  // closed.
  if (dictionaries_.empty() || !platform::files::make_directories(dictionaries_, 0700, error)) {
    celldict::update::updlog("Create '%s' failed: %s", dictionaries_.c_str(),
                             error.message().c_str());
    show_error(pane_string("LOAD_DARUZ_FAILED"));
    return false;
  }
  auto reader = std::make_unique<ScelReader>();
  // reader_ is replaced only when the load succeeds.
  if (const std::int32_t loaded = reader->load(file.string()); loaded != SCEL_OK) {
    show_error(pane_string("LOAD_DARUZ_FAILED") + "\n" + file.filename().string() + ": " +
               scel_load_failure_text(loaded));
    return false;
  }
  reader_ = std::move(reader);
  file_ = file;
  // A fresh open clears the cancel flag an earlier cancelled import left.
  cancelled_ = false;
  _dictName->set_text(reader_->name());
  _dictDesc->set_text(reader_->remark());
  _dictCount->set_text(std::to_string(reader_->wordCount()));
  place_header();
  _importStatus->set_text("");
  _importButton->set_enabled(true);
  _importProgress->set_hidden(true);
  _importProgress->set_indeterminate(false);
  _importProgress->set_min_value(0);
  _importProgress->set_max_value(2.0 * reader_->wordCount());
  _importProgress->set_double_value(0);
  // When the sheet cannot begin, no end callback will run, so the reader is dropped here.
  if (!window_.begin_sheet(parent_, loop_, [this](int) {
        // The header's reader lives until the sheet and its import have ended.
        if (!is_importing()) reader_.reset();
      })) {
    reader_.reset();
    return false;
  }
  return true;
}

void ImportSheet::importDaruz() {
  // Without a loaded file, or on a second press, nothing happens; the button is disabled at once
  // so one press starts one worker.
  if (!reader_ || is_importing() || !_importButton->is_enabled()) return;
  _importButton->set_enabled(false);
  _importProgress->set_hidden(false);
  _importProgress->set_indeterminate(true);
  _importProgress->start_animation();
  redisplay();

  // A dictionary installed already is refreshed through its staging folder; the server swaps
  // it in at its next reload. A new one gets a folder named like its file.
  ImportOptions options;
  std::string name;
  if (auto installed = celldict::update::installed_folder_with_uid(dictionaries_, reader_->uid())) {
    celldict::update::updlog("Import %s has same uid with %s", file_.filename().c_str(),
                             installed->c_str());
    name = *installed;
    options.destination = ImportOptions::Destination::Staging;
  } else {
    name = listed_form(file_.filename().string());
    options.destination = ImportOptions::Destination::Installed;
  }

  // A new poster for each import; abandon closes it before joining the worker.
  main_ = std::make_shared<panekit::MainThread>(loop_);
  reporter_ = std::make_unique<ControlsReporter>(main_, _importProgress, _importStatus, false);
  options.reporter = reporter_.get();
  // The worker copies options and name and holds its own share of the poster; it reads reader_ and
  // dictionaries_ from this sheet, which abandon's join keeps alive until it ends.
  worker_ = std::thread([this, options, name, main = main_] {
    const ImportResult result =
        celldict::update::importLoadedCellDict(*reader_, dictionaries_, name, options);
    main->post([this, result] { importDaruzDone(result); });
  });
}

void ImportSheet::importDaruzDone(const ImportResult& result) {
  // The worker posts as its last step, so this join returns promptly.
  if (worker_.joinable()) worker_.join();
  reader_.reset();
  // A cancelled import does not report to the owner.
  if (!cancelled_ && finished_) finished_(result);
  // Failed means not cancelled, not imported and not stopped; the failure alert then ends the
  // sheet. Otherwise the sheet ends with 0 when cancelled and 1 when not.
  const bool failed = !cancelled_ && !result.imported() &&
                      result.status != ImportResult::Status::Stopped;
  if (failed) {
    show_failure(result.reason);
    return;
  }
  if (window_.is_sheet()) window_.end_sheet(cancelled_ ? 0 : 1);
}

void ImportSheet::show_failure(const std::string& reason) {
  celldict::update::updlog("Import '%s' failed: %s", file_.c_str(), reason.c_str());
  const std::string why = file_.filename().string() + ": " + reason;
  _importProgress->stop_animation();
  _importProgress->set_hidden(true);
  // The line is short; the alert, which wraps, gives the reason whole.
  _importStatus->set_text(pane_string("IMPORT_FAILED"));
  redisplay();
  // When no alert can be made or begun, the sheet ends at once instead of waiting on the alert.
  const bool shown = make_alert("DictionaryImportFailed", pane_string("IMPORT_FAILED"), why) &&
                     alert_->begin([this](int) {
                       if (window_.is_sheet()) window_.end_sheet(0);
                     });
  if (!shown && window_.is_sheet()) window_.end_sheet(0);
}

void ImportSheet::cancelDaruz() {
  // Without an import running, Cancel just closes the sheet with 0.
  if (!is_importing()) {
    if (window_.is_sheet()) window_.end_sheet(0);
    return;
  }
  // The worker removes what it built once it hears the stop; the sheet ends when it has.
  cancelled_ = true;
  reporter_->stop();
  // The bar turns indeterminate again while the worker cleans up.
  _importProgress->set_indeterminate(true);
  _importProgress->start_animation();
  redisplay();
}

// Order matters: stop the reporter, close the poster, join the worker, and only then free the
// reader the worker was reading.
void ImportSheet::abandon() {
  if (reporter_) reporter_->stop();
  if (main_) main_->close();
  if (worker_.joinable()) worker_.join();
  reader_.reset();
}

}  // namespace dictpane
