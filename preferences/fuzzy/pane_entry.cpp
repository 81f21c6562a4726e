// The bundle's principal class, FuzzyController, as the preferences program finds it.
#include <memory>
#include <string_view>

#include "platform/ui/plugin.h"
#include "preferences/fuzzy/fuzzy_controller.h"
#include "preferences/host/pane_protocol.h"

namespace {

// Each call returns a list holding one new pane.
preferences::PreferencePanes make_panes() {
  preferences::PreferencePanes panes;
  panes.push_back(std::make_unique<fuzzypane::FuzzyController>());
  return panes;
}

// make_panes is stored as a plain function pointer, so the caller must cast it back to
// make_panes's own type before calling it.
const KepClassEntry kEntries[] = {
    {preferences::kPreferencePanesEntry, reinterpret_cast<void (*)()>(&make_panes)},
};

const KepClassRecord kRecord = {preferences::kPaneAbiVersion, "FuzzyController",
                                platform::ui::kRootClassName, preferences::kPaneProtocolName,
                                kEntries, 1};

}  // namespace

// Only the name FuzzyController finds the record; any other name gets nullptr.
const KepClassRecord* kep_principal_class(const char* name) {
  return std::string_view(name) == kRecord.class_name ? &kRecord : nullptr;
}
