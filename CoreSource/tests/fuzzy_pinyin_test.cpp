// Fuzzy expansion of a typed syllable into the syllables it also stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/fuzzy_pinyin.h"
#include "record/engine_globals.h"

namespace {

// Every switch the expansion reads, with the values to restore.
struct Switches {
  // Points at one global switch; TearDown writes `saved` back through it.
  int* value;
  int saved;
};

// SetUp saves every switch in `all_` and TearDown restores them, so each test can change engine
// globals freely.
class FuzzyPinyin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saving must come before zeroing on the next line, or TearDown would restore zeros.
    for (int* s : all_) saved_.push_back({s, *s});
    for (int* s : all_) *s = 0;
    // Either of these two being 0 limits the expansion to the typed syllable itself, as the second
    // test shows.
    ime_settings.fuzzy_mode = 1;
    ime_system.valid = 1;
  }
  void TearDown() override {
    for (const Switches& s : saved_) *s.value = s.saved;
  }

  static std::vector<std::string> expand(const std::string& typed) {
    // Starting at -1 means a call that never sets `count` yields no variants, since the loop below
    // does not run.
    int count = -1;
    EXPECT_EQ(ime_get_equal_py(typed.c_str(), typed.size(), &count), 0);
    std::vector<std::string> variants;
    for (int i = 0; i < count; ++i) variants.emplace_back(ime_equal_py[i]);
    return variants;
  }

  // The first two entries are the master switches; the pair switches start at index 2, which the
  // tests rely on when they reset only the pairs.
  std::vector<int*> all_ = {
      &ime_settings.fuzzy_mode,     &ime_system.valid,           &ime_settings.fuzzy.k2g,
      &ime_settings.fuzzy.f2h,      &ime_settings.fuzzy.l2n,     &ime_settings.fuzzy.l2r,
      &ime_settings.fuzzy.z2zh,     &ime_settings.fuzzy.c2ch,    &ime_settings.fuzzy.s2sh,
      &ime_settings.fuzzy.an2ang,   &ime_settings.fuzzy.en2eng,  &ime_settings.fuzzy.in2ing,
      &ime_settings.fuzzy.ian2iang, &ime_settings.fuzzy.uan2uang};
  std::vector<Switches> saved_;
};

TEST_F(FuzzyPinyin, ExpandsByTheEnabledPairs) {
  ime_fuzzy_pairs_t& pair = ime_settings.fuzzy;
  struct Case {
    const char* typed;
    std::vector<int*> on;
    std::vector<std::string> variants;
  } cases[] = {
      {"zhan", {&pair.z2zh, &pair.an2ang}, {"zhan", "zan", "zhang", "zang"}},
      {"zang", {&pair.z2zh, &pair.an2ang}, {"zang", "zhang", "zan", "zhan"}},
      {"zhan", {&pair.an2ang}, {"zhan", "zhang"}},
      {"zhan", {&pair.c2ch, &pair.s2sh}, {"zhan"}},
      {"l", {&pair.l2n, &pair.l2r}, {"l", "n", "r"}},
      {"lan", {&pair.l2n, &pair.an2ang}, {"lan", "nan", "lang", "nang"}},
      {"nin", {&pair.l2n, &pair.in2ing}, {"nin", "lin", "ning", "ling"}},
      {"r", {&pair.l2r}, {"r", "l"}},
      {"zh", {&pair.z2zh, &pair.an2ang}, {"zh", "z"}},
      {"z", {&pair.z2zh}, {"z"}},
      {"ken", {&pair.k2g, &pair.en2eng}, {"ken", "gen", "keng", "geng"}},
      {"hu", {&pair.f2h}, {"hu", "fu"}},
      {"chi", {&pair.c2ch}, {"chi", "ci"}},
      {"si", {&pair.s2sh}, {"si", "shi"}},
      {"jian", {&pair.ian2iang, &pair.an2ang}, {"jian", "jiang"}},
      {"chuan", {&pair.c2ch, &pair.uan2uang}, {"chuan", "cuan", "chuang", "cuang"}},
      // A variant longer than six letters has no slot and is left out.
      {"zuangg", {&pair.z2zh}, {"zuangg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Clears every pair but leaves the master switches on, so each case sees only its own pairs.
    for (std::size_t i = 2; i < all_.size(); ++i) *all_[i] = 0;
    for (int* s : c.on) *s = 1;
    EXPECT_EQ(expand(c.typed), c.variants);
  }
}

TEST_F(FuzzyPinyin, OnlyTheSyllableItselfWhileFuzzyPinyinIsOffOrTheEngineNotValid) {
  for (std::size_t i = 2; i < all_.size(); ++i) *all_[i] = 1;
  // With all pairs on, zhan matches only z2zh and an2ang, giving zhan, zan, zhang and zang.
  EXPECT_EQ(expand("zhan").size(), 4u);
  ime_settings.fuzzy_mode = 0;
  EXPECT_EQ(expand("zhan"), std::vector<std::string>{"zhan"});
  ime_settings.fuzzy_mode = 1;
  ime_system.valid = 0;
  EXPECT_EQ(expand("zhan"), std::vector<std::string>{"zhan"});
}

TEST_F(FuzzyPinyin, NothingForAnEmptyOrOverlongInput) {
  ime_settings.fuzzy.z2zh = 1;
  EXPECT_TRUE(expand("").empty());
  // Seven letters is too long, so nothing comes back, not even the input.
  EXPECT_TRUE(expand("zhuangg").empty());
  int count = -1;
  EXPECT_EQ(ime_get_equal_py(nullptr, 6, &count), 0);
  EXPECT_EQ(count, 0);
  // Only `length` letters are read.
  EXPECT_EQ(ime_get_equal_py("zhangxyz", 5, &count), 0);
  EXPECT_EQ(std::string(ime_equal_py[0]), "zhang");
}

}  // namespace
