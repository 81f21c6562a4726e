// Files a user or another program can place are read only when they are regular files of a
// bounded size and, for property lists, of a bounded depth: a hostile one is refused at once,
// with its reason, never crashes or hangs the reader.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/plist.h"
#include "platform/plist_shape_check.h"
#include "platform/testing/hostile_plists.h"
#include "platform/tests/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string xml_nested(int depth) {
  std::string bytes = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < depth; ++i) bytes += "<array>";
  for (int i = 0; i < depth; ++i) bytes += "</array>";
  return bytes + "</plist>";
}

// A binary list of `count` objects, object i an array of the references `refs(i)` (one byte
// each); the root is object 0.
template <typename References>
std::string binary_arrays(int count, References refs) {
  std::string out = "bplist00";
  std::string offsets;
  for (int i = 0; i < count; ++i) {
    offsets.push_back(static_cast<char>(out.size() >> 8));
    offsets.push_back(static_cast<char>(out.size() & 0xff));
    const std::string children = refs(i);
    out.push_back(static_cast<char>(0xA0 | children.size()));
    out += children;
  }
  const std::size_t table = out.size();
  out += offsets;
  std::string trailer(32, '\0');
  trailer[6] = 2;  // offsets of two bytes
  trailer[7] = 1;  // references of one byte
  trailer[31 - 16] = static_cast<char>(count);
  trailer[30] = static_cast<char>(table >> 8);
  trailer[31] = static_cast<char>(table & 0xff);
  return out + trailer;
}

TEST(PlistShapeTest, NestingIsMeasuredBeforeParsing) {
  using plist::Shape;
  EXPECT_EQ(plist::check_shape(xml_nested(plist::kMaxNesting)), Shape::Acceptable);
  EXPECT_TRUE(plist::parse(xml_nested(plist::kMaxNesting)));
  EXPECT_EQ(plist::check_shape(xml_nested(plist::kMaxNesting + 1)), Shape::TooDeep);
  // Empty containers, comments and text that looks like tags do not count.
  EXPECT_EQ(plist::check_shape("<plist><!-- <array><array> --><array/><string>&lt;array&gt;"
                               "</string><dict></dict></plist>"),
            Shape::Acceptable);

  // A chain of arrays, each holding the next.
  const auto chain = [](int length) {
    return binary_arrays(length, [length](int i) {
      return i + 1 < length ? std::string(1, static_cast<char>(i + 1)) : std::string();
    });
  };
  EXPECT_EQ(plist::check_shape(chain(plist::kMaxNesting)), Shape::Acceptable);
  EXPECT_TRUE(plist::parse(chain(plist::kMaxNesting)));
  EXPECT_EQ(plist::check_shape(chain(plist::kMaxNesting + 1)), Shape::TooDeep);
  // An array holding itself.
  EXPECT_EQ(plist::check_shape(binary_arrays(1, [](int) { return std::string(1, '\0'); })),
            Shape::TooDeep);
  // Thirty levels of an array holding the next one twice: a tiny file that copies out to 2^30
  // objects.
  const std::string doubling = binary_arrays(31, [](int i) {
    return i < 30 ? std::string(2, static_cast<char>(i + 1)) : std::string();
  });
  EXPECT_EQ(plist::check_shape(doubling), Shape::TooLarge);
  EXPECT_FALSE(plist::parse(doubling));
}

// How many objects a parsed list holds, keys included, as libplist built them.
std::size_t objects_in(const plist::Value& value) {
  std::size_t count = 1;
  if (const auto* array = value.as_array()) {
    for (const auto& item : *array) count += objects_in(item);
  } else if (const auto* dictionary = value.as_dictionary()) {
    for (const auto& entry : dictionary->entries()) count += 1 + objects_in(entry.second);
  }
  return count;
}

// A chain of `levels` arrays whose counts stand behind `count_marker`, offsets and references
// `width` bytes wide.
std::string chain_behind(unsigned count_marker, int levels, int width) {
  std::vector<std::string> objects;
  for (int i = 0; i + 1 < levels; ++i) {
    objects.push_back(testing_support::wide_counted(
        0xA, count_marker, 1, {static_cast<std::uint64_t>(i + 1)}, width));
  }
  objects.emplace_back(1, static_cast<char>(0xA0));
  return testing_support::binary_list(objects, width);
}

