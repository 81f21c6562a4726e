#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tavgen_fixture.h"
#include "tools/kep-tavgen/word_pairs_builder.h"

namespace tavgen {
namespace {

class WordPairsTest : public ::testing::Test {
 protected:
  WordPairsTest() {
    // 行 is read xing more than hang.
    weights_ = testing::weights_of_rows({{"ta", "他它"}, {"de", "的得"}, {"shi", "是时"}, {"xing", "行"},
                                         {"hang", "银行"}, {"yi", "一"}, {"ge", "个"}, {"men", "们"}});
    // Ids: 1 他, 2 的, 3 时候, 4 可以, 5 使用, 6 银行, 7 得, 8 一个, 9 ， 10 𠀀, 11 他们, 12 是, 13 行
    model_.texts = {"", "他", "的", "时候", "可以", "使用", "银行", "得", "一个", "，", "𠀀", "他们", "是", "行"};
    model_.probabilities.assign(model_.texts.size(), 0.0);
    model_.probabilities[3] = 0.001;   // 时候: 1000 in the vocabulary, 1e6 per unit
    model_.probabilities[4] = 0.002;   // 可以: 4000, 2e6 per unit
    model_.probabilities[5] = 0.0001;  // 使用: 300, 3e6 per unit
    model_.probabilities[1] = 0.01;
    model_.probabilities[2] = 0.04;
    model_.probabilities[7] = 0.001;
    model_.probabilities[8] = 0.003;   // 一个: 5000, 1.67e6 per unit
    model_.probabilities[6] = 0.0001;  // 银行: 900, 9e6 per unit
    vocabulary_ = {{"时候", {"shi", "hou"}, 1000}, {"可以", {"ke", "yi"}, 4000}, {"使用", {"shi", "yong"}, 300},
                   {"使用", {"shi", "yong"}, 200},  {"银行", {"yin", "hang"}, 900}, {"一个", {"yi", "ge"}, 5000},
                   {"他的", {"ta", "de"}, 700}};
  }

  std::vector<datasources::RimeEntry> pairs(const WordPairRules& rules) {
    return build_word_pairs(model_, vocabulary_, weights_, rules, &report_);
  }

  CharacterWeights weights_;
  WordModel model_;
  std::vector<datasources::RimeEntry> vocabulary_;
  WordPairsReport report_;
};

TEST_F(WordPairsTest, WeightsOnTheVocabularysScaleReadByTheirParts) {
  model_.pairs = {
      {2, 3, 0.05},   // 的时候: 0.04 x 0.05 x 2e6 = 4000
      {4, 5, 0.01},   // 可以使用: 0.002 x 0.01 x 2e6 = 40
      {6, 13, 0.5},   // 银行行: 银行 as the vocabulary reads it, 行 by its heavier reading
      {1, 8, 0.2},    // 他一个: 0.01 x 0.2 x 2e6 = 4000
      {14, 13, 0.5},  // 个银行行: 个银行 read by the vocabulary's 银行 after 个 (银 alone is read hang)
  };
  model_.texts.push_back("个银行");
  model_.probabilities.push_back(0.001);
  const std::vector<datasources::RimeEntry> kept = pairs({.scale = 1.0, .floor = 1, .min_characters = 2,
                                                          .max_characters = 4});
  EXPECT_DOUBLE_EQ(report_.calibration, 2e6);  // the median of 1e6, 1.67e6, 2e6, 3e6 and 9e6
  EXPECT_EQ(report_.calibration_words, 5u);
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_EQ(kept[0].text, "的时候");
  EXPECT_EQ(kept[0].syllables, (std::vector<std::string>{"de", "shi", "hou"}));
  EXPECT_EQ(kept[0].weight, 4000u);
  EXPECT_EQ(kept[1].text, "可以使用");
  EXPECT_EQ(kept[1].syllables, (std::vector<std::string>{"ke", "yi", "shi", "yong"}));
  EXPECT_EQ(kept[1].weight, 40u);
  EXPECT_EQ(kept[2].syllables, (std::vector<std::string>{"yin", "hang", "xing"}));
  EXPECT_EQ(kept[3].syllables, (std::vector<std::string>{"ta", "yi", "ge"}));
  EXPECT_EQ(kept[4].syllables, (std::vector<std::string>{"ge", "yin", "hang", "xing"}));
  EXPECT_EQ(report_.kept, 5u);
}

TEST_F(WordPairsTest, LeavesOutKnownUnreadableShortLongAndLightPairs) {
  vocabulary_.push_back({"他一个", {"ta", "yi", "ge"}, 50});
  model_.pairs = {
      {1, 8, 0.5},    // 他一个: the vocabulary holds it
      {9, 3, 0.5},    // ，时候: a mark has no reading
      {10, 3, 0.5},   // 𠀀时候: no GB2312 character
      {1, 12, 0.5},   // 他是: two characters
      {3, 11, 0.5},   // 时候他们: kept
      {8, 3, 1e-7},   // 一个时候: 0.003 x 1e-7 x 2e6 = 0.0006, light
      {0, 1, 0.5},    // the sentence start has no text
      {4, 8, 0.002},  // 可以一个: 8 against the floor 10, light
  };
  model_.texts.push_back("可以使用时候");
  model_.pairs.push_back({14, 3, 0.5});  // eight characters: too long
  model_.probabilities.push_back(0.0);
  const std::vector<datasources::RimeEntry> kept = pairs({.scale = 1.0, .floor = 10, .min_characters = 3,
                                                          .max_characters = 4});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].text, "时候他们");
  EXPECT_EQ(kept[0].syllables, (std::vector<std::string>{"shi", "hou", "ta", "men"}));
  EXPECT_EQ(report_.considered, 6u);
  EXPECT_EQ(report_.known, 1u);
  EXPECT_EQ(report_.unreadable, 2u);
  EXPECT_EQ(report_.light, 2u);
}

