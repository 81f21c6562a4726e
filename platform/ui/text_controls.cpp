// Text fields and text views: shown text, and the editing of it.
#include <algorithm>
#include <cmath>

#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/scroll_bar.h"

namespace platform::ui {
namespace {

// Points kept free between a text control's edge and its text.
constexpr double kTextInset = 2;
// Points a turn of the scroll wheel moves a text view's text by, per point of delta.
constexpr double kScrollStep = 1;

// Left breaks out to the one return after the switch, so any value not listed also aligns left.
gfx::TextAlign align_of(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Centre: return gfx::TextAlign::Centre;
    case TextAlignment::Right: return gfx::TextAlign::Right;
    case TextAlignment::Left: break;
  }
  return gfx::TextAlign::Left;
}

// Used by key_down on a resting field, so these keys go to the window instead of starting a new
// editing.
bool ends_an_editing(const KeyEvent& event) {
  switch (event.key_code) {
    case imk::kKeyReturn:
    case imk::kKeyKeypadEnter:
    case imk::kKeyTab:
    case imk::kKeyEscape:
      return true;
    default:
      return false;
  }
}

// Counts are cast to int64 for the dictionary. scrollX is written only when positive, so a field
// scrolled to its start has no such key.
void describe_editing(const TextEditor& editor, double scroll_x, plist::Dictionary& shows) {
  shows.set("editing", true);
  shows.set("caret", static_cast<std::int64_t>(editor.caret()));
  plist::Dictionary selection;
  selection.set("location", static_cast<std::int64_t>(editor.selection_start()));
  selection.set("length", static_cast<std::int64_t>(editor.selection_length()));
  shows.set("selection", std::move(selection));
  if (scroll_x > 0) shows.set("scrollX", scroll_x);
}

// The edited text with an input method's composition in place of its selection, where it will
// be committed.
TextEditor with_marked(const TextEditor& editor, const std::string& marked) {
  // A copy with the same text, line mode and selection. Inserting the composition replaces the
  // copy's selection and leaves the real editor as it was until the composition is committed.
  TextEditor composing(editor.text(), editor.is_multi_line());
  composing.select(editor.selection_start(), editor.selection_length());
  composing.insert(marked);
  return composing;
}

bool is_extending(const MouseEvent& event) {
  return (event.modifier_flags & kShiftKeyMask) != 0;
}

}  // namespace

// TextField ------------------------------------------------------------------------------------

TextField::TextField(Rect frame, std::string text) : View(frame), text_(std::move(text)) {}

// A live editing takes the new text too. If its editor refuses the text, the editing is left
// empty, while text_ holds the new text either way.
void TextField::set_text(std::string text) {
  text_ = std::move(text);
  if (editor_ && !editor_->set_text(text_)) editor_->set_text({});
  set_needs_display();
}

void TextField::set_font(gfx::Font font) {
  font_ = std::move(font);
  set_needs_display();
}

void TextField::set_colour(gfx::Colour colour) {
  colour_ = colour;
  set_needs_display();
}

void TextField::set_alignment(TextAlignment alignment) {
  alignment_ = alignment;
  set_needs_display();
}

// The direct end_editing call ends any editing still open once the keyboard has gone, e.g. in a
// field with no window. The flag changes last.
void TextField::set_editable(bool editable) {
  // The keyboard leaves first, so the editing ends as any other does.
  if (!editable && is_first_responder()) window()->make_first_responder(nullptr);
  if (!editable && editor_) end_editing(TextMovement::Other);
  editable_ = editable;
  set_needs_display();
}

// Same order as set_editable: the keyboard leaves, any editing left ends, then the flag changes.
void TextField::set_enabled(bool enabled) {
  if (!enabled && is_first_responder()) window()->make_first_responder(nullptr);
  if (!enabled && editor_) end_editing(TextMovement::Other);
  enabled_ = enabled;
  set_needs_display();
}

// A live editor gets the new limits now; start_editing applies limits_ to each later one.
void TextField::set_limits(TextLimits limits) {
  limits_ = std::move(limits);
  if (editor_) editor_->set_limits(limits_);
}

void TextField::set_end_editing_handler(EndEditingHandler<TextField> handler) {
  end_editing_ = std::move(handler);
}

