// The plug-in's C entry points as a host reaches them: the factory, the interface query, the
// reference count shared by threads, and requests a host cannot serve.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "quicklook/tests/previewer_fixture.h"

namespace quicklook::previewtest {
namespace {

// Every test reaches the plug-in through the one bundle opened for the whole process, so its
// live-instance count is shared across tests and only differences are compared.
const GeneratorLibrary& library() { return staged_library(); }

template <typename Function>
Function entry(const char* name) {
  // Throws when the bundle lacks the name, so a missing export fails the test with the symbol's
  // name instead of calling through null.
  void* found = library().symbol(name);
  if (found == nullptr) throw std::runtime_error(std::string("the plug-in does not export ") + name);
  return reinterpret_cast<Function>(found);
}

// Counts instances not yet released; tests read it before and after to prove that the last Release
// frees the instance.
int live_instances() { return entry<int (*)()>("KepSkinPreviewerLiveInstances")(); }

KepUUIDBytes uuid(const char* text) {
  KepUUIDBytes bytes{};
  // A nonzero result from the parser means the text is not a UUID.
  if (kep_uuid_parse(text, &bytes) != 0) throw std::runtime_error(std::string("bad uuid ") + text);
  return bytes;
}

QLGeneratorInstanceRef make_instance() {
  const KepUUIDBytes type = uuid(KEP_QL_GENERATOR_TYPE);
  // Callers must check for null and release what they get.
  return static_cast<QLGeneratorInstanceRef>(library().factory()(nullptr, &type));
}

TEST(PreviewerEntryPoints, FactoryMakesGeneratorsOnlyForTheGeneratorType) {
  const int before = live_instances();
  const KepUUIDBytes other = uuid(KEP_QL_CALLBACKS_INTERFACE);
  // Another type, or none at all, must yield null and leave the live count unchanged.
  EXPECT_EQ(library().factory()(nullptr, &other), nullptr);
  EXPECT_EQ(library().factory()(nullptr, nullptr), nullptr);
  EXPECT_EQ(live_instances(), before);

  QLGeneratorInstanceRef instance = make_instance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(live_instances(), before + 1);
  // A fresh instance holds one reference and no generator calls until the query fills them.
  EXPECT_EQ((*instance)->GeneratePreviewForURL, nullptr);
  // AddRef and Release return the new count: 1 goes to 2, then back to 1, and reaching 0 frees the
  // instance.
  EXPECT_EQ((*instance)->AddRef(instance), 2u);
  EXPECT_EQ((*instance)->Release(instance), 1u);
  EXPECT_EQ((*instance)->Release(instance), 0u);
  EXPECT_EQ(live_instances(), before);
}

TEST(PreviewerEntryPoints, QueryForAnUnknownInterfaceEmptiesTheOutPointer) {
  QLGeneratorInstanceRef instance = make_instance();
  ASSERT_NE(instance, nullptr);
  int sentinel = 0;
  // The generator type itself and the skin factory id are refused too; only the callbacks
  // interface answers.
  for (const char* iid : {KEP_QL_GENERATOR_TYPE, KEP_QL_SKIN_FACTORY, "00000000-0000-0000-C000-000000000046"}) {
    SCOPED_TRACE(iid);
    // Primed with a non-null address, so the check proves that the failed query wrote null rather
    // than leaving it alone.
    void* out = &sentinel;
    EXPECT_EQ((*instance)->QueryInterface(instance, uuid(iid), &out), KEP_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  // A failed query adds no reference: one release frees the instance.
  EXPECT_EQ((*instance)->GenerateThumbnailForURL, nullptr);
  EXPECT_EQ((*instance)->Release(instance), 0u);

  // The exported query behaves the same as the table's.
  auto exported = entry<KepHRESULT (*)(void*, KepUUIDBytes, void**)>("QuickLookGeneratorQueryInterface");
  instance = make_instance();
  void* out = &sentinel;
  EXPECT_EQ(exported(instance, uuid(KEP_QL_SKIN_FACTORY), &out), KEP_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ((*instance)->Release(instance), 0u);
}

TEST(PreviewerEntryPoints, QueryForTheCallbacksFillsTheTableAndAddsAReference) {
  QLGeneratorInstanceRef instance = make_instance();
  ASSERT_NE(instance, nullptr);
  void* out = nullptr;
  ASSERT_EQ((*instance)->QueryInterface(instance, uuid(KEP_QL_CALLBACKS_INTERFACE), &out), KEP_S_OK);
  // Success returns the instance itself and fills the four callbacks with the library's exported
  // functions.
  EXPECT_EQ(out, static_cast<void*>(instance));
  EXPECT_EQ((*instance)->GeneratePreviewForURL, entry<void*>("GeneratePreviewForURL"));
  EXPECT_EQ(reinterpret_cast<void*>((*instance)->GenerateThumbnailForURL), library().symbol("GenerateThumbnailForURL"));
  EXPECT_NE((*instance)->CancelPreviewGeneration, nullptr);
  EXPECT_NE((*instance)->CancelThumbnailGeneration, nullptr);
  // Lower-case hex names the same interface.
  void* again = nullptr;
  ASSERT_EQ((*instance)->QueryInterface(instance, uuid("865af5e0-6d30-4345-951b-d37105754f2d"), &again), KEP_S_OK);
  // Each successful query added a reference, giving 3 after two queries, so three releases reach
  // 0.
  EXPECT_EQ((*instance)->Release(instance), 2u);
  EXPECT_EQ((*instance)->Release(instance), 1u);
  EXPECT_EQ((*instance)->Release(instance), 0u);
}

TEST(PreviewerEntryPoints, ReferenceCountHoldsUnderThreads) {
  const int before = live_instances();
  QLGeneratorInstanceRef instance = make_instance();
  ASSERT_NE(instance, nullptr);
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // With kRounds = 20000, each thread adds 20000 references and drops 10000, a net 10000.
    threads.emplace_back([instance] {
      for (int i = 0; i < kRounds; ++i) (*instance)->AddRef(instance);
      for (int i = 0; i < kRounds / 2; ++i) (*instance)->Release(instance);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Every lost update would show here as a count off by the lost amount.
  EXPECT_EQ((*instance)->AddRef(instance), 1u + kThreads * (kRounds - kRounds / 2) + 1u);
  uint32_t left = 0;
  // Only the last of the 80002 results is kept, and it must be 0.
  for (int i = 0; i < kThreads * (kRounds - kRounds / 2) + 2; ++i) left = (*instance)->Release(instance);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(live_instances(), before);
}

class PreviewerRequests : public PreviewerTest {};

TEST_F(PreviewerRequests, BadRequestsAreAnsweredWithAReason) {
  const fs::path package = this->package("a", "a.ssf", kRed);
  QLGeneratorInstanceRef instance = make_instance();
  void* out = nullptr;
  // The query's extra reference is dropped at once, leaving the single one that the final Release
  // must bring to 0.
  ASSERT_EQ((*instance)->QueryInterface(instance, uuid(KEP_QL_CALLBACKS_INTERFACE), &out), KEP_S_OK);
  (*instance)->Release(instance);

  // The request's host field points back here so the capture-less callbacks, which must convert to
  // function pointers, can record what happened.
  struct Host {
    KepQLRequest request{};
    std::string failure;
    int contexts = 0;
  } host;
  host.request.abi_version = KEP_QL_REQUEST_ABI;
  host.request.host = &host;
  // A host that has no context to give.
  host.request.create_context = [](KepQLRequest* request, KepQLSize, int, const void*) -> cairo_surface_t* {
    ++static_cast<Host*>(request->host)->contexts;
    return nullptr;
  };
  // Flushing is never reached, since no context was given; reaching it fails the test.
  host.request.flush_context = [](KepQLRequest*, cairo_surface_t*) { FAIL() << "nothing to flush"; };
  host.request.report_failure = [](KepQLRequest* request, const char* message) {
    static_cast<Host*>(request->host)->failure = message;
  };
  const std::string url = file_url(package);
  EXPECT_EQ((*instance)->GeneratePreviewForURL(instance, &host.request, url.c_str(), "", nullptr),
            KEP_QL_DRAWING_FAILED);
  EXPECT_EQ(host.contexts, 1);
  EXPECT_NE(host.failure.find("no drawing context"), std::string::npos) << host.failure;

  // Each URL is refused before any drawing with KEP_QL_BAD_ARGUMENT and a message containing its
  // reason.
  const struct {
    std::string url;
    const char* reason;
  } bad_urls[] = {
      {"http://example.invalid/a.ssf", "not a file URL"},
      {"file://elsewhere/a.ssf", "not a local file URL"},
      {"file:///a%2", "broken escape"},
      {"file:///a%00b.ssf", "NUL byte"},
  };
  for (const auto& bad : bad_urls) {
    SCOPED_TRACE(bad.url);
    host.failure.clear();
    EXPECT_EQ((*instance)->GenerateThumbnailForURL(instance, &host.request, bad.url.c_str(), "", nullptr, {}),
              KEP_QL_BAD_ARGUMENT);
    EXPECT_NE(host.failure.find(bad.reason), std::string::npos) << host.failure;
  }
  // A null request is refused outright.
  EXPECT_EQ((*instance)->GeneratePreviewForURL(instance, nullptr, url.c_str(), "", nullptr), KEP_QL_BAD_ARGUMENT);
  EXPECT_EQ((*instance)->Release(instance), 0u);
  EXPECT_TRUE(folder_entries(tmpdir_).empty());
}

}  // namespace
}  // namespace quicklook::previewtest
