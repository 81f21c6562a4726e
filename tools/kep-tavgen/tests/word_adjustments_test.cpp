/*
 * Checks word adjustments: parse_word_adjustments reads lines of a word, a tab and a signed step;
 * adjusted_vocabulary_weight scales a weight by e raised to step / 24; and apply_word_adjustments
 * moves every vocabulary entry of a listed word.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/kep-tavgen/word_adjustments.h"

namespace tavgen {
namespace {

TEST(WordAdjustmentsTest, ReadsWordsAndSignedSteps) {
  WordAdjustments adjustments;
  std::string error;
  // Lines starting with '#' and blank lines are skipped, and a trailing carriage return is
  // accepted.
  ASSERT_TRUE(parse_word_adjustments("# trained\n指定\t12\r\n\n制定\t-7\n", &adjustments, &error)) << error;
  EXPECT_EQ(adjustments, (WordAdjustments{{"指定", 12}, {"制定", -7}}));
}

TEST(WordAdjustmentsTest, NamesTheLineOfAMalformedEntry) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"指定\t12\n制定\n", "line 2: expected a word, a tab and a whole number"},
      {"指定 12\n", "line 1: expected a word, a tab and a whole number"},
      {"指定\t1.5\n", "line 1: expected a word, a tab and a whole number"},
      {"\t3\n", "line 1: expected a word, a tab and a whole number"},
      {"指定\t99999999999\n", "line 1: expected a word, a tab and a whole number"},
      {"指定\t1\n#\n指定\t2\n", "line 3: 指定 is listed twice"},
  };
  for (const auto& c : cases) {
    WordAdjustments adjustments;
    std::string error;
    EXPECT_FALSE(parse_word_adjustments(c.text, &adjustments, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(WordAdjustmentsTest, AStepOf24MultipliesTheWeightByE) {
  const struct {
    std::uint32_t weight;
    int step;
    std::uint32_t moved;
  } cases[] = {
      {1000, 0, 1000},
      {1000, 24, 2718},
      {1000, -24, 368},
      {1000, 12, 1649},
      {3, -240, 1},  // never below 1: the word stays in the library
      {std::numeric_limits<std::uint32_t>::max() / 2, 48, std::numeric_limits<std::uint32_t>::max()},
  };
  // Results round to the nearest integer: 1000 * e^0.5 = 1648.7 gives 1649, and 1000 * e^-1 =
  // 367.9 gives 368. A result past the 32-bit range is held at the largest value.
  for (const auto& c : cases) {
    EXPECT_EQ(adjusted_vocabulary_weight(c.weight, c.step), c.moved) << c.weight << " " << c.step;
  }
}

TEST(WordAdjustmentsTest, MovesEveryReadingOfAListedWordAndNoOther) {
  std::vector<datasources::RimeEntry> entries = {
      {"指定", {"zhi", "ding"}, 1000}, {"制定", {"zhi", "ding"}, 1000}, {"重新", {"chong", "xin"}, 500},
      {"重新", {"zhong", "xin"}, 50}};
  const WordAdjustments adjustments = {{"指定", 24}, {"重新", -24}, {"没有", 5}};
  // Three entries move: 指定, and both readings of 重新 (500 and 50 times e^-1, giving 184 and 18).
  // 制定, with the same syllables, stays put, and 没有 matches nothing.
  EXPECT_EQ(apply_word_adjustments(adjustments, &entries), 3u);
  EXPECT_EQ(entries[0].weight, 2718u);
  EXPECT_EQ(entries[1].weight, 1000u);
  EXPECT_EQ(entries[2].weight, 184u);
  EXPECT_EQ(entries[3].weight, 18u);
}

}  // namespace
}  // namespace tavgen
