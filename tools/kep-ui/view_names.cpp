#include "view_names.h"

namespace kep_ui {
namespace {

void add_names(const platform::plist::Dictionary& view, bool hidden_above,
               std::vector<std::string>& names) {
  bool hidden = hidden_above;
  if (const platform::plist::Value* flag = view.find("hidden")) {
    hidden = hidden || flag->bool_value().value_or(false);
  }
  const platform::plist::Value* identifier = view.find("identifier");
  if (identifier != nullptr && identifier->as_string() != nullptr && !identifier->as_string()->empty()) {
    const platform::plist::Value* kind = view.find("kind");
    std::string name = *identifier->as_string() + " (" +
                       (kind != nullptr && kind->as_string() != nullptr ? *kind->as_string() : "view");
    if (hidden) name += ", hidden";
    if (const platform::plist::Value* enabled = view.find("enabled");
        enabled != nullptr && !enabled->bool_value().value_or(true)) {
      name += ", disabled";
    }
    names.push_back(name + ")");
  }
  const platform::plist::Value* subviews = view.find("subviews");
  if (subviews == nullptr || subviews->as_array() == nullptr) return;
  for (const platform::plist::Value& sub : *subviews->as_array()) {
    if (sub.as_dictionary() != nullptr) add_names(*sub.as_dictionary(), hidden, names);
  }
}

}  // namespace

std::vector<std::string> clickable_names(const platform::plist::Dictionary& state) {
  std::vector<std::string> names;
  for (const char* tree : {"toolbar", "views"}) {
    const platform::plist::Value* root = state.find(tree);
    if (root != nullptr && root->as_dictionary() != nullptr) {
      add_names(*root->as_dictionary(), false, names);
    }
  }
  return names;
}

}  // namespace kep_ui
