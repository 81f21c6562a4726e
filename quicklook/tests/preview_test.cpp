// Previews and thumbnails drawn by the staged plug-in, in this process and through
// kep-qlmanage: the five numbered sample candidates with the skin, nothing left in the temporary
// folder, same-named packages at once, and hostile packages refused.
#include <sys/stat.h>

#include <thread>

#include "candidatewindow/skin/skin_package.h"
#include "platform/gfx/image.h"
#include "quicklook/preview_page.h"
#include "quicklook/tests/previewer_fixture.h"

namespace quicklook::previewtest {
namespace {

using kepskin::testing::ZipEntry;

// What the renderer itself draws for the package's skin with the sample page.
struct Expected {
  platform::gfx::Surface page;
  // The candidate labels the view actually showed, used to check that five numbered candidates
  // were drawn.
  std::vector<std::string> labels;
};

// Unpacks the package into scratch/expected-skin with the installer, draws the sample page with a
// fresh view, removes the unpacked copy and returns the page with its labels; a failed draw throws
// with the reason.
Expected renderer_page(const fs::path& package, const fs::path& scratch) {
  const fs::path skin = scratch / "expected-skin";
  std::string message;
  EXPECT_EQ(kepskin::installSkinFile(package.string(), skin.string(), message), kepskin::kPackageInstalled) << message;
  kepskin::QBorderlessView view;
  std::string why;
  std::optional<platform::gfx::Surface> page = draw_sample_page(view, skin, why);
  if (!page) throw std::runtime_error(why);
  std::error_code ignored;
  fs::remove_all(skin, ignored);
  return {*page, view.shownLabels};
}

class PreviewTest : public PreviewerTest {};

TEST_F(PreviewTest, PreviewAndThumbnailDrawTheFiveNumberedCandidatesWithTheSkin) {
  const fs::path skin = package("a", "Red.ssf", kRed);
  const Expected expected = renderer_page(skin, scratch_);
  // The first label has no leading space and each later one has one, as the view shows them.
  EXPECT_EQ(expected.labels, (std::vector<std::string>{"1.输入法", " 2.输入", " 3.书", " 4.数", " 5.树"}));

  const GeneratedPicture preview = generate(staged_library(), RequestKind::Preview, skin);
  ASSERT_EQ(preview.status, 0) << preview.failure;
  ASSERT_TRUE(preview.picture);
  // The preview asks the host for exactly one drawing context.
  EXPECT_EQ(preview.contexts, 1);
  const GeneratedPicture thumbnail = generate(staged_library(), RequestKind::Thumbnail, skin, 64);
  ASSERT_EQ(thumbnail.status, 0) << thumbnail.failure;
  ASSERT_TRUE(thumbnail.picture);

  // The plug-in must match the renderer pixel for pixel, and the thumbnail, requested at size 64,
  // must match the preview, so at this level the size does not change the drawn page.
  EXPECT_TRUE(same_pixels(*preview.picture, expected.page));
  EXPECT_TRUE(same_pixels(*thumbnail.picture, *preview.picture));
  // A real picture: wider than tall, the skin's colour for most of it, and text on it.
  EXPECT_GT(preview.picture->width(), 150);
  EXPECT_GT(preview.picture->height(), 20);
  const int area = preview.picture->width() * preview.picture->height();
  // For example, a 300 × 40 picture has area 12000, so more than 4000 pixels must be within 8 of
  // kRed; more than ten colours show that text was drawn.
  EXPECT_GT(count_near(*preview.picture, kRed), area / 3);
  EXPECT_GT(distinct_pixels(*preview.picture), 10u);
  // Every request must remove whatever it put in TMPDIR.
  EXPECT_TRUE(folder_entries(tmpdir_).empty());
}

TEST_F(PreviewTest, TheSampleLineIsLongerThanAShorterOne) {
  // Five candidates, not fewer: the drawn line spans what the five labels measure.
  const fs::path skin = package("a", "Red.ssf", kRed);
  const GeneratedPicture preview = generate(staged_library(), RequestKind::Preview, skin);
  ASSERT_TRUE(preview.picture) << preview.failure;
  // Unpacks the same package again and draws only the first four labels of the sample by hand,
  // with the same scheme, fixed numbering and single page.
  const fs::path unpacked = scratch_ / "four";
  std::string message;
  ASSERT_EQ(kepskin::installSkinFile(skin.string(), unpacked.string(), message), kepskin::kPackageInstalled);
  kepskin::QBorderlessView view;
  ASSERT_EQ(view.setSkinFile(unpacked), 0);
  view.schemeMode = 1;
  view.fixedNumbering = true;
  view.page = view.total = 1;
  view.setScheme("scheme_h1");
  // Candidates are separated by the byte 0x01 in this string.
  view.displayCandidateString("输入法\x01输入\x01书\x01数", kSampleTitle, {1, 1}, 0);
  ASSERT_TRUE(view.layerImage);
  // A preview only as wide as the four-label line would mean the sample lost a candidate.
  EXPECT_GT(preview.picture->width(), view.layerImage->width());
}

TEST_F(PreviewTest, AFileUrlWithEscapesReachesThePackage) {
  // A literal %25 in the file name must survive the URL round trip: escaping gives %2525, and one
  // decode gives %25 back, next to a space and a non-ASCII character.
  const fs::path skin = package("with space", "红 skin%25.ssf", kRed);
  const GeneratedPicture preview = generate(staged_library(), RequestKind::Preview, skin);
  EXPECT_EQ(preview.status, 0) << preview.failure;
  EXPECT_TRUE(preview.picture);
}

TEST(PluginInstances, EachInstanceHasATableOfItsOwn) {
  KepUUIDBytes type{};
  KepUUIDBytes callbacks{};
  ASSERT_EQ(kep_uuid_parse(KEP_QL_GENERATOR_TYPE, &type), 0);
  ASSERT_EQ(kep_uuid_parse(KEP_QL_CALLBACKS_INTERFACE, &callbacks), 0);
  auto first = static_cast<QLGeneratorInstanceRef>(staged_library().factory()(nullptr, &type));
  auto second = static_cast<QLGeneratorInstanceRef>(staged_library().factory()(nullptr, &type));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Compares the table pointers, not the instances, so each instance must have a table of its own.
  EXPECT_NE(*first, *second);
  void* out = nullptr;
  // Querying the first fills only its table while the second's stays empty; the first then holds
  // two references and needs two releases.
  ASSERT_EQ((*first)->QueryInterface(first, callbacks, &out), KEP_S_OK);
  EXPECT_NE((*first)->GeneratePreviewForURL, nullptr);
  EXPECT_EQ((*second)->GeneratePreviewForURL, nullptr);
  EXPECT_EQ((*first)->Release(first), 1u);
  EXPECT_EQ((*first)->Release(first), 0u);
  EXPECT_EQ((*second)->Release(second), 0u);
}

// A bundle is loaded only through the factory its Info.plist names for the generator type.
TEST_F(PreviewTest, ABundleWithoutAGeneratorFactoryIsNotLoaded) {
  // Each of the three plists below breaks one link from the generator type to an exported factory:
  // no CFPlugInTypes, a types entry keyed by another id, or a factory name the executable does not
  // export.
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>CFBundleExecutable</key><string>KepSkinPreviewer</string>";
  const std::string factories =
      "<key>CFPlugInFactories</key><dict><key>" KEP_QL_SKIN_FACTORY "</key><string>%s</string></dict>";
  const std::string types = "<key>CFPlugInTypes</key><dict><key>%s</key><array><string>" KEP_QL_SKIN_FACTORY
                            "</string></array></dict>";
  // Replaces the first %s in its own copy of the template with value.
  const auto fill = [](std::string text, const std::string& value) { return text.replace(text.find("%s"), 2, value); };
  const struct {
    const char* name;
    std::string plist;
  } cases[] = {
      {"no types", head + fill(factories, "QuickLookGeneratorPluginFactory") + "</dict></plist>"},
      {"other type", head + fill(factories, "QuickLookGeneratorPluginFactory") + fill(types, KEP_QL_SKIN_FACTORY) +
                         "</dict></plist>"},
      {"unknown function", head + fill(factories, "NoSuchFactory") + fill(types, KEP_QL_GENERATOR_TYPE) +
                               "</dict></plist>"},
  };
  for (const auto& c : cases) {
    const fs::path bundle = scratch_ / c.name / "Broken.qlgenerator";
    fs::create_directories(bundle / "Contents/MacOS");
    kepskin::testing::write_bytes(bundle / "Contents/Info.plist", c.plist);
    // The real executable is copied so that only the Info.plist differs from the staged bundle.
    fs::copy_file(fs::path(KEP_SKIN_PREVIEWER_BUNDLE) / "Contents/MacOS/KepSkinPreviewer",
                  bundle / "Contents/MacOS/KepSkinPreviewer");
    std::string why;
    EXPECT_FALSE(GeneratorLibrary::open(bundle, why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
  std::string why;
  // The staged bundle itself must still open, so the failures above come from the plists.
  EXPECT_TRUE(GeneratorLibrary::open(KEP_SKIN_PREVIEWER_BUNDLE, why)) << why;
}

TEST(FileUrl, LocalPathsOnly) {
  // Only file URLs with no host or localhost give a path; percent escapes are decoded, %2f
  // included as a slash, while a truncated escape, non-hex digits, an encoded NUL, another host, a
  // missing path or an empty string are refused with a reason.
  struct Case {
    const char* url;
    const char* path;  // null: refused
  } cases[] = {
      {"file:///tmp/a.ssf", "/tmp/a.ssf"},
      {"file://localhost/tmp/a%20b.ssf", "/tmp/a b.ssf"},
      {"file:///%E7%BA%A2.ssf", "/红.ssf"},
      {"file:///a%2fb", "/a/b"},
      {"http://example/a.ssf", nullptr},
      {"file://other/tmp/a.ssf", nullptr},
      {"file://", nullptr},
      {"file:///a%2", nullptr},
      {"file:///a%zz", nullptr},
      {"file:///a%00b", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::optional<fs::path> path = path_from_file_url(c.url, why);
    if (c.path == nullptr) {
      EXPECT_FALSE(path) << c.url;
      EXPECT_FALSE(why.empty()) << c.url;
    } else {
      ASSERT_TRUE(path) << c.url << ": " << why;
      EXPECT_EQ(path->string(), c.path);
    }
  }
  // file_url escapes the space as %20, the percent sign as %25 and each UTF-8 byte of 红 in
  // upper-case hex, and path_from_file_url turns the result back into the same path.
  EXPECT_EQ(file_url("/tmp/a b%/红.ssf"), "file:///tmp/a%20b%25/%E7%BA%A2.ssf");
  std::string why;
  EXPECT_EQ(path_from_file_url(file_url("/tmp/a b%/红.ssf"), why)->string(), "/tmp/a b%/红.ssf");
}

TEST_F(PreviewTest, SameNamedPackagesPreviewedAtOnceKeepTheirOwnSkins) {
  const fs::path red = package("one", "Skin.ssf", kRed);
  const fs::path blue = package("two", "Skin.ssf", kBlue);
  // Both packages are named Skin.ssf and differ only in folder and colour; a preview and a
  // thumbnail run on two threads at once, for three rounds.
  for (int round = 0; round < 3; ++round) {
    GeneratedPicture pictures[2];
    std::thread first([&] { pictures[0] = generate(staged_library(), RequestKind::Preview, red); });
    std::thread second([&] { pictures[1] = generate(staged_library(), RequestKind::Thumbnail, blue); });
    first.join();
    second.join();
    ASSERT_TRUE(pictures[0].picture) << pictures[0].failure;
    ASSERT_TRUE(pictures[1].picture) << pictures[1].failure;
    // A red picture holding any blue pixel, or the reverse, means one request drew the other's
    // skin.
    EXPECT_GT(count_near(*pictures[0].picture, kRed), 0);
    EXPECT_EQ(count_near(*pictures[0].picture, kBlue), 0);
    EXPECT_GT(count_near(*pictures[1].picture, kBlue), 0);
    EXPECT_EQ(count_near(*pictures[1].picture, kRed), 0);
  }
  EXPECT_TRUE(folder_entries(tmpdir_).empty());
}

// Packages that must not be drawn: each is refused with a reason, asks for no context, writes
// nothing outside and leaves no temporary folder.
TEST_F(PreviewTest, HostileAndBrokenPackagesAreRefused) {
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    const char* reason;
  };
  const std::string ini = "[scheme_h1]\npic=bar.png\n";
  // An entry climbing out with ../, an absolute path into scratch, a symbolic link (mode 0120777
  // is the POSIX link type with all permissions) and a package with no skin.ini.
  const std::vector<Case> cases{
      {"parent", {{"skin.ini", ini}, {"../escaped.txt", "x"}}, "refused"},
      {"absolute", {{"skin.ini", ini}, {(scratch_ / "absolute.txt").string(), "x"}}, "refused"},
      {"link", {{"skin.ini", ini}, {"evil", (scratch_ / "linked").string(), 0120777u}}, "refused"},
      {"no-ini", {{"readme.txt", "not a skin"}}, "refused"},
  };
  for (const Case& c : cases) {
    const fs::path archive = scratch_ / "in" / (std::string(c.name) + ".ssf");
    fs::create_directories(archive.parent_path());
    kepskin::testing::write_zip(archive, c.entries);
    // Both request kinds must refuse each package with KEP_QL_PACKAGE_UNUSABLE, no picture and no
    // context asked for, and with a message holding both the reason and the archive's path.
    for (const RequestKind kind : {RequestKind::Preview, RequestKind::Thumbnail}) {
      const GeneratedPicture result = generate(staged_library(), kind, archive);
      EXPECT_EQ(result.status, KEP_QL_PACKAGE_UNUSABLE) << c.name;
      EXPECT_FALSE(result.picture) << c.name;
      EXPECT_EQ(result.contexts, 0) << c.name;
      EXPECT_NE(result.failure.find(c.reason), std::string::npos) << c.name << ": " << result.failure;
      EXPECT_NE(result.failure.find(archive.string()), std::string::npos) << result.failure;
    }
    EXPECT_TRUE(folder_entries(tmpdir_).empty()) << c.name;
  }
  EXPECT_FALSE(fs::exists(scratch_ / "escaped.txt"));
  EXPECT_FALSE(fs::exists(scratch_ / "in" / "escaped.txt"));
  EXPECT_FALSE(fs::exists(scratch_ / "absolute.txt"));
  // symlink_status is used so that a link whose target is missing still counts as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_ / "linked")));

  // A file named .ssf that is not a zip archive must be refused the same way.
  const fs::path not_zip = scratch_ / "in" / "text.ssf";
  kepskin::testing::write_bytes(not_zip, "just some text, not an archive");
  const GeneratedPicture result = generate(staged_library(), RequestKind::Preview, not_zip);
  EXPECT_EQ(result.status, KEP_QL_PACKAGE_UNUSABLE);
  EXPECT_FALSE(result.picture);
  EXPECT_FALSE(result.failure.empty());
  EXPECT_TRUE(folder_entries(tmpdir_).empty());
}

TEST_F(PreviewTest, AMissingPackageIsReportedNotDrawn) {
  // Only a nonzero status is required here, not a particular code.
  const GeneratedPicture result = generate(staged_library(), RequestKind::Preview, scratch_ / "missing.ssf");
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(result.picture);
  EXPECT_FALSE(result.failure.empty());
  EXPECT_TRUE(folder_entries(tmpdir_).empty());
}

// --- kep-qlmanage ---------------------------------------------------------------------------

TEST_F(PreviewTest, QlmanageWritesThePreviewAndAFittedThumbnail) {
  const fs::path skin = package("a", "Red.ssf", kRed);
  const GeneratedPicture in_process = generate(staged_library(), RequestKind::Preview, skin);
  ASSERT_TRUE(in_process.picture) << in_process.failure;

  const fs::path preview_png = scratch_ / "p.png";
  // The command writes the preview as a PNG, which must match the in-process preview pixel for
  // pixel.
  RunResult run = qlmanage({"-p", skin.string(), "-o", preview_png.string()}, "p");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string error;
  std::optional<platform::gfx::Surface> preview = platform::gfx::load_image(preview_png, &error);
  ASSERT_TRUE(preview) << error;
  EXPECT_TRUE(same_pixels(*preview, *in_process.picture));
  EXPECT_GT(distinct_pixels(*preview), 10u);

  const fs::path thumbnail_png = scratch_ / "t.png";
  run = qlmanage({"-t", skin.string(), "-o", thumbnail_png.string(), "-s", "96"}, "t");
  ASSERT_EQ(run.status, 0) << run.err;
  std::optional<platform::gfx::Surface> thumbnail = platform::gfx::load_image(thumbnail_png, &error);
  ASSERT_TRUE(thumbnail) << error;
  EXPECT_EQ(thumbnail->width(), 96);  // the line is wider than tall: its width fits the size
  // A 300 × 40 page gives 40 × 96 / 300 = 12.8, and adding 0.5 before truncating rounds it to 13;
  // the check allows 1 pixel either way and never expects less than 1.
  const int expected_height = static_cast<int>(in_process.picture->height() * 96.0 / in_process.picture->width() + 0.5);
  EXPECT_NEAR(thumbnail->height(), std::max(1, expected_height), 1);
  // Scaling blends colours, so a quarter of the pixels near kRed and more than four colours are
  // enough.
  EXPECT_GT(count_near(*thumbnail, kRed), thumbnail->width() * thumbnail->height() / 4);
  EXPECT_GT(distinct_pixels(*thumbnail), 4u);
  EXPECT_TRUE(folder_entries(tmpdir_).empty());
}

TEST_F(PreviewTest, QlmanageRefusesAHostilePackage) {
  const fs::path archive = scratch_ / "in" / "Evil.ssf";
  fs::create_directories(archive.parent_path());
  kepskin::testing::write_zip(archive, {{"skin.ini", "[scheme_h1]\n"}, {"../../owned.txt", "x"}});
  const fs::path out = scratch_ / "evil.png";
  const RunResult run = qlmanage({"-p", archive.string(), "-o", out.string()});
  // Status 1 means the package was refused; stderr must say refused and name the file, and neither
  // a PNG nor the escaped file may appear.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Evil.ssf"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(scratch_ / "owned.txt"));
  EXPECT_TRUE(folder_entries(tmpdir_).empty());
}

TEST_F(PreviewTest, QlmanageSameNamedPackagesAtOnce) {
  const fs::path red = package("one", "Skin.ssf", kRed);
  const fs::path blue = package("two", "Skin.ssf", kBlue);
  for (int round = 0; round < 3; ++round) {
    const std::string tag = std::to_string(round);
    const fs::path outputs[2] = {scratch_ / ("red" + tag + ".png"), scratch_ / ("blue" + tag + ".png")};
    const fs::path logs[4] = {scratch_ / "r.out", scratch_ / "r.err", scratch_ / "b.out", scratch_ / "b.err"};
    // Two kep-qlmanage children run at once, both with tmpdir_ as TMPDIR and each with its own
    // logs; the outputs are named by round, so no round reads an earlier picture.
    const pid_t first = start_qlmanage({"-p", red.string(), "-o", outputs[0].string()}, tmpdir_, logs[0], logs[1]);
    const pid_t second = start_qlmanage({"-t", blue.string(), "-o", outputs[1].string(), "-s", "400"}, tmpdir_,
                                        logs[2], logs[3]);
    // Both children are started before either is awaited, so the two runs overlap.
    const RunResult a = finish_qlmanage(first, logs[0], logs[1]);
    const RunResult b = finish_qlmanage(second, logs[2], logs[3]);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    std::string error;
    const auto red_picture = platform::gfx::load_image(outputs[0], &error);
    const auto blue_picture = platform::gfx::load_image(outputs[1], &error);
    ASSERT_TRUE(red_picture && blue_picture) << error;
    EXPECT_GT(count_near(*red_picture, kRed), 0);
    EXPECT_EQ(count_near(*red_picture, kBlue), 0);
    EXPECT_GT(count_near(*blue_picture, kBlue), 0);
    EXPECT_EQ(count_near(*blue_picture, kRed), 0);
  }
  EXPECT_TRUE(folder_entries(tmpdir_).empty());
}

TEST_F(PreviewTest, QlmanageArguments) {
  const fs::path skin = package("a", "Red.ssf", kRed);
  const fs::path out = scratch_ / "o.png";
  // Each of these is a usage error and must exit with status 2 and a message on stderr.
  const std::vector<std::vector<std::string>> wrong{
      {"-p", skin.string()},                                  // no output
      {skin.string(), "-o", out.string()},                    // neither -p nor -t
      {"-p", "-t", skin.string(), "-o", out.string()},        // both
      {"-t", skin.string(), "-o", out.string(), "-s", "0"},   // no size
      {"-t", skin.string(), "-o", out.string(), "-s", "9x"},  // not a number
  };
  for (const auto& arguments : wrong) {
    const RunResult run = qlmanage(arguments);
    // The argument count is printed only to tell the failing case apart.
    EXPECT_EQ(run.status, 2) << arguments.size();
    EXPECT_FALSE(run.err.empty());
  }
  // A package that does not exist is a run failure: status 1, the file named on stderr, and no
  // output written.
  const RunResult missing = qlmanage({"-p", (scratch_ / "none.ssf").string(), "-o", out.string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.ssf"), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace quicklook::previewtest
