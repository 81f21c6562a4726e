// Single-character queries over the tiny pinyin tables: what each kind of input finds, in what
// order, and how learned counts, tones, classes, traditional mode and accessory letters change it.
#include <gtest/gtest.h>

#include <set>

#include "CoreSource/query/candidate_freq.h"
#include "CoreSource/query/pyquery.h"
#include "query_fixture.h"

namespace table_test {
namespace {

// Checks single-character pinyin queries against the fixture's small tables: each case splits or
// resets the context, queries one syllable or initial into the hanzi list, optionally sorts it,
// and reads the candidates back. A negative list code only counts matches. Learned counts, tone
// masks, fuzzy variants, the rare-character switch, traditional mode and accessory letters each
// change which records are added or how they rank. The context and the global settings persist
// between cases, so loops reset the list and set every switch they depend on before querying.
constexpr int kHanzi = IME_LIST_HANZI;

using Texts = std::vector<std::string>;

TEST_F(QueryTest, ASyllableFindsItsHanziStrongestFirstAndLearnedUseRanksFirst) {
  split({"zhong"});
  EXPECT_EQ(ime_query_py_list(c_, 0, "zhong", kHanzi), 2);
  ime_qrdb_sort(c_, kHanzi);
  std::vector<ime_query_result_t> found = candidates(kHanzi);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(found[0].hz), "中");
  EXPECT_STREQ(reinterpret_cast<const char*>(found[1].hz), "种");
  EXPECT_STREQ(reinterpret_cast<const char*>(found[1].thz), "種");
  EXPECT_EQ(found[1].hlen, 3);
  EXPECT_EQ(found[1].thlen, 3);
  EXPECT_EQ(found[1].sm[0], 'z');
  EXPECT_EQ(found[1].plen, 1);
  EXPECT_EQ(found[1].jp, 0);
  EXPECT_EQ(found[1].index, 1u);
  // The tone field holds one bit per tone, tone n as 1 << (n - 1), so 4 | 8 is tones 3 and 4; the
  // tone cases below agree, finding the traditional form only for tones 3 and 4.
  EXPECT_EQ(found[1].tone[0], 4 | 8);
  EXPECT_EQ(found[1].freq, 1000u);
  EXPECT_EQ(found[1].matval, 1000u);  // nothing learned yet

