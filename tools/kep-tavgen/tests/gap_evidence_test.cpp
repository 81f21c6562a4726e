/*
 * Checks how GapEvidence is gathered: add_numeral_compounds reads words that contain numerals into
 * candidates after, between and before numbers; add_units adds unit characters after numbers; and
 * add_letter_words adds the characters that follow letters. Each candidate records its characters,
 * its syllables, the set of contexts it was seen in and its summed weight. The helpers here find
 * candidates by text and syllables rather than by key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavgen_fixture.h"
#include "tools/kep-tavgen/gap_evidence.h"

namespace tavgen {
namespace {

using testing::gb;

// The candidate of these characters and syllables, or nullptr.
const GapCandidate* seen(const GapCandidates& candidates, const std::string& characters,
                         const std::vector<std::string>& syllables) {
  // Scans every candidate and rebuilds its text, so the tests do not depend on how the builders
  // form keys.
  for (const auto& [key, candidate] : candidates) {
    std::string text;
    for (const std::string& c : candidate.characters) text += c;
    if (text == characters && candidate.syllables == syllables) return &candidate;
  }
  return nullptr;
}

std::set<std::string> contexts(const GapCandidate* candidate) {
  // A missing candidate reads as no contexts, so a check on it fails as a set comparison instead
  // of a null dereference.
  return candidate == nullptr ? std::set<std::string>{} : candidate->contexts;
}

TEST(GapEvidenceTest, NumeralCompoundsGiveWordsAfterAndBetweenNumbers) {
  const std::vector<datasources::RimeEntry> words = {
      {"三个", {"san", "ge"}, 100},
      {"两个", {"liang", "ge"}, 50},
      {"二十个", {"er", "shi", "ge"}, 7},                   // 十 again: no new context
      {"十五分钟", {"shi", "wu", "fen", "zhong"}, 30},
      {"一般", {"yi", "ban"}, 9000},
      {"二十一章", {"er", "shi", "yi", "zhang"}, 30},
      {"二十二章", {"er", "shi", "er", "zhang"}, 30},
      {"一到两年", {"yi", "dao", "liang", "nian"}, 10},
      {"三分之一", {"san", "fen", "zhi", "yi"}, 10},
      {"一道一道", {"yi", "dao", "yi", "dao"}, 99},         // the frame 一X一
      {"千刀万剐", {"qian", "dao", "wan", "gua"}, 5},       // an idiom
      {"三个代表", {"san", "ge", "dai", "biao"}, 500},      // three characters after the numeral
      {"中国", {"zhong", "guo"}, 100},                      // no numeral
      {"三四", {"san", "si"}, 100},                         // numerals only
      {"三个", {"san"}, 100},                               // a syllable short
  };
  GapEvidence evidence;
  // The second argument lists idioms; 千刀万剐 is left out because it is on that list, though it has a
  // numeral on each side of 刀.
  add_numeral_compounds(words, {"千刀万剐"}, &evidence);

  const GapCandidate* ge = seen(evidence.after_numbers, "个", {"ge"});
  ASSERT_NE(ge, nullptr);
  // Each context is the numeral right before the word, so 二十个 adds 十. The weight sums 100 + 50 + 7
  // = 157, and the final 三个, a syllable short, adds nothing.
  EXPECT_EQ(ge->contexts, (std::set<std::string>{"三", "两", "十"}));
  EXPECT_EQ(ge->weight, 157u);
  // 十五分钟 gives 五, the numeral next to 分钟; 二十一章 and 二十二章 give 一 and 二 to 章.
  EXPECT_EQ(contexts(seen(evidence.after_numbers, "分钟", {"fen", "zhong"})), std::set<std::string>{"五"});
  EXPECT_EQ(contexts(seen(evidence.after_numbers, "般", {"ban"})), std::set<std::string>{"一"});
  EXPECT_EQ(contexts(seen(evidence.after_numbers, "章", {"zhang"})), (std::set<std::string>{"一", "二"}));
  // The four are 个, 分钟, 般 and 章: 三个代表, with three characters after its numeral, gives nothing, and
  // neither does the frame 一道一道.
  EXPECT_EQ(evidence.after_numbers.size(), 4u);

  // Between numbers the context joins the numerals on both sides with '-'; 年 after 两 gives no
  // candidate after numbers.
  EXPECT_EQ(contexts(seen(evidence.between_numbers, "到", {"dao"})), std::set<std::string>{"一-两"});
  EXPECT_EQ(contexts(seen(evidence.between_numbers, "分之", {"fen", "zhi"})), std::set<std::string>{"三-一"});
  EXPECT_EQ(evidence.between_numbers.size(), 2u);
  EXPECT_TRUE(evidence.after_letters.empty());
}

TEST(GapEvidenceTest, NumeralCompoundsGiveWordsBeforeNumbers) {
  const std::vector<datasources::RimeEntry> words = {
      {"第三章", {"di", "san", "zhang"}, 100},
      {"第五", {"di", "wu"}, 50},
      {"约十年", {"yue", "shi", "nian"}, 7},
      {"版本二", {"ban", "ben", "er"}, 3},            // two characters before the numeral
      {"统一", {"tong", "yi"}, 900},
      {"不三不四", {"bu", "san", "bu", "si"}, 5},     // an idiom
      {"中华人民", {"zhong", "hua", "ren", "min"}, 9},  // no numeral
      {"进一步", {"jin", "yi", "bu"}, 90},
      {"三心二意", {"san", "xin", "er", "yi"}, 9},     // starts with the numeral
      {"共和国一", {"gong", "he", "guo", "yi"}, 9},   // three characters before it
      {"廿三", {"nian", "san"}, 9},                   // 廿 is a numeral itself
      {"第一", {"di"}, 100},                          // a syllable short
  };
  GapEvidence evidence;
  add_numeral_compounds(words, {"不三不四"}, &evidence);

  // The context is the numeral right after the word: 第 gets 三 from 第三章 and 五 from 第五, with weights
  // 100 + 50 = 150.
  const GapCandidate* di = seen(evidence.before_numbers, "第", {"di"});
  ASSERT_NE(di, nullptr);
  EXPECT_EQ(di->contexts, (std::set<std::string>{"三", "五"}));
  EXPECT_EQ(di->weight, 150u);
  EXPECT_EQ(contexts(seen(evidence.before_numbers, "约", {"yue"})), std::set<std::string>{"十"});
  EXPECT_EQ(contexts(seen(evidence.before_numbers, "版本", {"ban", "ben"})), std::set<std::string>{"二"});
  EXPECT_EQ(contexts(seen(evidence.before_numbers, "统", {"tong"})), std::set<std::string>{"一"});
  EXPECT_EQ(contexts(seen(evidence.before_numbers, "进", {"jin"})), std::set<std::string>{"一"});
  // The five are 第, 约, 版本, 统 and 进. Two characters before the numeral are accepted, but 共和国一 has
  // three, 三心二意 starts with a numeral, 廿三 is all numerals, 不三不四 is on the idiom list and 第一 lacks
  // a syllable.
  EXPECT_EQ(evidence.before_numbers.size(), 5u);
}

TEST(GapEvidenceTest, UnitsAreReadAsTheCompoundsReadThem) {
  CharacterWeights weights;
  weights.add("shi", gb("石"), 900);
  weights.add("dan", gb("石"), 10);
  weights.add("mi", gb("米"), 50);
  GapEvidence evidence;
  add_numeral_compounds({{"三石", {"san", "dan"}, 5}, {"五石", {"wu", "dan"}, 5}}, {}, &evidence);
  // add_units follows the reading the compounds gave: 石 is already a candidate under dan, so it is
  // marked a unit there with its two contexts instead of being added under the heavier shi. 米 has
  // no compound and joins under its only reading with no contexts.
  add_units({"石", "米", "℃", "千克", "#", "盒"}, weights, &evidence);

  const GapCandidate* dan = seen(evidence.after_numbers, "石", {"dan"});
  ASSERT_NE(dan, nullptr);
  EXPECT_TRUE(dan->unit);
  EXPECT_EQ(dan->contexts.size(), 2u);
  EXPECT_EQ(seen(evidence.after_numbers, "石", {"shi"}), nullptr);
  const GapCandidate* mi = seen(evidence.after_numbers, "米", {"mi"});
  ASSERT_NE(mi, nullptr);
  EXPECT_TRUE(mi->unit);
  EXPECT_TRUE(mi->contexts.empty());
  // ℃ is no hanzi, 千克 two characters, 盒 has no reading here.
  EXPECT_EQ(evidence.after_numbers.size(), 2u);
}

TEST(GapEvidenceTest, LetterWordsGiveTheirCharactersAfterTheLetters) {
  CharacterWeights weights;
  weights.add("gu", gb("股"), 90);
  weights.add("pan", gb("盘"), 90);
  weights.add("di", gb("地"), 90);
  weights.add("de", gb("地"), 900);
  weights.add("zhi", gb("址"), 90);
  GapEvidence evidence;
  // Letters before the characters become the context in lower case (H股 gives h), and a word in the
  // second list brings its own reading: 地址 is di zhi, though the weights read 地 more heavily as
  // de.
  add_letter_words({"a股", "H股", "ip地址", "c盘", "卡拉ok", "x-射线", "b超声波"},
                   {{"地址", {"di", "zhi"}, 500}}, weights, &evidence);

  EXPECT_EQ(contexts(seen(evidence.after_letters, "股", {"gu"})), (std::set<std::string>{"a", "h"}));
  EXPECT_EQ(contexts(seen(evidence.after_letters, "地址", {"di", "zhi"})), std::set<std::string>{"ip"});
  EXPECT_EQ(contexts(seen(evidence.after_letters, "盘", {"pan"})), std::set<std::string>{"c"});
  // No letters first, a mark after them, three characters (超 has no reading either).
  EXPECT_EQ(evidence.after_letters.size(), 3u);
}

// is_numeral takes one character's text; a digit, 第, 半 and the empty string are not numerals.
TEST(GapEvidenceTest, NumeralsAreTheChineseNumberCharacters) {
  for (const char* numeral : {"一", "九", "十", "百", "千", "万", "亿", "两", "零", "〇", "几"}) {
    EXPECT_TRUE(is_numeral(numeral)) << numeral;
  }
  for (const char* other : {"个", "3", "第", "半", ""}) EXPECT_FALSE(is_numeral(other)) << other;
}

}  // namespace
}  // namespace tavgen
