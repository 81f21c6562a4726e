// Place names the vocabulary lacks join it as light words, read by the vocabulary's words first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/datasources/model/characters.h"
#include "tools/datasources/tests/sample_sources.h"
#include "tools/kep-tavgen/named_words.h"

namespace tavgen {
namespace {

using datasources::RimeEntry;
using Syllables = std::vector<std::string>;

class NamedWordsTest : public ::testing::Test {
 protected:
  const datasources::CharTable characters_ = datasources::collect_characters(datasources_test::sample_sources());
  // 行 alone is read xing (its customary reading); inside 银行-like words the word decides.
  const std::vector<RimeEntry> known_ = {{"中国", {"zhong", "guo"}, 106588}, {"发行", {"fa", "xing"}, 900},
                                         {"行中", {"hang", "zhong"}, 5}, {"行中", {"xing", "zhong"}, 50}};
  const TextReader reader_{known_, characters_};
};

TEST_F(NamedWordsTest, TextIsReadByItsLongestWordsThenCustomaryReadings) {
  const std::pair<const char*, Syllables> cases[] = {
      {"发行中国", {"fa", "xing", "zhong", "guo"}},
      {"国行中", {"guo", "xing", "zhong"}},  // the heavier reading of 行中
      {"行国", {"xing", "guo"}},            // 行 alone: its customary reading
      {"中飞", {}},                         // 飞 has no reading here
  };
  for (const auto& [text, syllables] : cases) EXPECT_EQ(reader_.syllables(text), syllables) << text;
}

TEST_F(NamedWordsTest, OnlyMissingReadableNamesOfThreeToMaxCharactersJoinOnce) {
  const std::vector<std::string> names = {"中国行", "中国",     "发行中", "中国行",  "中飞国",
                                          "发行中国中国国",       "发行中国中国国中"};
  const std::vector<RimeEntry> added = missing_named_words(names, known_, reader_, 7);
  const std::vector<std::pair<std::string, Syllables>> expected = {
      {"中国行", {"zhong", "guo", "xing"}},  // "中国" is known and too short; the repeat is dropped
      {"发行中", {"fa", "xing", "zhong"}},   // 中飞国 cannot be read; eight characters are too many
      {"发行中国中国国", {"fa", "xing", "zhong", "guo", "zhong", "guo", "guo"}},
  };
  ASSERT_EQ(added.size(), expected.size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(added[i].text, expected[i].first);
    EXPECT_EQ(added[i].syllables, expected[i].second) << added[i].text;
    EXPECT_EQ(added[i].weight, kNamedWordWeight);
  }
  EXPECT_TRUE(missing_named_words({"中国", "发行"}, known_, reader_, 7).empty());
}

}  // namespace
}  // namespace tavgen
