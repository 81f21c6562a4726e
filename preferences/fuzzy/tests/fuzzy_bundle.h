// The staged fuzzy pinyin pane for the tests: the bundle copied once into a private folder
// where its library is writable by its owner only (whatever the build's umask made of it), and
// loaded through the plug-in loader for the whole test program.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/tests/test_support.h"
#include "platform/ui/plugin.h"
#include "preferences/host/pane_protocol.h"

namespace preferences::fuzzy_test {

class LoadedBundle {
 public:
  static LoadedBundle& get() {
    static LoadedBundle loaded;
    return loaded;
  }

  const std::filesystem::path& path() const { return bundle_; }
  PreferencePanesFactory factory() const { return factory_; }
  const std::string& failure() const { return failure_; }

 private:
  LoadedBundle() : bundle_(temp_.path() / "FuzzyPane.bundle") {
    std::filesystem::copy(KEP_FUZZY_PANE_BUNDLE, bundle_,
                          std::filesystem::copy_options::recursive);
    ::chmod((bundle_ / "Contents/MacOS/FuzzyPane").c_str(), 0755);
    const platform::ui::ClassProtocol protocol{kPaneProtocolName, kPaneAbiVersion,
                                               {kPreferencePanesEntry}};
    platform::ui::ClassRegistry registry;
    auto result = platform::ui::load_plugin(bundle_, protocol, registry);
    if (!result.loaded) {
      failure_ = std::string(platform::ui::refusal_name(result.failure->refusal)) + ": " +
                 result.failure->detail;
      return;
    }
    factory_ = result.loaded->entry<PreferencePanesFactory>(kPreferencePanesEntry);
  }

  platform::testing_support::TempDir temp_;
  std::filesystem::path bundle_;
  PreferencePanesFactory factory_ = nullptr;
  std::string failure_;
};

}  // namespace preferences::fuzzy_test
