/*
 * Checks the pinyin code tables, which store each syllable as an initial letter plus a one-byte
 * final code. Decomposing a syllable and composing it back must give the same text. The final
 * table maps a final's text to its code in direction 0 and a code to its text in direction 1. When
 * a lookup misses, it leaves the caller's buffer untouched.
 */
#include "tables/pinyin_code.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(PinyinCodeTest, EverySyllableRoundTripsThroughItsCode) {
  std::set<std::string> codes;
  // ime_all_syllables ends with a null pointer, which stops the loop.
  for (int i = 0; ime_all_syllables[i]; ++i) {
    const char* syllable = ime_all_syllables[i];
    char initial = 0, code = 0;
    ime_decompose_py(syllable, &initial, &code);
    ASSERT_NE(code, '\0') << syllable << " has no final code";
    char rebuilt[8] = {};
    ime_compose_py(initial, code, rebuilt);
    EXPECT_STREQ(rebuilt, syllable);
    // Each (initial, code) pair must belong to one syllable only, or composing could not tell two
    // syllables apart.
    EXPECT_TRUE(codes.insert(std::string{initial, code}).second) << "duplicate code for " << syllable;
  }
  EXPECT_GT(codes.size(), 400u);
}

TEST(PinyinCodeTest, DecomposesKnownSyllables) {
  struct Case {
    const char* syllable;
    char initial, code;
  } cases[] = {{"zhuang", 'z', 'z'}, {"a", 'a', '<'}, {"er", 'e', '`'}, {"lve", 'l', '?'},
               {"nv", 'n', '/'},     {"e", 'e', '.'}, {"o", 'o', '>'},  {"shi", 's', 's'}};
  for (const auto& c : cases) {
    char initial = 0, code = 0;
    ime_decompose_py(c.syllable, &initial, &code);
    EXPECT_EQ(initial, c.initial) << c.syllable;
    EXPECT_EQ(code, c.code) << c.syllable;
  }
}

TEST(PinyinCodeTest, ComposesLiterally) {
  struct Case {
    char initial, code;
    const char* text;
  } cases[] = {{'a', '<', "a"}, {'z', 'v', "zhu"}, {'n', '5', "nn"}, {'b', '\x01', "b"},
               {'x', '(', "xA"}};
  // Each pair is composed as given, including codes such as '\x01' and '(' that the decompose
  // cases never produce.
  for (const auto& c : cases) {
    char out[8] = {};
    ime_compose_py(c.initial, c.code, out);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(PinyinCodeTest, TransYmMissesLeaveOutputAlone) {
  char out[8] = "keep";
  // "er" is no final on its own: DecomposesKnownSyllables gives 'e' as its initial, and only "r"
  // maps to the code '`'.
  EXPECT_NE(ime_trans_ym("er", out, 0), 0);
  EXPECT_STREQ(out, "keep");
  EXPECT_NE(ime_trans_ym("ab", out, 1), 0);
  EXPECT_EQ(ime_trans_ym("r", out, 0), 0);
  EXPECT_STREQ(out, "`");
  char special[8] = {};
  // A two-byte input made of an initial and a code is turned back into text: "eQ" gives "e", the
  // same as ime_dec_py('e', 'Q') in the dictionary tests.
  EXPECT_EQ(ime_dan_to_shuang("eQ", special, 0), 0);
  EXPECT_STREQ(special, "e");
  // Although this call reports failure, the buffer is expected to hold the input "ma" afterwards.
  EXPECT_NE(ime_dan_to_shuang("ma", special, 1), 0);
  EXPECT_STREQ(special, "ma");
}

TEST(PinyinCodeTest, TransYmEveryCodeRoundTripsThroughItsFinal) {
  int codes = 0;
  // Every nonzero byte is tried as a one-byte code in direction 1, and the hits are counted.
  for (int c = 1; c < 256; ++c) {
    const char code[2] = {static_cast<char>(c), '\0'};
    // Filled with 'x' so that the check below proves the call zeroes every byte after the final.
    char final_text[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    if (ime_trans_ym(code, final_text, 1) != 0) continue;
    ++codes;
    // The final, then zeros through the eighth byte.
    const std::string written(final_text, sizeof final_text);
    const std::size_t length = std::string(final_text).size();
    EXPECT_EQ(written, std::string(final_text) + std::string(8 - length, '\0')) << final_text;
    char back[8] = {};
    // Direction 0 must map the final back to the same one-byte code.
    ASSERT_EQ(ime_trans_ym(final_text, back, 0), 0) << final_text;
    EXPECT_STREQ(back, code) << final_text;
  }
  EXPECT_EQ(codes, 74);
}

TEST(PinyinCodeTest, TransYmMissesTextsThatAreNoFinal) {
  // Empty, a final's prefix or extension, too long for any final, and a code of two bytes.
  const struct {
    const char* text;
    int direction;
  } misses[] = {{"", 0},       {"", 1},        {"huangg", 0}, {"hun", 1},      {"iangiang", 0},
                {"huangxyz", 0}, {"ab", 1},    {"Pa", 0},     {"iongiongiong", 0}};
  for (const auto& miss : misses) {
    char out[8] = "keep";
    EXPECT_NE(ime_trans_ym(miss.text, out, miss.direction), 0) << '"' << miss.text << '"';
    EXPECT_STREQ(out, "keep") << miss.text;
  }
  // A hit overwrites the whole result, so "hua" after "huang" leaves "w" and nothing of the
  // earlier "z".
  char out[8] = {};
  EXPECT_EQ(ime_trans_ym("huang", out, 0), 0);
  EXPECT_STREQ(out, "z");
  EXPECT_EQ(ime_trans_ym("hua", out, 0), 0);
  EXPECT_STREQ(out, "w");
}

}  // namespace
