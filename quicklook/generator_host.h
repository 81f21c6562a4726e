// The host side of a generator plug-in: finds the factory through the bundle's Info.plist,
// opens the library, makes an instance, asks it for the generator callbacks and runs preview or
// thumbnail requests, collecting the picture the plug-in draws.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/gfx/surface.h"
#include "quicklook/ql_generator.h"

namespace quicklook {

// "/Library/QuickLook/KepSkinPreviewer.qlgenerator" under the root prefix.
std::filesystem::path skin_previewer_bundle();

// "file://" and the path, every byte outside the unreserved set and "/" percent-escaped.
std::string file_url(const std::filesystem::path& path);

// The library of a generator bundle, opened once and never closed (its code may be on any
// thread's stack while the process runs).
class GeneratorLibrary {
 public:
  // Reads `bundle`/Contents/Info.plist: the executable, the factories of the generator type and
  // the function each names; opens the executable and finds the first factory. nullopt with `why`.
  static std::optional<GeneratorLibrary> open(const std::filesystem::path& bundle, std::string& why);

  KepQLFactoryFunction factory() const { return factory_; }
  // A symbol the library exports, or null.
  void* symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  KepQLFactoryFunction factory_ = nullptr;
};

enum class RequestKind { Preview, Thumbnail };

struct GeneratedPicture {
  KepOSStatus status = 0;
  std::optional<platform::gfx::Surface> picture;  // the flushed context, when one was flushed
  std::string failure;                            // what the plug-in reported
  int contexts = 0;                               // contexts asked for
};

// Makes an instance, queries the callbacks interface, runs one request for `package` and
// releases the instance. A thumbnail's largest size is passed as `size` x `size`.
GeneratedPicture generate(const GeneratorLibrary& library, RequestKind kind, const std::filesystem::path& package,
                          double size = 0);

}  // namespace quicklook