// Refused when the field is not both editable and enabled, or has no window. A first responder
// left resting by Return starts a new editing here; otherwise the window's answer is returned.
bool TextField::begin_editing() {
  if (!accepts_first_responder() || window() == nullptr) return false;
  if (is_first_responder()) {
    if (!editor_) start_editing();
    return true;
  }
  return window()->make_first_responder(this);
}

// Works only while editing; a resting field keeps no selection.
bool TextField::select_text(std::size_t start, std::size_t length) {
  if (!editor_) return false;
  editor_->select(start, length);
  set_needs_display();
  return true;
}

// The text before is kept for a Cancel. The editor is single-line, its limits go on before
// select_all, and the whole text is selected so typing replaces it.
void TextField::start_editing() {
  text_before_editing_ = text_;
  editor_.emplace(text_, false);
  scroll_x_ = 0;
  editor_->set_limits(limits_);
  editor_->select_all();
  set_needs_display();
}

// A Cancel puts back the text from before the editing; any other movement keeps the edited text.
// The editor and composition go before the handler runs, so the handler sees a resting field.
void TextField::end_editing(TextMovement movement) {
  if (!editor_) return;
  text_ = movement == TextMovement::Cancel ? text_before_editing_ : editor_->text();
  editor_.reset();
  marked_.clear();
  set_needs_display();
  if (!end_editing_) return;
  // Copies: the handler may destroy this field.
  EndEditingHandler<TextField> handler = end_editing_;
  const std::string text = text_;
  handler(*this, text, movement);
}

// Turns field x into text x by taking off the inset and adding the scroll: x = 12 with a scroll of
// 30 gives 40 points into the text.
std::size_t TextField::position_at(double x) const {
  return look::character_at(text(), font_, x - kTextInset + editing_scroll());
}

// Const, but it updates the mutable scroll_x_. caret_scroll starts from the last offset within the
// room between the insets, so a 100-point field gives 96. A resting field has no scroll.
double TextField::editing_scroll() const {
  if (!editor_) return 0;
  scroll_x_ = look::caret_scroll(*editor_, font_, frame().width - 2 * kTextInset, scroll_x_);
  return scroll_x_;
}

bool TextField::accepts_first_responder() const { return editable_ && enabled_; }

bool TextField::become_first_responder() {
  if (!editor_) start_editing();
  return true;
}

bool TextField::resign_first_responder() {
  // Last: the end-editing handler may destroy this field.
  end_editing(TextMovement::Other);
  return true;
}

bool TextField::key_down(const KeyEvent& event) {
  if (!editable_ || !enabled_) return false;
  // Resting means no editor, e.g. a first responder whose editing Return or Escape ended.
  const bool resting = !editor_;
  if (resting) {
    // Ended by Return: those keys are for the window now; any other starts a new editing.
    if (ends_an_editing(event)) return false;
    start_editing();
  }
  // NotTaken passes the key on. An outcome with no ending just redraws; Return and Cancel end in
  // place; the rest move the keyboard.
  const EditOutcome outcome = editor_->handle_key(event);
  if (outcome == EditOutcome::NotTaken) {
    // A key the field does not type leaves it resting.
    if (resting) editor_.reset();
    return false;
  }
  const std::optional<TextMovement> ending = ending_of(outcome);
  if (!ending) {
    set_needs_display();
    return true;
  }
  // Return and Cancel keep the field first responder, resting until the next key or begin_editing.
  if (*ending == TextMovement::Return || *ending == TextMovement::Cancel) {
    end_editing(*ending);
    return true;
  }
  // The keyboard moves on before the handler hears of the end, so the handler sees the new
  // first responder; it may destroy this field.
  const TextMovement movement = *ending;
  // The handler is held back during end_editing and put back before the key view moves. That move
  // may resign this field, but with no editor its end_editing returns at once, so the handler runs
  // only once, below.
  EndEditingHandler<TextField> handler = end_editing_;
  end_editing_ = nullptr;
  end_editing(movement);
  end_editing_ = handler;
  const std::string text = text_;
  if (Window* window = this->window()) {
    if (movement == TextMovement::Tab) {
      // Tab goes forward; every other moving outcome goes back.
      window->select_next_key_view();
    } else {
      window->select_previous_key_view();
    }
  }
  if (handler) handler(*this, text, movement);
  return true;
}

