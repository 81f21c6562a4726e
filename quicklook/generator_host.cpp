/*
 * Opens a generator bundle's library by resolving, through its Info.plist, a factory function the
 * library exports, and drives one preview or thumbnail request against it. `generate` makes an
 * instance with the factory, queries it for the callbacks interface, drops the factory's reference
 * and calls one generator slot with a `KepQLRequest` whose callbacks write into a `HostRequest` on
 * the stack. The plug-in is expected to call `create_context`, draw into the returned cairo
 * surface, then `flush_context`. Only a context that was flushed becomes the result's picture; the
 * reported message and the count of context requests are copied out after the instance is
 * released.
 */
#include "quicklook/generator_host.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/bundle.h"
#include "platform/files.h"

namespace quicklook {

namespace fs = std::filesystem;

namespace {

// Null both when the key is absent and when its value is not a dictionary, so callers test a
// single pointer.
const platform::plist::Dictionary* dictionary_at(const platform::plist::Dictionary& parent, const char* key) {
  const platform::plist::Value* value = parent.find(key);
  return value == nullptr ? nullptr : value->as_dictionary();
}

// The host's half of a request: one context, kept until the request ends.
struct HostRequest {
  // Its `host` field points back at this struct, which is how the C callbacks reach it through
  // `host_of`; the struct must outlive the generator call.
  KepQLRequest request{};
  // Each successful `create_context` assigns a new surface here, so only the latest context is
  // kept.
  std::optional<platform::gfx::Surface> context;
  // Cleared whenever a context is made and set only by a flush of that same context; `generate`
  // keeps the picture only when it is true.
  bool flushed = false;
  // Counts every call, including those refused for their size.
  int contexts = 0;
  std::string failure;
};

HostRequest* host_of(KepQLRequest* request) { return static_cast<HostRequest*>(request->host); }

cairo_surface_t* create_context(KepQLRequest* request, KepQLSize size, int, const void*) {
  HostRequest* host = host_of(request);
  ++host->contexts;
  // Written as a negation so that a NaN side is refused too, since every comparison with NaN is
  // false; 0 x 40 or a side above kMaxSide also gets null yet is still counted.
  if (!(size.width >= 1 && size.height >= 1 && size.width <= platform::gfx::kMaxSide &&
        size.height <= platform::gfx::kMaxSide)) {
    return nullptr;
  }
  host->context = platform::gfx::Surface::create(static_cast<int>(size.width), static_cast<int>(size.height));
  host->flushed = false;
  return host->context ? host->context->cairo() : nullptr;
}

void flush_context(KepQLRequest* request, cairo_surface_t* context) {
  HostRequest* host = host_of(request);
  // A flush of any other surface, such as one from an earlier `create_context`, leaves `flushed`
  // untouched.
  if (host->context && host->context->cairo() == context) host->flushed = true;
}

void report_failure(KepQLRequest* request, const char* message) {
  // A null message keeps any earlier one; a later non-null message replaces it.
  if (message != nullptr) host_of(request)->failure = message;
}

}  // namespace

fs::path skin_previewer_bundle() {
  return platform::files::under_root("/Library/QuickLook/KepSkinPreviewer.qlgenerator");
}

std::string file_url(const fs::path& path) {
  std::string url = "file://";
  for (const char c : path.string()) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += c;
    } else {
      char escape[4];
      // Four bytes hold "%", two hex digits and the terminator; `byte` is unsigned, so `%02X`
      // never prints more than two digits.
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      url += escape;
    }
  }
  return url;
}