TEST_F(WordPairsTest, ScaleMultipliesTheWeight) {
  model_.pairs = {{2, 3, 0.05}};
  const std::vector<datasources::RimeEntry> kept = pairs({.scale = 0.5, .floor = 1, .min_characters = 2,
                                                          .max_characters = 4});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].weight, 2000u);
}

TEST_F(WordPairsTest, RefusesAPairWhoseWeightIsNotAFiniteNumber) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Damage {
    const char* name;
    double first_probability;  // of 的 on its own
    double pair_probability;   // of 时候 after 的
  };
  const std::vector<Damage> damages = {
      {"the pair's probability is NaN", 0.04, kNaN},
      {"the pair's probability is +inf", 0.04, kInfinity},
      {"the pair's probability is -inf", 0.04, -kInfinity},
      {"the first word's probability is NaN", kNaN, 0.05},
      {"the first word's probability is +inf", kInfinity, 0.05},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    report_ = {};
    model_.probabilities[2] = damage.first_probability;
    model_.pairs = {
        {2, 3, damage.pair_probability},  // 的时候: refused
        {4, 5, 0.01},                     // 可以使用: 0.002 x 0.01 x 2e6 = 40, kept
    };
    const std::vector<datasources::RimeEntry> kept = pairs({.scale = 1.0, .floor = 1, .min_characters = 2,
                                                            .max_characters = 4});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "可以使用");
    EXPECT_EQ(kept[0].weight, 40u);
    EXPECT_EQ(report_.considered, 2u);
    EXPECT_EQ(report_.not_finite, 1u);
    EXPECT_EQ(report_.light, 0u);
    EXPECT_EQ(report_.kept, 1u);
  }
}

TEST_F(WordPairsTest, AWordOfInfiniteProbabilityTakesNoPartInTheCalibration) {
  model_.probabilities[6] = std::numeric_limits<double>::infinity();  // 银行, whose ratio would be 0
  model_.pairs = {{2, 3, 0.05}};
  const std::vector<datasources::RimeEntry> kept = pairs({.scale = 1.0, .floor = 1, .min_characters = 2,
                                                          .max_characters = 4});
  EXPECT_EQ(report_.calibration_words, 4u);
  // The upper median of 1e6, 1.67e6, 2e6 and 3e6; with a ratio of 0 among them it was 1.67e6.
  EXPECT_DOUBLE_EQ(report_.calibration, 2e6);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].weight, 4000u);
}

}  // namespace
}  // namespace tavgen