bool TextField::mouse_down(const MouseEvent& event) {
  if (!editable_ || !enabled_) return false;
  // In a window, only the first responder edits (the old one may have refused to resign).
  if (window() != nullptr && !is_first_responder()) return true;
  // Outside a window a click edits directly; a resting first responder starts a new editing.
  if (!editor_) start_editing();
  const std::size_t at = position_at(event.location.x);
  if (is_extending(event)) {
    editor_->extend_selection(at);
  } else {
    editor_->set_caret(at);
  }
  set_needs_display();
  return true;
}

// Only while editing. Each drag extends the selection to the point under the mouse.
void TextField::mouse_dragged(const MouseEvent& event) {
  if (!editor_) return;
  editor_->extend_selection(position_at(event.location.x));
  set_needs_display();
}

// Editable fields keep the box's default wrap. Others wrap when two lines fit and are shortened in
// the middle otherwise: with 15-point lines, a 30-point frame wraps and a 20-point one does not.
TextBox TextField::text_box() const {
  TextBox box;
  box.text = text_;
  box.font = font_;
  box.box = bounds();
  box.align = align_of(alignment_);
  box.inset = kTextInset;
  if (!editable_) {
    const bool room_for_lines = frame().height >= 2 * look::line_height(font_);
    box.wrap = room_for_lines ? TextWrap::Wrap : TextWrap::TruncateMiddle;
  }
  return box;
}

// Wrapped whatever the frame, at least one line, rounded up, plus both insets: a measured height
// of 31.2 gives 32 + 4 = 36.
double TextField::fitting_height() const {
  TextBox box = text_box();
  box.wrap = TextWrap::Wrap;
  return std::ceil(std::max(measure(box).height, look::line_height(font_))) + 2 * kTextInset;
}

// Returns true whether or not a box was added.
bool TextField::text_boxes(std::vector<TextBox>& boxes) const {
  // While it edits, the field scrolls to the caret like any field a person types in.
  if (!editor_) boxes.push_back(text_box());
  return true;
}

// Three paths: a composition drawn through a copy of the editor, the plain editing line, or the
// resting box. The frame is drawn only for editable fields.
void TextField::draw(gfx::Canvas& canvas) const {
  const gfx::Colour& colour = enabled_ ? colour_ : look::kDisabledText;
  if (editable_) look::text_field_frame(canvas, bounds());
  if (editor_ && !marked_.empty()) {
    look::editing_line_in_box(canvas, with_marked(*editor_, marked_), font_, bounds(), colour,
                              kTextInset, editing_scroll());
    return;
  }
  if (editor_) {
    look::editing_line_in_box(canvas, *editor_, font_, bounds(), colour, kTextInset,
                              editing_scroll());
    return;
  }
  draw_text_box(canvas, text_box(), colour);
}

// Only while editing; an empty string clears the composition.
bool TextField::set_marked_text(const std::string& marked) {
  if (!editor_) return false;
  marked_ = marked;
  set_needs_display();
  return true;
}

// y is the middle of the frame plus half a line: a 22-point frame with 14-point lines gives 18.
std::optional<Rect> TextField::caret_rect() const {
  if (!editor_) return std::nullopt;
  // As editing_line_in_box lays out the line.
  const double height = look::line_height(font_);
  return look::caret_rect(*editor_, font_,
                          Point{kTextInset - editing_scroll(), (frame().height + height) / 2},
                          height);
}

const char* TextField::kind() const { return "text"; }

// editable is written only when true and enabled only when false; the editing keys appear only
// while editing.
void TextField::describe_into(plist::Dictionary& shows) const {
  shows.set("text", text());
  if (editable_) shows.set("editable", true);
  if (!enabled_) shows.set("enabled", false);
  if (editor_) describe_editing(*editor_, editing_scroll(), shows);
  if (editor_ && !marked_.empty()) shows.set("marked", marked_);
}

// TextView -------------------------------------------------------------------------------------

TextView::TextView(Rect frame) : View(frame) {}

