/*
 * Walks the plist form of a window's state, its "views" and "toolbar" trees, to find views flagged
 * clipped or truncated and to count the views that carry a "clipped" key at all. Both walks skip a
 * hidden view together with all its subviews. Paths are built from each view's identifier or kind
 * joined by '/'. written_state reads the state file back so the same checks can run on what the
 * last display wrote.
 */
#include "platform/ui/clipped_views.h"

namespace platform::ui {
namespace {

// Only a boolean true counts; a missing key or a value of another type is false.
bool flag(const plist::Dictionary& view, std::string_view key) {
  const plist::Value* value = view.find(key);
  return value != nullptr && value->is_bool() && value->bool_value().value_or(false);
}

std::string text_of(const plist::Dictionary& view) {
  // The first non-empty string among these keys wins, in this order; none gives an empty string.
  for (const char* key : {"text", "title", "label", "message"}) {
    const plist::Value* value = view.find(key);
    if (const std::string* text = value ? value->as_string() : nullptr; text && !text->empty()) {
      return *text;
    }
  }
  return {};
}

// A view with neither a non-empty identifier nor a kind is named "view".
std::string name_of(const plist::Dictionary& view) {
  for (const char* key : {"identifier", "kind"}) {
    const plist::Value* value = view.find(key);
    if (const std::string* name = value ? value->as_string() : nullptr; name && !name->empty()) {
      return *name;
    }
  }
  return "view";
}

int count_checked(const plist::Value& value) {
  const plist::Dictionary* view = value.as_dictionary();
  if (view == nullptr || flag(*view, "hidden")) return 0;
  // Counted by the key's presence, true or false, since either value means the view reported
  // whether its text fits.
  int count = view->contains("clipped") ? 1 : 0;
  const plist::Value* subviews = view->find("subviews");
  if (const plist::Array* each = subviews ? subviews->as_array() : nullptr) {
    for (const plist::Value& sub : *each) count += count_checked(sub);
  }
  return count;
}

void collect(const plist::Value& value, const std::string& parent, bool include_truncated,
             std::vector<CutView>& found) {
  const plist::Dictionary* view = value.as_dictionary();
  if (view == nullptr || flag(*view, "hidden")) return;
  // A root named "root" with a subview "message" gives the path "root/message".
  const std::string path = parent.empty() ? name_of(*view) : parent + "/" + name_of(*view);
  const bool clipped = flag(*view, "clipped");
  const bool truncated = flag(*view, "truncated");
  if (clipped || (include_truncated && truncated)) {
    // A view flagged both ways is reported as clipped, so truncated marks only views that are
    // truncated and not clipped.
    found.push_back(CutView{path, text_of(*view), truncated && !clipped});
  }
  const plist::Value* subviews = view->find("subviews");
  if (const plist::Array* each = subviews ? subviews->as_array() : nullptr) {
    for (const plist::Value& sub : *each) collect(sub, path, include_truncated, found);
  }
}

}  // namespace

std::vector<CutView> clipped_views(const plist::Value& state, bool include_truncated) {
  std::vector<CutView> found;
  const plist::Dictionary* window = state.as_dictionary();
  if (window == nullptr) return found;
  for (const char* tree : {"views", "toolbar"}) {
    if (const plist::Value* root = window->find(tree)) {
      collect(*root, "", include_truncated, found);
    }
  }
  return found;
}

int views_checked_for_fit(const plist::Value& state) {
  const plist::Dictionary* window = state.as_dictionary();
  if (window == nullptr) return 0;
  int count = 0;
  for (const char* tree : {"views", "toolbar"}) {
    if (const plist::Value* root = window->find(tree)) count += count_checked(*root);
  }
  return count;
}

plist::Value written_state(const Window& window) {
  std::error_code error;
  const std::optional<std::filesystem::path> path = window.state_path(error);
  // No path or an unreadable file gives a null value; the error code is not passed on.
  if (!path) return {};
  return plist::read_file(*path, error).value_or(plist::Value());
}

std::string describe(const std::vector<CutView>& views) {
  std::string lines;
  for (const CutView& each : views) {
    lines += each.path + (each.truncated ? " (truncated): \"" : " (clipped): \"") + each.text +
             "\"\n";
  }
  return lines;
}

}  // namespace platform::ui
