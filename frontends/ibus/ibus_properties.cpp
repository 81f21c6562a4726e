/*
 * Turns the server's menu items into an IBus property list, and turns a property's name back into
 * its item's tag. Every item that is not a separator is keyed by the prefix followed by its
 * decimal tag, so tag_of_property recovers the tag by removing the prefix and parsing the rest.
 * Separators get numbered keys outside that prefix, so they never map back to a tag.
 */
#include "ibus_properties.h"

#include <charconv>
#include <string>

namespace kep_ibus {
namespace {

constexpr std::string_view kPrefix = "kep-menu-";

}  // namespace

IBusPropList* properties_for_menu(const std::vector<platform::imk::MenuItem>& items) {
  IBusPropList* list = ibus_prop_list_new();
  int separators = 0;
  for (const platform::imk::MenuItem& item : items) {
    // Separators are numbered from 1 within the list, so the second one is keyed kep-separator-2;
    // tags of separators are never looked at.
    const std::string key = item.separator ? "kep-separator-" + std::to_string(++separators)
                                           : std::string(kPrefix) + std::to_string(item.tag);
    // An item with a check mark is a toggle; the others are plain commands (preferences,
    // about).
    const IBusPropType type = item.separator     ? PROP_TYPE_SEPARATOR
                              : item.state != 0 ? PROP_TYPE_TOGGLE
                                                : PROP_TYPE_NORMAL;
    // A state of 1 is checked and -1 is inconsistent; any other value, including that of
    // separators and plain commands, is unchecked.
    const IBusPropState state = item.state == 1    ? PROP_STATE_CHECKED
                                : item.state == -1 ? PROP_STATE_INCONSISTENT
                                                   : PROP_STATE_UNCHECKED;
    // A separator is never sensitive, whatever its enabled flag says; every property is visible.
    IBusProperty* property = ibus_property_new(
        key.c_str(), type, ibus_text_new_from_string(item.title.c_str()), nullptr, nullptr,
        item.enabled && !item.separator, TRUE, state, nullptr);
    ibus_prop_list_append(list, property);
  }
  return list;
}

std::optional<int> tag_of_property(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  int tag = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), tag);
  // Missing digits, trailing characters or a number too large for int give nullopt: kep-menu-12x
  // stops at the x, and kep-menu- has no digits.
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return tag;
}

}  // namespace kep_ibus
