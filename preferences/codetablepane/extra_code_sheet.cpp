/*
 * Shows a scheme's extra codes as editable text in a sheet over the parent window, and writes the
 * edited text back. open calls CreateExtraCodes and then ReadExtraCodes on the path, formats the
 * codes under the EXDB_HEADER string, sizes the sheet to its widest line and begins the sheet.
 * path_ carries that path to the later save. saveNewCode ends the sheet first, checks that the
 * file still exists, and replaces its rows with the parsed text. Each failing codetable call logs
 * its reason and shows an alert built from a pane string, which is kept in alert_.
 */
#include "preferences/codetablepane/extra_code_sheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/screens.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/window_registry.h"
#include "preferences/codetable/extra_codes.h"
#include "preferences/codetable/extra_codes_text.h"
#include "preferences/codetablepane/dialogs.h"
#include "preferences/codetablepane/pane_log.h"
#include "preferences/panekit/pane_bundle.h"

namespace codetablepane {

using platform::ui::Rect;

namespace {

constexpr double kWidth = 460;
constexpr double kHeight = 340;
constexpr double kMargin = 20;
// What the editor keeps beside its lines (insets, a scroll bar), as first guessed; the sheet
// widens by steps of it until the lines show whole.
constexpr double kEditorSides = 16;

// The widest line of `text` as the editor draws it.
double widest_line(const std::string& text) {
  platform::ui::TextBox lines;
  lines.text = text;
  lines.font = platform::ui::system_font();
  lines.wrap = platform::ui::TextWrap::LinesFromTop;
  // Rounds the measured width up, so a fractional width never leaves the sheet a point short.
  return std::ceil(platform::ui::measure(lines).width);
}

// Any stat failure counts as absent, not only a missing file.
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// The window starts at kWidth by kHeight, and it is added to the parent's registry only when the
// parent has one.
ExtraCodeSheet::ExtraCodeSheet(platform::RunLoop& loop, platform::ui::Window& parent)
    : loop_(loop), parent_(parent), window_(parent.program(), kExtraCodeSheetName, Rect{0, 0, kWidth, kHeight}) {
  if (parent.registry() != nullptr) parent.registry()->add(window_);
  build_views();
}

// Drops any alert first, then takes the sheet off screen only if it is still shown.
ExtraCodeSheet::~ExtraCodeSheet() {
  alert_.reset();
  if (window_.is_sheet()) window_.order_out();
}

// The editor runs from y 60 to 20 short of the top, and the buttons sit in the band below it. At a
// width of 460, Cancel starts at 240 and Save at 344, so Save ends 20 from the right edge.
void ExtraCodeSheet::build_views() {
  auto root = std::make_unique<platform::ui::View>(Rect{0, 0, kWidth, kHeight});
  auto text = std::make_unique<platform::ui::TextView>(Rect{kMargin, 60, kWidth - 2 * kMargin, kHeight - 80});
  text->set_identifier("newCodeView");
  text->set_editable(true);
  _newCodeView = &root->add_subview(std::move(text));
  const auto button = [&root](Rect frame, const char* identifier, const char* title, std::function<void()> action) {
    auto made = std::make_unique<platform::ui::Button>(frame, title);
    made->set_identifier(identifier);
    made->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
    return &root->add_subview(std::move(made));
  };
  quitButton_ = button(Rect{kWidth - 220, 16, 96, 28}, "quitNewCode", "Cancel", [this] { quitNewCode(); });
  saveButton_ = button(Rect{kWidth - 116, 16, 96, 28}, "saveNewCode", "Save", [this] { saveNewCode(); });
  window_.set_content_view(std::move(root));
}

void ExtraCodeSheet::fit_width(double width) {
  const Rect frame = window_.frame();
  window_.set_frame(Rect{frame.x, frame.y, width, kHeight});
  Rect text = _newCodeView->frame();
  text.width = width - 2 * kMargin;
  _newCodeView->set_frame(text);
  quitButton_->set_frame_origin({width - 220, 16});
  saveButton_->set_frame_origin({width - 116, 16});
}

void ExtraCodeSheet::error(const std::string& key) {
  run_alert(alert_, parent_, loop_, "CodeTableError", "ERROR_TITLE", panekit::pane_string(key));
}

bool ExtraCodeSheet::open(const std::string& path) {
  if (window_.is_sheet()) return false;
  std::string why;
  if (!codetable::CreateExtraCodes(path, &why)) {
    pane_log(why);
    error("ERROR_CREATE_DB");
    return false;
  }
  std::vector<codetable::ExtraCode> codes;
  if (!codetable::ReadExtraCodes(path, &codes, &why)) {
    pane_log(why);
    error("ERROR_LIST_DB");
    return false;
  }
  path_ = path;
  const std::string text = codetable::FormatExtraCodes(panekit::pane_string("EXDB_HEADER"), codes);
  _newCodeView->set_text(text);
  // The editor keeps lines as typed: the sheet is as wide as its widest line, up to the screen.
  const double most = platform::ui::main_screen().visible_frame.width;
  // Example: a widest line of 500 gives 500 + 16 + 40 = 556 on a wider screen, and one of 300
  // gives 356, which is raised to 460.
  double width = std::max(kWidth, std::min(widest_line(text) + kEditorSides + 2 * kMargin, most));
  fit_width(width);
  // An editor that cannot tell whether its text is clipped counts as not clipped. Otherwise each
  // pass widens the sheet by 16 until nothing is clipped or the screen width is reached.
  while (_newCodeView->is_text_clipped().value_or(false) && width < most) {
    width = std::min(most, width + kEditorSides);
    fit_width(width);
  }
  if (!window_.begin_sheet(parent_, loop_, [](int) {})) return false;
  window_.make_first_responder(_newCodeView);
  return true;
}

void ExtraCodeSheet::saveNewCode() {
  if (!window_.is_sheet()) return;
  // The sheet closes whatever the outcome; a failure is told after.
  const std::string text = _newCodeView->text();
  close();
  // A file that has gone since open is told as ERROR_FIND_DB, and nothing is written.
  if (!exists(path_)) {
    error("ERROR_FIND_DB");
    return;
  }
  std::string why;
  if (!codetable::ReplaceExtraCodes(path_, codetable::ParseExtraCodes(text), &why)) {
    pane_log(why);
    error("ERROR_CLEAR_DB");
  }
}

void ExtraCodeSheet::quitNewCode() { close(); }

void ExtraCodeSheet::close() {
  if (window_.is_sheet()) window_.end_sheet(0);
}

}  // namespace codetablepane
