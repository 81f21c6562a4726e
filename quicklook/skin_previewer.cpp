// The skin previewer plug-in: its factory, interface query and reference counting, and the two
// generator calls that unpack a skin package into a private folder, draw the sample page with
// the skin's horizontal layout into the host's context, and remove the folder again.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "candidatewindow/skin/q_borderless_view.h"
#include "candidatewindow/skin/skin_ini.h"
#include "candidatewindow/skin/skin_log.h"
#include "candidatewindow/skin/skin_package.h"
#include "platform/files.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/surface.h"
#include "quicklook/preview_page.h"
#include "quicklook/ql_generator.h"

// Unmangled, visible names let a host find these functions with `dlsym`.
#define KEP_QL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;

// `interface` must stay the first member so that a pointer to an instance also works as a
// `QLGeneratorInstanceRef`; instances live in malloc'd memory built with placement new and are
// torn down in `release`.
struct PluginInstance {
  QLGeneratorInterfaceStruct* interface;  // first: hosts call through (*instance)->...
  KepUUIDBytes factoryID;
  // Starts at 1 for the factory's caller.
  std::atomic<uint32_t> refCount;
};

// False when `text` does not parse.
bool same_uuid(const KepUUIDBytes& a, const char* text) {
  KepUUIDBytes b{};
  return kep_uuid_parse(text, &b) == 0 && std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

// The instances alive for this plug-in's factory; the library must not go while one lives.
std::atomic<int> live_instances{0};

KepHRESULT query_interface(void* thisInstance, KepUUIDBytes iid, void** ppv);
uint32_t add_ref(void* thisInstance);
uint32_t release(void* thisInstance);
KepOSStatus generate(const char* url, KepQLRequest* request);

}  // namespace

// The generator calls; the thumbnail is drawn as the preview is, whatever largest size is asked.
KEP_QL_EXPORT KepOSStatus GenerateThumbnailForURL(void*, QLThumbnailRequestRef thumbnail, const char* url,
                                                  const char*, const void*, KepQLSize) {
  // The requested largest size is ignored and the page keeps its own size.
  return generate(url, thumbnail);
}

KEP_QL_EXPORT KepOSStatus GeneratePreviewForURL(void*, QLPreviewRequestRef preview, const char* url, const char*,
                                                const void*) {
  return generate(url, preview);
}

// Nothing to cancel: `generate` runs to its end within the call.
KEP_QL_EXPORT void CancelThumbnailGeneration(void*, QLThumbnailRequestRef) {}
KEP_QL_EXPORT void CancelPreviewGeneration(void*, QLPreviewRequestRef) {}