// Every count marker, 0x10 (one byte) to 0x1F (32 KiB, of which libplist reads the last 8), is
// read at its full width: a chain one level too deep is refused whichever marker hides it, and
// one within the limit measures as many objects as libplist builds from it.
TEST(PlistShapeTest, CountsBehindEveryIntegerMarkerAreReadAtTheirWidth) {
  for (unsigned marker = 0x10; marker <= 0x1F; ++marker) {
    SCOPED_TRACE(testing::Message() << "marker 0x" << std::hex << marker);
    const std::string within = chain_behind(marker, plist::kMaxNesting, 4);
    const plist::BinaryMeasure measured = plist::measure_binary(within);
    ASSERT_EQ(measured.shape, plist::Shape::Acceptable);
    EXPECT_EQ(measured.nesting, plist::kMaxNesting);
    const auto parsed = plist::parse(within);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(measured.objects, objects_in(*parsed));
    EXPECT_EQ(plist::check_shape(chain_behind(marker, plist::kMaxNesting + 1, 4)),
              plist::Shape::TooDeep);
  }
}

// Offsets and references wider than 8 bytes count by their last 8, as libplist reads them.
TEST(PlistShapeTest, WideOffsetsAndReferencesAreReadAsLibplistReadsThem) {
  for (int width : {3, 8, 9, 16, 255}) {
    SCOPED_TRACE(width);
    const std::string within = chain_behind(0x10, 3, width);
    EXPECT_EQ(plist::measure_binary(within).objects, 3u);
    using plist::Array, plist::Value;
    EXPECT_EQ(plist::parse(within), Value(Array{Value(Array{Value(Array{})})}));
    EXPECT_EQ(plist::check_shape(chain_behind(0x13, plist::kMaxNesting + 1, width)),
              plist::Shape::TooDeep);
  }
}

// A dictionary naming one key and one array from many places: libplist copies each out again,
// and the measure counts every copy.
TEST(PlistShapeTest, SharedObjectsCountOncePerReference) {
  using testing_support::wide_counted;
  // 0: {k: 2, k2: 2, ...} with `pairs` entries, keys 1 and 3 alternating; 2: [4, 4, 4]; 4: "v".
  const auto shared = [](std::uint64_t pairs) {
    std::vector<std::uint64_t> references;
    for (std::uint64_t i = 0; i < pairs; ++i) references.push_back(i % 2 ? 3 : 1);
    for (std::uint64_t i = 0; i < pairs; ++i) references.push_back(2);
    return testing_support::binary_list(
        {wide_counted(0xD, 0x15, pairs, references, 3), "\x51k",
         wide_counted(0xA, 0x1F, 3, {4, 4, 4}, 3),
         "\x52k2", "\x51v"},
        3);
  };
  const plist::BinaryMeasure two = plist::measure_binary(shared(2));
  ASSERT_EQ(two.shape, plist::Shape::Acceptable);
  const auto parsed = plist::parse(shared(2));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(two.objects, objects_in(*parsed));
  EXPECT_EQ(two.objects, 1u + 2 * (1 + 4));
  EXPECT_EQ(two.nesting, 2);
  // Two keys named again and again: libplist builds every pair before the reader keeps one of
  // each. One pair more than the limit takes is refused.
  constexpr std::uint64_t kPairs = plist::kMaxExpandedObjects / 5;
  EXPECT_EQ(plist::measure_binary(shared(kPairs - 1)).objects, plist::kMaxExpandedObjects - 4);
  EXPECT_EQ(plist::check_shape(shared(kPairs)), plist::Shape::TooLarge);
}

