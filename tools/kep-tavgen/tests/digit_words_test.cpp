/*
 * Checks build_digit_words, which turns gap evidence into vocabulary entries that join a word to a
 * digit placeholder keyed by the digit row iA. It also checks that this placeholder is keyed and
 * placed the same way as the digit row that build_dan_rows builds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavgen_fixture.h"
#include "tools/datasources/readers/utf8.h"
#include "tools/kep-tavgen/dan_rows.h"
#include "tools/kep-tavgen/digit_words_builder.h"
#include "tools/kep-tavgen/library_key.h"
#include "tools/kep-tavgen/row_positions.h"

namespace tavgen {
namespace {

using testing::gb;

void add(GapCandidates* into, const char* characters, std::vector<std::string> syllables,
         std::set<std::string> contexts, std::uint64_t weight) {
  GapCandidate c{datasources::characters_of(characters).value(), std::move(syllables), std::move(contexts), weight,
                 false};
  // The key is the raw UTF-8 text followed by a tab and each syllable, so different readings of
  // the same text stay apart.
  std::string key = characters;
  for (const std::string& syllable : c.syllables) key += '\t' + syllable;
  (*into)[key] = std::move(c);
}

const datasources::RimeEntry* find(const std::vector<datasources::RimeEntry>& words, const std::string& text) {
  for (const datasources::RimeEntry& word : words) {
    if (word.text == text) return &word;
  }
  return nullptr;
}

// Words after numbers follow the placeholder 零 and words before numbers precede it, with iA as the
// digit's syllable. With 2 as the second argument, 般 and 统 (one number each), 米 (weight 0) and 到
// (seen only between numbers) give nothing, which leaves three words.
TEST(DigitWordsTest, MeasureWordsFollowAndWordsBeforeNumbersPrecedeTheDigit) {
  GapEvidence evidence;
  add(&evidence.after_numbers, "位", {"wei"}, {"一", "三", "两"}, 900);
  add(&evidence.after_numbers, "分钟", {"fen", "zhong"}, {"三", "五"}, 40);
  add(&evidence.after_numbers, "般", {"ban"}, {"一"}, 90000);          // one number only
  add(&evidence.after_numbers, "米", {"mi"}, {"一", "三"}, 0);          // a unit nothing was seen with
  add(&evidence.before_numbers, "第", {"di"}, {"一", "三"}, 5000000000);  // beyond 32 bits
  add(&evidence.before_numbers, "统", {"tong"}, {"一"}, 900);
  add(&evidence.between_numbers, "到", {"dao"}, {"一-两", "三-五"}, 30);  // never next to one digit only
  const std::vector<datasources::RimeEntry> words = build_digit_words(evidence, 2);

  ASSERT_EQ(words.size(), 3u);
  const datasources::RimeEntry* wei = find(words, "零位");
  ASSERT_NE(wei, nullptr);
  EXPECT_EQ(wei->syllables, (std::vector<std::string>{"iA", "wei"}));
  EXPECT_EQ(wei->weight, 900u);
  const datasources::RimeEntry* minutes = find(words, "零分钟");
  ASSERT_NE(minutes, nullptr);
  EXPECT_EQ(minutes->syllables, (std::vector<std::string>{"iA", "fen", "zhong"}));
  const datasources::RimeEntry* di = find(words, "第零");
  ASSERT_NE(di, nullptr);
  EXPECT_EQ(di->syllables, (std::vector<std::string>{"di", "iA"}));
  // 5000000000 does not fit in 32 bits and is held at the largest 32-bit value.
  EXPECT_EQ(di->weight, 0xFFFFFFFFu);
}

// The service keys a digit as "iA": the generator must key and place the placeholder the same way,
// or a digit word never reaches the library.
TEST(DigitWordsTest, ThePlaceholderHasAKeyAndTheOnlyPositionOfTheDigitRow) {
  // The placeholder's UTF-8 text must convert to the GB2312 code that the rows hold.
  EXPECT_EQ(gb2312_of_utf8(kDigitPlaceholderText), kDigitPlaceholder);
  const std::optional<KeyedSyllable> keyed = keyed_syllable(std::string(kDigitRowText));
  ASSERT_TRUE(keyed.has_value());
  EXPECT_EQ(keyed->marked, kDigitRowText);
  EXPECT_TRUE(library_word_key({"iA", "wei"}).has_value());

  // No weight names the iA row, yet build_dan_rows fills it with the placeholder.
  const CharacterWeights weights = testing::weights_of_rows({{"ling", "零"}, {"wei", "为位"}});
  const DanRows rows = build_dan_rows(weights);
  const RowPositions positions(rows, weights);
  int position = -1;
  // The placeholder is position 0 of iA, 零 still places under its own reading ling, and another
  // character under iA misses.
  EXPECT_EQ(positions.position("iA", kDigitPlaceholder, &position), RowPositions::Miss::None);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(positions.position("ling", gb("零"), &position), RowPositions::Miss::None);
  EXPECT_NE(positions.position("iA", gb("位"), &position), RowPositions::Miss::None);
}

}  // namespace
}  // namespace tavgen