namespace {

// The generator slots stay null until `query_interface` fills them; the factory gives each
// instance its own copy of this table.
const QLGeneratorInterfaceStruct myInterfaceFtbl = {
    nullptr, query_interface, add_ref, release, nullptr, nullptr, nullptr, nullptr,
};

void report(KepQLRequest* request, const std::string& message) {
  if (request != nullptr && request->report_failure != nullptr) request->report_failure(request, message.c_str());
}

// The ABI version and both context callbacks are required; `report_failure` is optional because
// `report` checks for it.
bool usable_request(const KepQLRequest* request) {
  return request != nullptr && request->abi_version == KEP_QL_REQUEST_ABI && request->create_context != nullptr &&
         request->flush_context != nullptr;
}

// Draws the laid-out page into a context the host makes for it, then hands it back.
KepOSStatus draw_into_request(const platform::gfx::Surface& page, KepQLRequest* request) {
  // The context is asked at the page's own size, so the page is drawn at 1:1.
  const KepQLSize size{static_cast<double>(page.width()), static_cast<double>(page.height())};
  cairo_surface_t* context = request->create_context(request, size, 0, nullptr);
  if (context == nullptr) {
    report(request, "the host gave no drawing context of " + std::to_string(page.width()) + " x " +
                        std::to_string(page.height()));
    return KEP_QL_DRAWING_FAILED;
  }
  // Null when the host's surface is not an image surface.
  std::optional<platform::gfx::Surface> target = platform::gfx::Surface::adopt(context);
  if (!target) {
    report(request, "the host's drawing context is not an image surface");
    return KEP_QL_DRAWING_FAILED;
  }
  {
    // The canvas block and `target.reset()` end the plug-in's hold on the surface before
    // `flush_context` hands it back to the host.
    platform::gfx::Canvas canvas(*target);
    canvas.draw(page, {0, 0, size.width, size.height});
  }
  target.reset();
  request->flush_context(request, context);
  return 0;
}

KepOSStatus generate(const char* url, KepQLRequest* request) {
  // An unusable request is answered without calling any of its callbacks.
  if (!usable_request(request)) return KEP_QL_BAD_ARGUMENT;
  std::string why;
  // A null URL becomes the empty string, which is refused as not a file URL.
  const std::optional<fs::path> package = quicklook::path_from_file_url(url == nullptr ? "" : url, why);
  if (!package) {
    report(request, why);
    return KEP_QL_BAD_ARGUMENT;
  }
  // The folder's destructor removes the unpacked skin on every return below, success included.
  quicklook::PreviewFolder folder;
  if (!folder.create(why)) {
    report(request, why);
    return KEP_QL_NO_TEMPORARY_FOLDER;
  }
  const std::optional<fs::path> skin = folder.unpack(*package, why);
  if (!skin) {
    report(request, why);
    return KEP_QL_PACKAGE_UNUSABLE;
  }
  // The view lives for this request only: concurrent requests share nothing.
  kepskin::QBorderlessView view;
  const std::optional<platform::gfx::Surface> page = quicklook::draw_sample_page(view, *skin, why);
  if (!page) {
    // The package's file name is prefixed so the host's message names the skin.
    report(request, package->filename().string() + ": " + why);
    return KEP_QL_PACKAGE_UNUSABLE;
  }
  return draw_into_request(*page, request);
}

KepHRESULT query_interface(void* thisInstance, KepUUIDBytes iid, void** ppv) {
  if (ppv == nullptr) return KEP_E_NOINTERFACE;
  *ppv = nullptr;
  auto* instance = static_cast<PluginInstance*>(thisInstance);
  // Only the callbacks interface is served; for any other ID, `*ppv` stays null.
  if (instance == nullptr || !same_uuid(iid, KEP_QL_CALLBACKS_INTERFACE)) return KEP_E_NOINTERFACE;
  instance->interface->GenerateThumbnailForURL = GenerateThumbnailForURL;
  instance->interface->CancelThumbnailGeneration = CancelThumbnailGeneration;
  instance->interface->GeneratePreviewForURL = GeneratePreviewForURL;
  instance->interface->CancelPreviewGeneration = CancelPreviewGeneration;
  // A successful query adds a reference that the caller owns and must release.
  add_ref(instance);
  *ppv = instance;
  return KEP_S_OK;
}

uint32_t add_ref(void* thisInstance) {
  auto* instance = static_cast<PluginInstance*>(thisInstance);
  return instance->refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t release(void* thisInstance) {
  auto* instance = static_cast<PluginInstance*>(thisInstance);
  // `acq_rel` makes the thread that drops the last reference see the other threads' writes before
  // it frees the instance.
  const uint32_t left = instance->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // The last reference frees the table, destroys and frees the instance, and lowers the live
  // count.
  if (left == 0) {
    std::free(instance->interface);
    instance->~PluginInstance();
    std::free(instance);
    live_instances.fetch_sub(1, std::memory_order_relaxed);
  }
  return left;
}

}  // namespace

KEP_QL_EXPORT void* QuickLookGeneratorPluginFactory(const void*, const KepUUIDBytes* typeID) {
  // A null or different type ID makes no instance.
  if (typeID == nullptr || !same_uuid(*typeID, KEP_QL_GENERATOR_TYPE)) return nullptr;
  auto* table = static_cast<QLGeneratorInterfaceStruct*>(std::malloc(sizeof(QLGeneratorInterfaceStruct)));
  void* memory = std::malloc(sizeof(PluginInstance));
  // If either allocation fails, both are freed (freeing null does nothing) and null is returned.
  if (table == nullptr || memory == nullptr) {
    std::free(table);
    std::free(memory);
    return nullptr;
  }
  *table = myInterfaceFtbl;
  // The reference count starts at 1, owned by the caller of the factory.
  auto* instance = new (memory) PluginInstance{table, {}, {1}};
  kep_uuid_parse(KEP_QL_SKIN_FACTORY, &instance->factoryID);
  // Raised only after the instance is complete; `release` lowers it again when the last reference
  // goes.
  live_instances.fetch_add(1, std::memory_order_relaxed);
  return instance;
}

KEP_QL_EXPORT KepHRESULT QuickLookGeneratorQueryInterface(void* thisInstance, KepUUIDBytes iid, void** ppv) {
  return query_interface(thisInstance, iid, ppv);
}

KEP_QL_EXPORT uint32_t QuickLookGeneratorPluginAddRef(void* thisInstance) { return add_ref(thisInstance); }

KEP_QL_EXPORT uint32_t QuickLookGeneratorPluginRelease(void* thisInstance) { return release(thisInstance); }

// How many instances of the factory are alive: a host unloads the library only at 0.
KEP_QL_EXPORT int KepSkinPreviewerLiveInstances(void) { return live_instances.load(std::memory_order_relaxed); }