// A refused text changes nothing, not even the display. A shorter text may lower the largest
// offset, hence the clamp.
void TextView::set_text(std::string text) {
  if (!editor_.set_text(std::move(text))) return;
  clamp_scroll();
  set_needs_display();
}

// Editable views lay lines from the top and others wrap, so the height and the largest offset may
// change. No editing ends here: the text stays in editor_.
void TextView::set_editable(bool editable) {
  if (!editable && is_first_responder()) window()->make_first_responder(nullptr);
  editable_ = editable;
  clamp_scroll();
  set_needs_display();
}

void TextView::set_font(gfx::Font font) {
  font_ = std::move(font);
  clamp_scroll();
  set_needs_display();
}

// A scroll bar narrows the text by its own width, never below 0.
TextBox TextView::wrapped_box(bool scroll_bar) const {
  TextBox box;
  box.text = text();
  box.font = font_;
  box.box = bounds();
  if (scroll_bar) box.box.width = std::max(0.0, box.box.width - kScrollBarWidth);
  box.inset = kTextInset;
  box.wrap = editable_ ? TextWrap::LinesFromTop : TextWrap::Wrap;
  box.scrolls = scroll_bar;
  return box;
}

// Measured without the bar: text 100 high, plus 4 for the insets, exceeds a 90-point frame, so a
// bar is shown. Empty text never has one.
bool TextView::has_scroll_bar() const {
  if (text().empty()) return false;
  return measure(wrapped_box(false)).height + 2 * kTextInset > frame().height;
}

// Measured with the bar, whose narrower box may wrap into more lines: 120 + 4 − 90 gives 34.
double TextView::max_scroll_offset() const {
  if (!has_scroll_bar()) return 0;
  return std::max(0.0, measure(wrapped_box(true)).height + 2 * kTextInset - frame().height);
}

void TextView::clamp_scroll() {
  scroll_offset_ = std::clamp(scroll_offset_, 0.0, max_scroll_offset());
}

void TextView::frame_size_did_change() { clamp_scroll(); }

// A positive delta moves toward the top. While a bar is shown the wheel is taken even at either
// end; a redraw follows only an actual move.
bool TextView::scroll_wheel(Point, double delta_y) {
  if (!has_scroll_bar()) return false;
  const double before = scroll_offset_;
  scroll_offset_ = std::clamp(scroll_offset_ - delta_y * kScrollStep, 0.0, max_scroll_offset());
  if (scroll_offset_ != before) set_needs_display();
  return true;
}

bool TextView::text_boxes(std::vector<TextBox>& boxes) const {
  boxes.push_back(wrapped_box(has_scroll_bar()));
  return true;
}

void TextView::set_limits(TextLimits limits) { editor_.set_limits(std::move(limits)); }

void TextView::set_end_editing_handler(EndEditingHandler<TextView> handler) {
  end_editing_ = std::move(handler);
}

// When not first responder the sideways scroll resets to 0. Otherwise the room also loses the
// bar's width.
double TextView::editing_scroll() const {
  if (!is_first_responder()) {
    scroll_x_ = 0;
    return 0;
  }
  const double bar = has_scroll_bar() ? kScrollBarWidth : 0;
  scroll_x_ = look::caret_scroll(editor_, font_, frame().width - bar - 2 * kTextInset, scroll_x_);
  return scroll_x_;
}

double TextView::line_height() const { return look::line_height(font_); }

bool TextView::accepts_first_responder() const { return editable_; }

// The movement is read, then reset to Other, so a later resignation not caused by Backtab reports
// Other. The editor keeps its text; the handler gets a copy.
bool TextView::resign_first_responder() {
  marked_.clear();
  set_needs_display();
  const TextMovement movement = resign_movement_;
  resign_movement_ = TextMovement::Other;
  if (end_editing_) {
    // Copies: the handler may destroy this view.
    EndEditingHandler<TextView> handler = end_editing_;
    const std::string text = editor_.text();
    handler(*this, text, movement);
  }
  return true;
}