// The lists a hostile file may be: arrays chaining 70,000 deep behind 0x14 counts, which took
// libplist's parser off the stack, and a 1 KB one doubling at each of 40 levels, which had it
// build without end.
TEST(PlistShapeTest, WideCountsCannotHideDepthOrExpansion) {
  const struct {
    const char* name;
    std::string bytes;
    plist::Shape shape;
    files::Refusal reason;
  } cases[] = {
      {"a chain", testing_support::hostile_binary_chain(), plist::Shape::TooDeep,
       files::Refusal::NestedTooDeeply},
      {"a doubling", testing_support::hostile_binary_doubling(), plist::Shape::TooLarge,
       files::Refusal::TooManyObjects},
  };
  testing_support::TempDir dir;
  for (const auto& hostile : cases) {
    SCOPED_TRACE(hostile.name);
    ASSERT_EQ(plist::check_shape(hostile.bytes), hostile.shape) << "not parsed: it would not end";
    EXPECT_FALSE(plist::parse(hostile.bytes));
    std::error_code error;
    ASSERT_TRUE(files::write_atomic(dir.path() / "imkkep.plist", hostile.bytes, error));
    EXPECT_FALSE(plist::read_file(dir.path() / "imkkep.plist", error));
    EXPECT_EQ(error, hostile.reason);
  }
}

std::string repeated(std::string_view unit, int times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// Lists whose markup hides 200,000 levels of arrays from a reader that skips markup differently
// from libplist, which would build them all and recurse that deep freeing them.
TEST(PlistShapeTest, DepthHiddenInMarkupIsStillMeasured) {
  constexpr int kLevels = 200'000;
  const std::string arrays = repeated("<array>", kLevels) + repeated("</array>", kLevels);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      // An instruction ends at "?>", not at its first ">": the comment it seems to open is text.
      {"a comment opened inside an instruction",
       "<?xml version=\"1.0\"?><?x > <!-- ?><plist>" + arrays + "</plist> -->"},
      {"end tags inside instructions",
       "<?xml version=\"1.0\"?><plist>" + repeated("<array><?x </array>?>", kLevels) +
           repeated("</array>", kLevels) + "</plist>"},
      {"end tags before any start tag",
       "<?xml version=\"1.0\"?><?x " + repeated("</array>", kLevels) + " ?><plist>" + arrays +
           "</plist>"},
      {"end tags inside attribute values",
       "<?xml version=\"1.0\"?><plist>" + repeated("<array a=\"</array>\">", kLevels) +
           repeated("</array>", kLevels) + "</plist>"},
      // Never closed: libplist gives up at the end and frees what it built.
      {"arrays never closed", "<plist>" + repeated("<array>", kLevels)},
  };
  for (const auto& hostile : cases) {
    SCOPED_TRACE(hostile.name);
    EXPECT_EQ(plist::check_shape(hostile.bytes), plist::Shape::TooDeep);
    EXPECT_FALSE(plist::parse(hostile.bytes));
  }
}