  // Choosing 种 once in the class-ranked mode lifts it above the shipped order.
  ime_set_hzfreq(&found[1], 3);
  // Emptying the list before the requery means the sort ranks only fresh entries that carry the
  // learned count.
  ime_qrdb_reset(c_, kHanzi);
  ime_query_py_list(c_, 0, "zhong", kHanzi);
  ime_qrdb_sort(c_, kHanzi);
  EXPECT_EQ(texts(kHanzi), (Texts{"种", "中"}));
  // The learned count 3 sits in the top byte above the shipped frequency, so 0x03001000 beats 中's
  // plain 1000.
  EXPECT_EQ(candidates(kHanzi)[0].matval, 0x03000000u + 1000u);
}

TEST_F(QueryTest, AnInitialAloneFindsEverySyllableWithIt) {
  struct Case {
    const char* typed;
    Texts hanzi;
  } cases[] = {
      {"zh", {"中", "种", "张", "扎"}},
      {"z", {"中", "种", "张", "扎", "杂"}},
      {"j", {"家", "几", "就"}},
      {"m", {"呣"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    ime_qrdb_reset(c_, kHanzi);
    // The returned count must equal the number of expected characters, since nothing else was
    // added to the list.
    EXPECT_EQ(ime_query_py(c_, &ime_py_info, 15, k.typed, kHanzi), static_cast<int>(k.hanzi.size()));
    std::multiset<std::string> found;
    for (const ime_query_result_t& c : candidates(kHanzi)) {
      found.emplace(reinterpret_cast<const char*>(c.hz));
      // jp is 1 for every match reached through an initial alone, against 0 for the full syllable
      // in the first test.
      EXPECT_EQ(c.jp, 1);
    }
    // A multiset, because the list is not sorted here and a duplicate would still show.
    EXPECT_EQ(found, std::multiset<std::string>(k.hanzi.begin(), k.hanzi.end()));
  }
}

TEST_F(QueryTest, FuzzyVariantsReachingTheSameRecordAddItOnce) {
  ime_settings.fuzzy_mode = 1;
  ime_settings.fuzzy.z2zh = 1;
  split({"zh"});
  // "zh" also stands for "z", whose scan covers every zh syllable again.
  EXPECT_EQ(ime_query_py_list(c_, 0, "zh", kHanzi), 5);
  Texts found = texts(kHanzi);
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), 5u);
}

TEST_F(QueryTest, TonesClassesAndTablesNarrowTheQuery) {
  struct Case {
    const char* what;
    const char* syllable;
    int tone;
    bool traditional;
    int query_all;
    Texts traditional_texts;
  } cases[] = {
      {"any tone", "zhong", 0, false, 1, {"中", "種"}},
      {"tone 4 of both", "zhong", 4, false, 1, {"中", "種"}},
      {"tone 1", "zhong", 1, false, 1, {"中"}},
      {"tone 3", "zhong", 3, false, 1, {"種"}},
      {"a tone neither has", "zhong", 2, false, 1, {}},
      {"rare characters asked for", "n", 0, false, 1, {"嗯"}},
      {"rare characters left out", "n", 0, false, 0, {}},
      {"extension table only in traditional mode", "fa", 0, false, 1, {"發"}},
      {"extension table in traditional mode", "fa", 0, true, 1, {"發", "髮"}},
      {"a syllable only the extension table has", "hou", 0, true, 1, {"后"}},
      {"an unknown syllable", "qiong", 0, true, 1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ime_qrdb_reset(c_, kHanzi);
    // Both switches are set in every case because they outlive the loop body.
    ime_settings.query_all = k.query_all;
    c_->mode = k.traditional ? std::uint32_t{IME_MODE_TRADITIONAL} : 0u;
    // texts(kHanzi, true) reads the traditional forms, so the count and the forms are checked
    // together.
    EXPECT_EQ(ime_query_py_list(c_, k.tone, k.syllable, kHanzi), static_cast<int>(k.traditional_texts.size()));
    EXPECT_EQ(texts(kHanzi, true), k.traditional_texts);
  }
  // Extension entries are numbered above every hanzi index of pinyin.db.
  c_->mode = IME_MODE_TRADITIONAL;
  ime_qrdb_reset(c_, kHanzi);
  ime_query_py_list(c_, 0, "fa", kHanzi);
  // Entry 1 is 髮, the first record of the extension table, numbered from the base.
  EXPECT_EQ(candidates(kHanzi)[1].index, IME_PY_EXT_INDEX_BASE + 0);
}

TEST_F(QueryTest, UnusableInputsAndCountingOnly) {
  // An unknown syllable, a capital letter and two syllables are rejected with -1, while empty and
  // null input return 0 matches.
  EXPECT_EQ(ime_query_py(c_, &ime_py_info, 15, "qiong", kHanzi), -1);
  EXPECT_EQ(ime_query_py(c_, &ime_py_info, 15, "Zhong", kHanzi), -1);
  EXPECT_EQ(ime_query_py(c_, &ime_py_info, 15, "zhongguo", kHanzi), -1);
  EXPECT_EQ(ime_query_py(c_, &ime_py_info, 15, "", kHanzi), 0);
  EXPECT_EQ(ime_query_py(c_, &ime_py_info, 15, nullptr, kHanzi), 0);
  // The tables must be the engine's own.
  EXPECT_EQ(ime_query_py(c_, &ime_pyext_info, 15, "zhong", kHanzi), -1);
  EXPECT_EQ(ime_query_py2(c_, &ime_py_info, 15, "fa", kHanzi), -1);
  // A negative list code counts without adding.
  EXPECT_EQ(ime_query_py(c_, &ime_py_info, 15, "zhong", -1), 2);
  EXPECT_EQ(ime_query_py2(c_, &ime_pyext_info, 15, "fa", -1), 1);
  // The counting calls above left the list empty.
  EXPECT_EQ(ime_qrdb_count(c_, kHanzi), 0);

  std::int64_t offset = -1;
  // Only the first five letters are checked here, and "zhong" is a full syllable, so an offset is
  // reported.
  EXPECT_TRUE(ime_is_valid_py("zhongguo", 5, &offset));
  EXPECT_GE(offset, 0);
  EXPECT_FALSE(ime_is_valid_py("zh", 2, nullptr));
  EXPECT_FALSE(ime_is_valid_py("zhongx", 6, nullptr));
}

TEST_F(QueryTest, AccessoryLettersKeepOnlyHanziWhoseCodesBeginWithThem) {
  ASSERT_EQ(ime_load_acc(), 0);
  struct Case {
    const char* letters;
    int syllables;  // typed; more than one compares the first letter only
    const char* syllable;
    Texts hanzi;
  } cases[] = {
      {"l", 1, "zhong", {"中", "种"}},  // 种 has no codes and always passes
      {"h", 1, "zhong", {"种"}},
      {"ho", 1, "xing", {"行"}},
      {"hx", 1, "xing", {}},
      {"hx", 2, "xing", {"行"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.syllable) + " {" + k.letters + "}");
    ime_qrdb_reset(c_, kHanzi);
    // pynum is the syllable count minus one; with two syllables only the first accessory letter
    // counts, so "hx" still keeps 行, whose code begins with h.
    c_->pynum = static_cast<std::uint16_t>(k.syllables - 1);
    // Cleared so letters from the previous case do not stay in front of this case's letters.
    c_->acclen = 0;
    for (const char* l = k.letters; *l != '\0'; ++l) ime_convs_add_accessory_key(c_, *l);
    ime_query_py_list(c_, 0, k.syllable, kHanzi);
    ime_qrdb_sort(c_, kHanzi);
    EXPECT_EQ(texts(kHanzi), k.hanzi);
  }
}

TEST_F(QueryTest, AnEntryWhoseRecordIsNotInTheTableIsNotLoaded) {
  ime_query_py(c_, &ime_py_info, 15, "zhong", kHanzi);
  ime_qrdb_entry_t* entry = nullptr;
  // The first lazily stored entry supplies a valid record to copy and corrupt.
  ASSERT_EQ(ime_qrdb_get_lazy(c_, kHanzi, 0, &entry), 0);
  ime_query_result_t out{};
  ime_qrdb_entry_t moved = *entry;
  for (std::uint32_t offset : {std::uint32_t{1}, std::uint32_t(ime_py_main_size),
                               std::uint32_t(ime_py_main_size - IME_PY_RECORD_SIZE), 0xFFFFFFF0u}) {
    SCOPED_TRACE(offset);
    moved.offset = offset;  // mid-record, past the records, the end record, far outside
    EXPECT_EQ(ime_load_py_lazy(&moved, &out), -1);
  }
  moved = *entry;
  int unrelated = 0;
  // A source that is not the table the entry came from is refused even at a valid offset.
  moved.source = &unrelated;
  EXPECT_EQ(ime_load_py_lazy(&moved, &out), -1);
  // The untouched entry still loads, so each failure above comes from the single change made.
  EXPECT_EQ(ime_load_py_lazy(entry, &out), 0);
}

}  // namespace
}  // namespace table_test