// Done and Refused both take the key and redraw. Backtab is taken even without a window; every
// other outcome passes the key on.
bool TextView::key_down(const KeyEvent& event) {
  if (!editable_) return false;
  switch (editor_.handle_key(event)) {
    case EditOutcome::Done:
    case EditOutcome::Refused:
      set_needs_display();
      return true;
    case EditOutcome::Backtab:
      if (Window* window = this->window()) {
        // Leaving resigns this view, which tells the handler how it was left.
        resign_movement_ = TextMovement::Backtab;
        window->select_previous_key_view();
        // If the move did not leave this view, the flag is reset so a later resignation is not
        // reported as Backtab.
        if (window->first_responder() == this) resign_movement_ = TextMovement::Other;
      }
      return true;
    default:
      return false;
  }
}

bool TextView::mouse_down(const MouseEvent& event) {
  if (!editable_) return false;
  const double from_top = frame().height - kTextInset - event.location.y + scroll_offset_;
  const auto line = static_cast<std::size_t>(std::max(0.0, std::floor(from_top / line_height())));
  // The click's line (the last one below the text), then the place in it.
  const std::string& text = editor_.text();
  std::size_t start = 0;
  std::size_t characters_before = 0;
  for (std::size_t i = 0; i < line; ++i) {
    const std::size_t newline = text.find('\n', start);
    // When there are fewer lines than the click's, the last line is used.
    if (newline == std::string::npos) break;
    for (std::size_t at = start; at <= newline; ++at) {
      // Counts characters, not bytes: each UTF-8 byte that is not a continuation byte (10xxxxxx)
      // starts one, and the newline counts too.
      if ((static_cast<unsigned char>(text[at]) & 0xc0) != 0x80) ++characters_before;
    }
    start = newline + 1;
  }
  // The line runs to its newline or to the end of the text.
  const std::size_t end = std::min(text.find('\n', start), text.size());
  const std::size_t at =
      characters_before +
      look::character_at(std::string_view(text).substr(start, end - start), font_,
                         event.location.x - kTextInset + editing_scroll());
  if (is_extending(event)) {
    editor_.extend_selection(at);
  } else {
    editor_.set_caret(at);
  }
  set_needs_display();
  return true;
}

void TextView::draw(gfx::Canvas& canvas) const {
  canvas.fill(bounds(), look::kWhite);
  const bool scroll_bar = has_scroll_bar();
  if (scroll_bar) {
    const double track = frame().height;
    // The bar spans the full height. Its content is the track plus the largest offset, and its
    // position is the offset as a fraction of the largest.
    ScrollBar{Rect{frame().width - kScrollBarWidth, 0, kScrollBarWidth, track},
              track + max_scroll_offset(), scroll_offset_ / max_scroll_offset()}
        .draw(canvas);
  }
  // For the first responder the lines are laid out from the top with y counted upward, so a bigger
  // offset moves the text up. A composition is drawn through a copy of the editor.
  if (is_first_responder()) {
    const Point top_left{kTextInset - editing_scroll(),
                         frame().height - kTextInset + scroll_offset_};
    look::editing_lines(canvas, marked_.empty() ? editor_ : with_marked(editor_, marked_), font_,
                        top_left, line_height(), look::kText, true);
    return;
  }
  // Otherwise the wrapped box is moved up by the offset.
  TextBox box = wrapped_box(scroll_bar);
  box.box.y += scroll_offset_;
  draw_text_box(canvas, box, look::kText);
}

// Taken only by an editable first responder.
bool TextView::set_marked_text(const std::string& marked) {
  if (!editable_ || !is_first_responder()) return false;
  marked_ = marked;
  set_needs_display();
  return true;
}

std::optional<Rect> TextView::caret_rect() const {
  if (!editable_ || !is_first_responder()) return std::nullopt;
  // As draw lays out the lines.
  return look::caret_rect(
      editor_, font_,
      Point{kTextInset - editing_scroll(), frame().height - kTextInset + scroll_offset_},
      line_height());
}

const char* TextView::kind() const { return "textview"; }

// editable is always written here. scrollOffset appears only with a bar, and marked whenever it is
// non-empty.
void TextView::describe_into(plist::Dictionary& shows) const {
  shows.set("text", text());
  shows.set("editable", editable_);
  if (has_scroll_bar()) shows.set("scrollOffset", scroll_offset_);
  if (is_first_responder()) describe_editing(editor_, editing_scroll(), shows);
  if (!marked_.empty()) shows.set("marked", marked_);
}

}  // namespace platform::ui