std::optional<GeneratorLibrary> GeneratorLibrary::open(const fs::path& bundle_path, std::string& why) {
  const std::optional<platform::Bundle> bundle = platform::Bundle::at(bundle_path);
  if (!bundle) {
    why = "no generator bundle at " + bundle_path.string();
    return std::nullopt;
  }
  const platform::plist::Value* executable = bundle->info().find("CFBundleExecutable");
  const platform::plist::Dictionary* types = dictionary_at(bundle->info(), "CFPlugInTypes");
  const platform::plist::Dictionary* factories = dictionary_at(bundle->info(), "CFPlugInFactories");
  // The executable name and both plug-in dictionaries are all needed before anything is loaded.
  if (executable == nullptr || executable->as_string() == nullptr || types == nullptr || factories == nullptr) {
    why = bundle_path.string() + " names no executable or no plug-in factories";
    return std::nullopt;
  }
  const platform::plist::Value* generator_factories = types->find(KEP_QL_GENERATOR_TYPE);
  if (generator_factories == nullptr || generator_factories->as_array() == nullptr) {
    why = bundle_path.string() + " has no factory for generators";
    return std::nullopt;
  }
  const fs::path library_path = bundle->executable_folder() / *executable->as_string();
  // `RTLD_NOW` resolves every symbol at load, so a missing dependency fails here and not during a
  // request; `RTLD_LOCAL` keeps the library's symbols out of the global namespace.
  void* handle = ::dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    why = std::string("cannot load ") + library_path.string() + ": " + ::dlerror();
    return std::nullopt;
  }
  // A factory ID that is not a string, names no function, or whose function the library does not
  // export is skipped; the first one that resolves is used.
  for (const platform::plist::Value& factory_id : *generator_factories->as_array()) {
    if (factory_id.as_string() == nullptr) continue;
    const platform::plist::Value* function = factories->find(*factory_id.as_string());
    if (function == nullptr || function->as_string() == nullptr) continue;
    if (void* found = ::dlsym(handle, function->as_string()->c_str())) {
      GeneratorLibrary library;
      library.handle_ = handle;
      library.factory_ = reinterpret_cast<KepQLFactoryFunction>(found);
      return library;
    }
  }
  why = library_path.string() + " exports none of the factories its bundle names";
  return std::nullopt;
}

void* GeneratorLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

GeneratedPicture generate(const GeneratorLibrary& library, RequestKind kind, const fs::path& package, double size) {
  GeneratedPicture result;
  KepUUIDBytes type{};
  KepUUIDBytes callbacks{};
  kep_uuid_parse(KEP_QL_GENERATOR_TYPE, &type);
  kep_uuid_parse(KEP_QL_CALLBACKS_INTERFACE, &callbacks);
  // The plug-in gets a null allocator and the generator type ID.
  auto unknown = static_cast<QLGeneratorInstanceRef>(library.factory()(nullptr, &type));
  if (unknown == nullptr) {
    result.status = KEP_QL_BAD_ARGUMENT;
    result.failure = "the factory made no generator";
    return result;
  }
  void* queried = nullptr;
  const KepHRESULT answer = (*unknown)->QueryInterface(unknown, callbacks, &queried);
  (*unknown)->Release(unknown);
  if (answer != KEP_S_OK || queried == nullptr) {
    result.status = KEP_QL_BAD_ARGUMENT;
    result.failure = "the generator serves no callbacks";
    return result;
  }
  auto generator = static_cast<QLGeneratorInstanceRef>(queried);

  HostRequest host;
  host.request = {KEP_QL_REQUEST_ABI, &host, create_context, flush_context, report_failure};
  const std::string url = file_url(package);
  constexpr const char* kContentType = "com.corvana.inputmethod.skin";
  // A thumbnail gets `size` as both width and height; a preview takes no size.
  result.status = kind == RequestKind::Preview
                      ? (*generator)->GeneratePreviewForURL(generator, &host.request, url.c_str(), kContentType, nullptr)
                      : (*generator)->GenerateThumbnailForURL(generator, &host.request, url.c_str(), kContentType,
                                                              nullptr, KepQLSize{size, size});
  (*generator)->Release(generator);
  result.failure = std::move(host.failure);
  result.contexts = host.contexts;
  // A context that was made but never flushed is dropped, so `picture` stays empty and only
  // `status` and `failure` remain.
  if (host.flushed) result.picture = std::move(host.context);
  return result;
}

}  // namespace quicklook
