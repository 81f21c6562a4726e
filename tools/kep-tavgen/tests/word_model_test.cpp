/*
 * Checks parse_word_model_lexicon and parse_word_model against byte images built here. The lexicon
 * holds a count and a text offset, then each word's text as 32-bit code points ending in 0. The
 * model holds a level count, a flag for -ln values, four level sizes and tables of 65536
 * probabilities and 16384 back-off values. Then come levels of 12-byte nodes, where each node's
 * followers run up to the next node's first child and a sentinel closes each level, and a leaf
 * level of two 32-bit words. The parser yields each word's probability and each word pair's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/kep-tavgen/word_model.h"

namespace tavgen {
namespace {

void put(std::string* bytes, std::uint32_t word) {
  // Writes little-endian, low byte first.
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
}

void put_float(std::string* bytes, float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  put(bytes, word);
}

std::string lexicon_of(const std::vector<std::u32string>& texts, std::uint32_t count) {
  std::string bytes;
  put(&bytes, count);
  put(&bytes, 0);
  // 16 is the header's own length, so the texts start right after the four header words.
  put(&bytes, 16);  // the texts' offset
  put(&bytes, 0);
  for (const std::u32string& text : texts) {
    for (char32_t c : text) put(&bytes, static_cast<std::uint32_t>(c));
    put(&bytes, 0);
  }
  return bytes;
}

struct TestNode {
  std::uint32_t word;
  std::uint32_t probability_index;
  std::uint32_t first_child;
};

void put_node(std::string* bytes, const TestNode& node) {
  // The word id sits below bit 18; the parser must mask off the bits set above it.
  put(bytes, node.word | 5u << 18);  // a back-off index above the word id, to be ignored
  // The second word packs the probability index into its low 16 bits and the first child's low 16
  // bits above them; the third word carries the first child's higher bits from bit 25 up.
  put(bytes, node.probability_index | (node.first_child & 0xFFFF) << 16);
  put(bytes, (node.first_child >> 16) << 25 | 3u);  // back-off node and level, ignored
}

// A model of three levels: word 0 the sentence start, words 1..3, and the pairs given by each
// word's followers. Probability index i holds 1 / (i + 1) (or -ln of it with `log_values`).
std::string model_of(const std::vector<std::vector<TestNode>>& followers, bool log_values = false) {
  std::vector<TestNode> words;
  std::vector<TestNode> pairs;
  for (std::uint32_t w = 0; w < followers.size(); ++w) {
    // Word w takes probability index w, so its probability is 1 / (w + 1), and its followers start
    // where the pairs gathered so far end.
    words.push_back({w, w, static_cast<std::uint32_t>(pairs.size())});
    pairs.insert(pairs.end(), followers[w].begin(), followers[w].end());
  }
  std::string bytes;
  put(&bytes, 3);
  put(&bytes, log_values ? 1 : 0);
  // Level sizes include each level's sentinel: two nodes at the root level, the words plus one,
  // the pairs plus one, and one leaf.
  for (std::uint32_t size : {2u, static_cast<std::uint32_t>(words.size() + 1),
                             static_cast<std::uint32_t>(pairs.size() + 1), 1u}) {
    put(&bytes, size);
  }
  for (int i = 0; i < 1 << 16; ++i) {
    const float p = 1.0f / static_cast<float>(i + 1);
    put_float(&bytes, log_values ? -std::log(p) : p);
  }
  for (int i = 0; i < 1 << 14; ++i) put_float(&bytes, 1.0f);
  // The root's first child is word 0, and the sentinel's first child, the word count, ends the
  // root's children.
  put_node(&bytes, {0, 0, 0});
  put_node(&bytes, {0, 0, static_cast<std::uint32_t>(words.size())});
  for (const TestNode& node : words) put_node(&bytes, node);
  put_node(&bytes, {0, 0, static_cast<std::uint32_t>(pairs.size())});
  for (const TestNode& node : pairs) put_node(&bytes, {node.word, node.probability_index, 0});
  put_node(&bytes, {0, 0, 0});
  put(&bytes, 0);  // the leaf level's sentinel
  put(&bytes, 0);
  return bytes;
}

TEST(WordModelTest, LexiconTextsByWordId) {
  std::vector<std::string> texts;
  std::string error;
  // The count 4 includes the empty text, and the character beyond the basic plane comes back as
  // four-byte UTF-8.
  ASSERT_TRUE(parse_word_model_lexicon(lexicon_of({U"", U"他", U"的时候", U"𠀀"}, 4), &texts, &error)) << error;
  EXPECT_EQ(texts, (std::vector<std::string>{"", "他", "的时候", "𠀀"}));
}

TEST(WordModelTest, LexiconThatIsNoneIsRefused) {
  std::string short_texts = lexicon_of({U"他", U"的"}, 3);
  std::string bad_character = lexicon_of({U"他", std::u32string(1, char32_t{0x110000})}, 2);
  std::string outside = lexicon_of({U"他"}, 1);
  // Byte 8 is the low byte of the offset word.
  outside[8] = 100;  // the texts' offset past the end
  const std::string cases[] = {"", short_texts, bad_character, outside};
  for (const std::string& bytes : cases) {
    std::vector<std::string> texts;
    std::string error;
    EXPECT_FALSE(parse_word_model_lexicon(bytes, &texts, &error));
    EXPECT_NE(error.find("lexicon"), std::string::npos) << error;
  }
}

TEST(WordModelTest, WordsAndTheirFollowers) {
  for (const bool log_values : {false, true}) {
    // Word 1 is followed by 2 and 3, word 2 by nothing, word 3 by 1.
    const std::string bytes = model_of({{}, {{2, 9, 0}, {3, 19, 0}}, {}, {{1, 4, 0}}}, log_values);
    WordModel model;
    std::string error;
    ASSERT_TRUE(parse_word_model(bytes, 5, &model, &error)) << error;
    ASSERT_EQ(model.probabilities.size(), 5u);
    // Probabilities come back as plain values whether the file stores p or -ln p; the word count 5
    // exceeds the model's four words, so word 4 gets 0.
    EXPECT_NEAR(model.probabilities[1], 1.0 / 2, 1e-6);
    EXPECT_NEAR(model.probabilities[3], 1.0 / 4, 1e-6);
    EXPECT_EQ(model.probabilities[4], 0.0);  // in the lexicon only
    ASSERT_EQ(model.pairs.size(), 3u);
    EXPECT_EQ(model.pairs[0].first, 1u);
    EXPECT_EQ(model.pairs[0].second, 2u);
    // Pair (1, 2) uses probability index 9, so its probability is 1 / 10.
    EXPECT_NEAR(model.pairs[0].probability, 1.0 / 10, 1e-6);
    EXPECT_EQ(model.pairs[1].second, 3u);
    EXPECT_NEAR(model.pairs[1].probability, 1.0 / 20, 1e-6);
    EXPECT_EQ(model.pairs[2].first, 3u);
    EXPECT_EQ(model.pairs[2].second, 1u);
  }
}

TEST(WordModelTest, FollowersBeyondTheFirstSixteenBitsOfTheirStart) {
  // 70000 followers of word 1 put word 2's first follower past 65535.
  std::vector<TestNode> many(70000, TestNode{3, 1, 0});
  const std::string bytes = model_of({{}, many, {{1, 2, 0}}, {}});
  WordModel model;
  std::string error;
  ASSERT_TRUE(parse_word_model(bytes, 4, &model, &error)) << error;
  ASSERT_EQ(model.pairs.size(), 70001u);
  EXPECT_EQ(model.pairs.back().first, 2u);
  EXPECT_EQ(model.pairs.back().second, 1u);
}

TEST(WordModelTest, ModelThatIsNoneIsRefused) {
  const std::string good = model_of({{}, {{2, 9, 0}}, {}});
  std::string cut = good.substr(0, good.size() - 1);
  std::string two_levels = good;
  two_levels[0] = 2;
  std::string disordered = good;
  // Word 2's first follower (the third word-level node's second word) before word 1's.
  const std::size_t word_level = 8 + 16 + 4 * ((1 << 16) + (1 << 14)) + 2 * 12;
  // Byte 6 of word 2's node is the low byte of its first child; setting it to 9 moves word 2's
  // followers past the following sentinel's start of 1.
  disordered[word_level + 2 * 12 + 6] = 9;
  const struct {
    std::string bytes;
    std::size_t word_count;
    const char* reason;
  } cases[] = {
      {"", 3, "too short"},
      {cut, 3, "bytes"},
      {two_levels, 3, "levels"},
      {good, 2, "beyond its lexicon"},
      {disordered, 3, "out of order"},
  };
  // A word count of 2 refuses the good model, whose word nodes reach id 2, and a level count of 2
  // refuses it though all its bytes are present.
  for (const auto& c : cases) {
    WordModel model;
    std::string error;
    EXPECT_FALSE(parse_word_model(c.bytes, c.word_count, &model, &error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(WordModelTest, MissingFilesNameThemselves) {
  WordModel model;
  std::string error;
  const std::filesystem::path missing = std::filesystem::temp_directory_path() / "no-such-folder-kep" / "lm.t3g";
  // Both paths are missing, and the error must name the path.
  EXPECT_FALSE(load_word_model(missing, missing, &model, &error));
  EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
}

}  // namespace
}  // namespace tavgen
