/*
 * Tests ChineseConverter on the fixture tables, which are written into a fresh temporary folder
 * for each test. The tests cover conversion from UTF-8, the log line each failure leaves, the
 * version strings, refusal when any one table is missing, user fix files applied after the
 * built-in ones, and the two GB18030 steps run one at a time.
 */
#include "converter/chinese_converter.h"

#include <gtest/gtest.h>

#include "converter/tests/fixture_tables.h"
#include "platform/tests/test_support.h"

namespace converter {
namespace {

using platform::testing_support::TempDir;
using testing::gb;
using testing::LogCapture;

class ChineseConverterTest : public ::testing::Test {
 protected:
  // Every test starts with all three tables present.
  void SetUp() override { testing::write_fixture_tables(dir_.path()); }
  std::unique_ptr<ChineseConverter> make(const std::vector<std::filesystem::path>& fixes = {}) {
    return ChineseConverter::initWithFixFiles(dir_.path(), fixes);
  }
  TempDir dir_;
};

TEST_F(ChineseConverterTest, ConvertsTextThroughAllSteps) {
  auto converter = make();
  ASSERT_TRUE(converter);
  // In "皇后后来理发" the character table alone turns each 后 into 後 and 发 into 發. The phrase fixes then
  // restore 皇后 and make 理髮, which gives 皇后後來理髮.
  const std::pair<const char*, const char*> cases[] = {
      {"头发很干净", "頭髮很乾淨"},
      {"ASCII only 123", "ASCII only 123"},
      {"皇后后来理发", "皇后後來理髮"},
      {"𠀀发𫗧", "𠀀髮餜"},
  };
  for (const auto& [input, expected] : cases) {
    // Both entry points must give the same result for the same input.
    EXPECT_EQ(converter->convertString(input), std::optional<std::string>(expected)) << input;
    EXPECT_EQ(converter->convertData(input), std::optional<std::string>(expected)) << input;
  }
}

TEST_F(ChineseConverterTest, EmptyAndInvalidTextsGiveNoResult) {
  auto converter = make();
  ASSERT_TRUE(converter);
  LogCapture log;
  EXPECT_FALSE(converter->convertString(""));
  EXPECT_TRUE(log.contains("Get string gb18030_2000 buffer length failed."));
  // A three-byte UTF-8 sequence missing its last byte.
  EXPECT_FALSE(converter->convertData("\xE5\xA4"));
  EXPECT_TRUE(log.contains("Create string object from simpData failed."));
  EXPECT_FALSE(converter->convertData("\xED\xA0\x80"));  // an encoded surrogate
}

TEST_F(ChineseConverterTest, VersionsNameEveryTable) {
  auto converter = make();
  ASSERT_TRUE(converter);
  EXPECT_EQ(converter->version(), "1.0");
  // The two fix tables come first and the character table last, joined by ", ".
  EXPECT_EQ(converter->dbVersion(),
            "CoreFix db-1 fixture fix 1, CoreFix db-2 fixture fix 2, Core han db fixture chars");
}

TEST_F(ChineseConverterTest, EachMissingTableStopsConstruction) {
  // Each table is removed alone, in its own folder, so that each one is shown to be required.
  for (const char* name : {"han.db", "corefix1.db", "corefix2.db"}) {
    TempDir other;
    testing::write_fixture_tables(other.path());
    std::filesystem::remove(other.path() / name);
    LogCapture log;
    EXPECT_FALSE(ChineseConverter::initWithFixFiles(other.path(), {})) << name;
    // The log names the table that stopped it.
    EXPECT_TRUE(log.contains(std::string(name) + " failed.")) << name;
  }
}

TEST_F(ChineseConverterTest, UserFixesApplyLastAndAMissingFileIsSkipped) {
  std::error_code error;
  auto user = dir_.path() / "user.txt";
  // The user file is GB18030, one text and its replacement per line. Here "乾淨 干淨" undoes a
  // built-in fix and "很 挺" replaces a plain character.
  platform::files::write_atomic(user, gb("乾淨 干淨\n很 挺\n"), error);
  LogCapture log;
  // The missing file is logged and passed over; construction goes on with the user file after it.
  auto converter = make({dir_.path() / "missing.txt", user});
  ASSERT_TRUE(converter);
  EXPECT_TRUE(log.contains("missing.txt failed."));
  // 头发很干净 would otherwise give 頭髮很乾淨; the user lines, applied last, change it to 頭髮挺干淨.
  EXPECT_EQ(converter->convertString("头发很干净"), std::optional<std::string>("頭髮挺干淨"));
}

TEST_F(ChineseConverterTest, StepsWorkOnGb18030) {
  auto converter = make();
  ASSERT_TRUE(converter);
  // Step one uses only the character table, so 头发 becomes 頭發; step two with fixdb(0) corrects it
  // to 頭髮.
  auto one = converter->convertStepOne(gb("头发"));
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, gb("頭發"));
  EXPECT_EQ(converter->convertStepTwo(*one, converter->fixdb(0)), std::optional<std::string>(gb("頭髮")));
}

}  // namespace
}  // namespace converter
