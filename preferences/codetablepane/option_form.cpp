/*
 * Lays out a column of labelled controls for a scheme's options and moves values between them and
 * a codetable::SchemeLine. add_to must run before any other method, because it sets the six
 * control pointers they all use. Each row sits kLine lower than the one before, starting at top.
 * show writes a scheme, or the defaults, into the controls, and read takes them back onto a
 * SchemeLine passed by value.
 */
#include "preferences/codetablepane/option_form.h"

#include <algorithm>
#include <memory>

namespace codetablepane {

using platform::ui::Rect;

namespace {

constexpr double kLabelWidth = 110;
constexpr double kLine = 26;
constexpr double kMethodsWidth = 220;

platform::ui::TextField* add_field(platform::ui::View& view, Rect frame, const std::string& identifier,
                                   platform::ui::TextLimits limits) {
  auto field = std::make_unique<platform::ui::TextField>(frame);
  field->set_identifier(identifier);
  field->set_editable(true);
  field->set_limits(std::move(limits));
  return &view.add_subview(std::move(field));
}

platform::ui::RadioMatrix* add_methods(platform::ui::View& view, Rect frame, const std::string& identifier,
                                       const char* first, const char* second) {
  auto matrix = std::make_unique<platform::ui::RadioMatrix>(frame, 1, 2);
  matrix->set_identifier(identifier);
  matrix->set_title(0, 0, first);
  matrix->set_title(0, 1, second);
  return &view.add_subview(std::move(matrix));
}

}  // namespace

void OptionForm::add_to(platform::ui::View& view, double left, double top, double width,
                        const std::string& prefix) {
  const auto label = [&](double y, const char* text) {
    view.add_subview(std::make_unique<platform::ui::TextField>(Rect{left, y, kLabelWidth, 20}, text));
  };
  const double field_left = left + kLabelWidth;
  label(top, "Longest code:");
  platform::ui::TextLimits digits;
  digits.max_characters = 2;
  // At most two digit characters, so up to 99 can be typed.
  digits.accepts = [](char32_t c) { return c >= U'0' && c <= U'9'; };
  max_key_ = add_field(view, Rect{field_left, top, 40, 20}, prefix + "MaxKey", digits);
  label(top - kLine, "Wildcard:");
  // No limits here: read keeps the text only when IsWildcard accepts it.
  wildcard_ = add_field(view, Rect{field_left, top - kLine, 40, 20}, prefix + "WildCard", {});

  auto check = [&](double y, const std::string& identifier, const char* title) {
    auto box = std::make_unique<platform::ui::CheckBox>(Rect{left, y, width, 22}, title);
    box->set_identifier(identifier);
    // Narrowed to the box's fitting width, and never wider than the given width.
    box->set_frame(Rect{left, y, std::min(width, box->fitting_width()), 22});
    return &view.add_subview(std::move(box));
  };
  auto_confirm_ = check(top - 2 * kLine, prefix + "AutoConfirm", "Confirm a full code at once");
  show_left_ = check(top - 3 * kLine, prefix + "ShowLeft", "Show the codes still to type");
  // The two methods share what is left of the line beside their label.
  const double methods_width = std::min(kMethodsWidth, left + width - field_left);
  label(top - 4 * kLine, "Match:");
  // Example: left 20 and width 400 give field_left 130 and 290 to spare, so 220 is used; with
  // width 150, only 40 is left.
  match_ = add_methods(view, Rect{field_left, top - 4 * kLine, methods_width, 20}, prefix + "Match", "Prefix",
                       "Exact");
  label(top - 5 * kLine, "Order:");
  sort_ = add_methods(view, Rect{field_left, top - 5 * kLine, methods_width, 20}, prefix + "Sort", "Source",
                      "Code");
}

void OptionForm::show(const codetable::SchemeLine* scheme) {
  if (scheme == nullptr) {
    clear_fields();
    auto_confirm_->set_on(true);
    show_left_->set_on(true);
    match_->select_cell(0, 0);
    sort_->select_cell(0, 0);
    return;
  }
  max_key_->set_text(std::to_string(scheme->max_key_length));
  const char wildcard = scheme->wildcard;
  // A default or NUL wildcard shows as an empty field rather than as a character.
  wildcard_->set_text(wildcard == codetable::kDefaultWildcard || wildcard == '\0' ? "" : std::string(1, wildcard));
  auto_confirm_->set_on(scheme->auto_confirm != 0);
  show_left_->set_on(scheme->show_left != 0);
  // Any nonzero method selects the second column.
  match_->select_cell(0, scheme->match_method == 0 ? 0 : 1);
  sort_->select_cell(0, scheme->sort_method == 0 ? 0 : 1);
}

void OptionForm::clear_fields() {
  max_key_->set_text("");
  wildcard_->set_text("");
}

void OptionForm::set_enabled(bool enabled) {
  max_key_->set_enabled(enabled);
  wildcard_->set_enabled(enabled);
  auto_confirm_->set_enabled(enabled);
  show_left_->set_enabled(enabled);
  match_->set_enabled(enabled);
  sort_->set_enabled(enabled);
}

int OptionForm::max_key_length() const {
  int value = 0;
  for (char c : max_key_->text()) {
    // Reads the leading digits, stopping at the first other character or once the value has passed
    // 63 before the next digit. Example: "12" gives 1 then 12, "7x" gives 7, and empty text gives
    // 0.
    if (c < '0' || c > '9' || value > kMaxKeyLimit) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

codetable::SchemeLine OptionForm::read(codetable::SchemeLine scheme) const {
  // Starts from the passed scheme, so only the six option fields change.
  scheme.max_key_length = max_key_length();
  scheme.wildcard = codetable::IsWildcard(wildcard_->text()) ? wildcard_->text().front()
                                                             : codetable::kDefaultWildcard;
  scheme.auto_confirm = auto_confirm_->is_on() ? 1 : 0;
  scheme.show_left = show_left_->is_on() ? 1 : 0;
  // Column 0 maps to 0 and any other column to 1, mirroring show.
  scheme.match_method = match_->selected_column() == 0 ? 0 : 1;
  scheme.sort_method = sort_->selected_column() == 0 ? 0 : 1;
  return scheme;
}

}  // namespace codetablepane