// However a reader takes the markup, libplist cannot nest deeper than there are container tags.
TEST(PlistShapeTest, ContainerTagsAreBoundedWhereverTheyStand) {
  using plist::kMaxXmlContainerTags;
  const auto flat = [](std::size_t dictionaries) {
    return "<plist><array>" + repeated("<dict/>", static_cast<int>(dictionaries) - 1) +
           "</array></plist>";
  };
  EXPECT_EQ(plist::check_shape(flat(kMaxXmlContainerTags)), plist::Shape::Acceptable);
  EXPECT_TRUE(plist::parse(flat(kMaxXmlContainerTags)));
  EXPECT_EQ(plist::check_shape(flat(kMaxXmlContainerTags + 1)), plist::Shape::TooLarge);
  // Even tags libplist skips count.
  EXPECT_EQ(plist::check_shape("<plist><!--" + repeated("<array>", 200'000) + "--><true/></plist>"),
            plist::Shape::TooLarge);
}

// Comments, instructions, CDATA, a document type and attribute values that hold what looks like
// markup are read as libplist reads them.
TEST(PlistShapeTest, WellFormedMarkupIsAccepted) {
  using plist::Value;
  const std::string doctype =
      "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" "
      "\"http://example.invalid/PropertyList-1.0.dtd\">";
  const struct {
    const char* name;
    std::string bytes;
    Value expected;
  } cases[] = {
      {"a comment holding tags",
       "<plist><array><!-- </array><array> --><true/><!----></array></plist>",
       Value(plist::Array{Value(true)})},
      {"an instruction holding '>' and a quoted '?>'",
       "<?xml version=\"1.0\"?>" + doctype +
           "<plist><array><?x > \"?>\" </array> ?><true/></array></plist>",
       Value(plist::Array{Value(true)})},
      {"CDATA holding tags",
       "<plist><dict><key>k<![CDATA[</dict><array>]]></key><string><![CDATA[</array>]]></string>"
       "</dict></plist>",
       [] {
         plist::Dictionary d;
         d.set("k</dict><array>", Value(std::string("</array>")));
         return Value(std::move(d));
       }()},
      {"a document type with an internal part",
       "<!DOCTYPE plist [ <!ENTITY x \"</array>]>\"> ]><plist><array><array/></array></plist>",
       Value(plist::Array{Value(plist::Array{})})},
      {"attribute values holding tags",
       "<plist version=\"</array><array>\"><array x=\">\"><false/></array></plist>",
       Value(plist::Array{Value(false)})},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(plist::check_shape(each.bytes), plist::Shape::Acceptable);
    const auto value = plist::parse(each.bytes);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, each.expected);
  }
  std::error_code error;
  const auto shipped = plist::read_file(fs::path(KEP_SOURCE_DIR) / "resources/imkkep.plist", error);
  ASSERT_TRUE(shipped) << error.message();
  EXPECT_TRUE(shipped->as_dictionary());
}

class HostileFileTest : public testing::Test {
 protected:
  fs::path path(const char* name) const { return dir_.path() / name; }
  testing_support::TempDir dir_;
};

TEST_F(HostileFileTest, ADeeplyNestedSettingsFileIsRefusedWithItsReason) {
  const fs::path file = path("imkkep.plist");
  std::error_code error;
  ASSERT_TRUE(files::write_atomic(file, xml_nested(200'000), error));
  EXPECT_FALSE(plist::read_file(file, error));
  EXPECT_EQ(error, files::Refusal::NestedTooDeeply);
  EXPECT_EQ(error.message(), "a property list nested too deeply");
}

TEST_F(HostileFileTest, ATruncatedPropertyListIsSaidToBeNone) {
  const fs::path file = path("imkkep.plist");
  std::error_code error;
  ASSERT_TRUE(files::write_atomic(file, "<?xml version=\"1.0\"?><plist><dict><key>a</key>", error));
  EXPECT_FALSE(plist::read_file(file, error));
  EXPECT_EQ(error.message(), "not a property list");
}

TEST_F(HostileFileTest, AFifoOrADeviceIsRefusedWithoutWaiting) {
  const fs::path fifo = path("fifo.plist");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = path("zero.plist");
  fs::create_symlink("/dev/zero", zero);
  for (const fs::path& each : {fifo, zero, dir_.path()}) {
    std::error_code error;
    // Nobody writes to the FIFO: a blocking open would never return.
    EXPECT_FALSE(files::read_file(each, error)) << each;
    EXPECT_EQ(error, files::Refusal::NotRegularFile) << each;
    EXPECT_FALSE(plist::read_file(each, error)) << each;
    EXPECT_EQ(error.message(), "not a regular file");
  }
}

TEST_F(HostileFileTest, AFileBeyondItsLimitIsRefusedUnread) {
  const fs::path file = path("big.plist");
  {
    std::error_code error;
    ASSERT_TRUE(files::write_atomic(file, "", error));
  }
  // Sparse: 16 MiB that take no room on disk.
  ASSERT_EQ(::truncate(file.c_str(), 16 << 20), 0);
  std::error_code error;
  EXPECT_FALSE(plist::read_file(file, error));
  EXPECT_EQ(error, files::Refusal::TooLarge);
  EXPECT_FALSE(files::read_file(file, error, 1 << 20));
  EXPECT_EQ(error, files::Refusal::TooLarge);
  // Within the limit it reads whole.
  auto bytes = files::read_file(file, error);
  ASSERT_TRUE(bytes) << error.message();
  EXPECT_EQ(bytes->size(), std::size_t{16} << 20);
}

}  // namespace
}  // namespace platform
