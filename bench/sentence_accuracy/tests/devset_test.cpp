// The committed development sets keep to their rules: enough sentences, each 4-30 characters of
// which at least 4 are GB2312 hanzi and the others ASCII digits or the marks the sets' script
// takes, none twice; in the first set some with digits and some with marks, the prose set hanzi
// only, and so the narrative set.
#include <gtest/gtest.h>

#include <set>

#include "platform/text.h"
#include "sentence_score.h"

namespace sentence_accuracy {
namespace {

bool is_gb2312_hanzi(const std::string& character) {
  const std::optional<std::string> gbk = platform::text::from_utf8(character, platform::text::Encoding::Gbk);
  if (!gbk || gbk->size() != 2) return false;
  const auto lead = static_cast<unsigned char>((*gbk)[0]);
  const auto trail = static_cast<unsigned char>((*gbk)[1]);
  // GB2312's hanzi rows, as GBK encodes them.
  return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

bool is_digit_or_mark(const std::string& character) {
  static const std::set<std::string> kMarks = {"，", "。", "：", "；", "？", "！", "、", "（", "）"};
  return (character.size() == 1 && character[0] >= '0' && character[0] <= '9') || kMarks.count(character) != 0;
}

struct SetFigures {
  std::size_t with_digits = 0;
  std::size_t with_marks = 0;
};

// Checks each sentence of `path` against the sets' rules and counts its kinds.
SetFigures check_set(const char* path, std::set<std::string>* seen) {
  std::string error;
  const auto sentences = read_sentences(path, &error);
  EXPECT_TRUE(sentences) << error;
  if (!sentences) return {};
  EXPECT_GE(sentences->size(), 300u) << path;
  SetFigures figures;
  for (const std::string& sentence : *sentences) {
    const std::vector<std::string> characters = utf8_characters(sentence);
    EXPECT_GE(characters.size(), 4u) << sentence;
    EXPECT_LE(characters.size(), 30u) << sentence;
    std::size_t hanzi = 0;
    bool digit = false;
    for (const std::string& character : characters) {
      hanzi += is_gb2312_hanzi(character);
      digit |= character[0] >= '0' && character[0] <= '9';
      EXPECT_TRUE(is_gb2312_hanzi(character) || is_digit_or_mark(character)) << sentence;
    }
    EXPECT_GE(hanzi, 4u) << sentence;
    figures.with_digits += digit;
    figures.with_marks += !digit && hanzi < characters.size();
    EXPECT_TRUE(seen->insert(sentence).second) << "twice: " << sentence;
  }
  return figures;
}

TEST(DevelopmentSet, HoldsEnoughSentencesOfGb2312Hanzi) {
  EXPECT_TRUE(is_gb2312_hanzi("设"));
  EXPECT_FALSE(is_gb2312_hanzi("，"));
  EXPECT_FALSE(is_gb2312_hanzi("a"));
  EXPECT_FALSE(is_gb2312_hanzi("镕"));  // GBK, not GB2312

  std::set<std::string> seen;
  const SetFigures figures = check_set(KEP_SENTENCE_DEVSET, &seen);
  EXPECT_GE(figures.with_digits, 100u);
  EXPECT_GE(figures.with_marks, 50u);
}

// The prose and narrative sets keep to the same rules, hold hanzi only and share no sentence
// with the sets before them.
TEST(DevelopmentSet, TheProseAndNarrativeSetsAreHanziOnlyAndApartFromTheOthers) {
  std::set<std::string> seen;
  check_set(KEP_SENTENCE_DEVSET, &seen);
  for (const char* path : {KEP_SENTENCE_PROSE_DEVSET, KEP_SENTENCE_NARRATIVE_DEVSET}) {
    const SetFigures figures = check_set(path, &seen);
    EXPECT_EQ(figures.with_digits, 0u) << path;
    EXPECT_EQ(figures.with_marks, 0u) << path;
  }
}

}  // namespace
}  // namespace sentence_accuracy
