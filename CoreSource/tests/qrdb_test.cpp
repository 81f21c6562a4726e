// Result lists: codes, growth and resets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "record/engine_globals.h"
#include "record/qrdb.h"

namespace {

// Each test gets a conversation record zeroed by calloc, has all its result lists set up by
// ime_qrdb_init_all, and frees the lists before the record itself.
class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    conversation_ = static_cast<ime_conversation_t*>(std::calloc(1, sizeof(ime_conversation_t)));
    ASSERT_EQ(ime_qrdb_init_all(conversation_), 0);
  }
  void TearDown() override {
    // The lists go first because they live in the record that std::free releases next.
    ime_qrdb_free_all(conversation_);
    std::free(conversation_);
  }
  ime_conversation_t* conversation_ = nullptr;
};

// Seven codes are valid; any other code makes count and add return -1 and db return null, while
// add on a valid code returns the list's new count.
TEST_F(Lists, OnlyTheSevenListCodesExist) {
  ime_qrdb_entry_t entry{};
  for (int code : {1, 2, 3, 5, 6, 7, 8}) {
    EXPECT_EQ(ime_qrdb_count(conversation_, code), 0) << code;
    EXPECT_EQ(ime_qrdb_add(conversation_, code, &entry), 1) << code;
  }
  for (int code : {0, 4, 9, 255, -1}) {
    EXPECT_EQ(ime_qrdb_count(conversation_, code), -1) << code;
    EXPECT_EQ(ime_qrdb_add(conversation_, code, &entry), -1) << code;
    EXPECT_EQ(ime_qrdb_db(conversation_, code), nullptr) << code;
  }
}

// ime_qrdb_add returns the count after each append (1, 2, ... 300), and get_lazy hands back a
// pointer into the list with 0, or -2 for an index outside 0..count-1 and -1 for an unknown code.
TEST_F(Lists, GrowPastTheirFirstCapacityKeepingOrder) {
  for (int i = 0; i < 300; ++i) {
    ime_qrdb_entry_t entry{};
    entry.index = i;
    ASSERT_EQ(ime_qrdb_add(conversation_, 3, &entry), i + 1);
  }
  for (int i = 0; i < 300; ++i) {
    ime_qrdb_entry_t* entry = nullptr;
    ASSERT_EQ(ime_qrdb_get_lazy(conversation_, 3, i, &entry), 0);
    EXPECT_EQ(entry->index, i);
  }
  ime_qrdb_entry_t* entry = nullptr;
  EXPECT_EQ(ime_qrdb_get_lazy(conversation_, 3, 300, &entry), -2);
  EXPECT_EQ(ime_qrdb_get_lazy(conversation_, 3, -1, &entry), -2);
  EXPECT_EQ(ime_qrdb_get_lazy(conversation_, 4, 0, &entry), -1);
}

// Resetting code 1 leaves code 2 untouched, IME_QRDB_ALL empties every list, and an unknown code
// returns -1.
TEST_F(Lists, ResetEmptiesOneListOrAll) {
  ime_qrdb_entry_t entry{};
  ime_qrdb_add(conversation_, 1, &entry);
  ime_qrdb_add(conversation_, 2, &entry);
  EXPECT_EQ(ime_qrdb_reset(conversation_, 1), 0);
  EXPECT_EQ(ime_qrdb_count(conversation_, 1), 0);
  EXPECT_EQ(ime_qrdb_count(conversation_, 2), 1);
  EXPECT_EQ(ime_qrdb_reset(conversation_, IME_QRDB_ALL), 0);
  EXPECT_EQ(ime_qrdb_count(conversation_, 2), 0);
  EXPECT_EQ(ime_qrdb_reset(conversation_, 4), -1);
}

// Packs the fields the sort reads; type and syllable length are narrowed to one byte, and the id
// goes in index so the order can be read back.
ime_qrdb_entry_t entry_of(int type, int plen, std::int32_t matval, std::int32_t freq, int id) {
  ime_qrdb_entry_t entry{};
  entry.type = static_cast<std::uint8_t>(type);
  entry.plen = static_cast<std::uint8_t>(plen);
  entry.matval = matval;
  entry.freq = freq;
  entry.index = id;
  return entry;
}

// The engine-wide switches the sort reads, restored after each test.
class Sorting : public Lists {
 protected:
  // Puts back the four engine-wide switches captured when the fixture was built, so later tests
  // see the values they had before.
  void TearDown() override {
    ime_settings.mode = saved_mode_;
    ime_match.plug_mode = saved_plug_;
    ime_settings.fill_count = saved_fill_;
    ime_match.current_pynum = saved_pynum_;
    Lists::TearDown();
  }
  // The ids of list `code` in order after sorting.
  std::vector<int> sorted(const std::vector<ime_qrdb_entry_t>& entries, int code = 1) {
    // The list is reset first so sorted() can be called again within one test without the earlier
    // entries piling up.
    ime_qrdb_reset(conversation_, code);
    for (const ime_qrdb_entry_t& entry : entries) ime_qrdb_add(conversation_, code, &entry);
    EXPECT_EQ(ime_qrdb_sort(conversation_, code), 0);
    std::vector<int> ids;
    for (int i = 0; i < ime_qrdb_count(conversation_, code); ++i) {
      ime_qrdb_entry_t* entry = nullptr;
      ime_qrdb_get_lazy(conversation_, code, i, &entry);
      ids.push_back(entry->index);
    }
    return ids;
  }

  // Member initializers run at construction, before SetUp and the test body change the switches.
  int saved_mode_ = ime_settings.mode;
  int saved_plug_ = ime_match.plug_mode;
  int saved_fill_ = ime_settings.fill_count;
  int saved_pynum_ = ime_match.current_pynum;
};

// Traced: id 4 (type 6) leads even with 0 syllables and matval -2; then id 5 (3 syllables); among
// 2 syllables ids 6 and 3 tie on matval 50 and freq 9 beats 1, and id 2 (matval 10) follows; ids 1
// and 7 are identical, so their order shows the sort is stable.
TEST_F(Sorting, PutsResultsFirstThenLongerThenStrongerEntries) {
  ime_settings.mode = 0;
  ime_settings.fill_count = 0;
  // type, syllables, matval, freq, id
  std::vector<ime_qrdb_entry_t> entries = {
      entry_of(1, 1, 900, 5, 1),  entry_of(2, 2, 10, 1, 2),  entry_of(2, 2, 50, 1, 3),
      entry_of(6, 0, -2, 0, 4),   entry_of(3, 3, 1, 1, 5),   entry_of(2, 2, 50, 9, 6),
      entry_of(1, 1, 900, 5, 7),
  };
  // The type-6 result first; three syllables before two before one; then matval, then freq;
  // the two equal single hanzi keep their order.
  EXPECT_EQ(sorted(entries), (std::vector<int>{4, 5, 6, 3, 2, 1, 7}));
  // Sorting an unknown code gives -1.
  EXPECT_EQ(ime_qrdb_sort(conversation_, 4), -1);
}

// With fill_count 1 the 3-syllable word covering the rest (id 3) goes ahead of the longer ids 5
// and 4 and the shorter id 2 with matval 99; with fill_count 0 it is plain length order, 5, 4, 3,
// 2.
TEST_F(Sorting, ExtendedSearchPutsWordsCoveringTheRestBeforeLongerOnes) {
  ime_settings.mode = 0;
  ime_settings.fill_count = 1;
  ime_match.current_pynum = 2;  // three syllables remain
  std::vector<ime_qrdb_entry_t> entries = {entry_of(2, 2, 99, 0, 2), entry_of(2, 4, 1, 0, 4),
                                           entry_of(2, 3, 1, 0, 3), entry_of(2, 5, 1, 0, 5)};
  EXPECT_EQ(sorted(entries), (std::vector<int>{3, 5, 4, 2}));
  ime_settings.fill_count = 0;
  EXPECT_EQ(sorted(entries), (std::vector<int>{5, 4, 3, 2}));
}

// In mode 2 with plug_mode 0 the order is freq 30, 20, 10; with plug_mode 1 the same order comes
// from the pinyin rules. Once id 2 becomes a 1-syllable word, its freq 30 no longer counts: id 3
// (4 syllables) leads, and id 1 beats id 2 on matval 9 against -2.
TEST_F(Sorting, CodeTableOrderIsByFrequencyAloneUntilItFallsBackToPinyin) {
  std::vector<ime_qrdb_entry_t> entries = {entry_of(2, 1, 9, 10, 1), entry_of(6, 0, -2, 30, 2),
                                           entry_of(2, 4, 1, 20, 3)};
  ime_settings.mode = 2;
  ime_match.plug_mode = 0;
  EXPECT_EQ(sorted(entries), (std::vector<int>{2, 3, 1}));
  ime_match.plug_mode = 1;
  ime_settings.fill_count = 0;
  EXPECT_EQ(sorted(entries), (std::vector<int>{2, 3, 1}));
  entries[1].type = 2;
  entries[1].plen = 1;
  EXPECT_EQ(sorted(entries), (std::vector<int>{3, 1, 2}));
}

// ime_qrdb_copy(dst, src) appends src to dst: copying list 1 into itself takes only its 100
// entries at the start and doubles it to 200, and appending list 2 makes 300, all in order. An
// unknown code on either side gives -1.
TEST_F(Lists, CopyAppendsAnotherListOrItself) {
  for (int i = 0; i < 100; ++i) {
    ime_qrdb_entry_t entry = entry_of(2, 2, 0, 0, i);
    ime_qrdb_add(conversation_, 1, &entry);
    ime_qrdb_add(conversation_, 2, &entry);
  }
  EXPECT_EQ(ime_qrdb_copy(conversation_, 7, 1), 0);
  EXPECT_EQ(ime_qrdb_copy(conversation_, 1, 1), 0);
  EXPECT_EQ(ime_qrdb_copy(conversation_, 1, 2), 0);
  EXPECT_EQ(ime_qrdb_count(conversation_, 7), 100);
  ASSERT_EQ(ime_qrdb_count(conversation_, 1), 300);
  for (int i = 0; i < 300; ++i) {
    ime_qrdb_entry_t* entry = nullptr;
    ASSERT_EQ(ime_qrdb_get_lazy(conversation_, 1, i, &entry), 0);
    EXPECT_EQ(entry->index, i % 100);
  }
  EXPECT_EQ(ime_qrdb_copy(conversation_, 4, 1), -1);
  EXPECT_EQ(ime_qrdb_copy(conversation_, 1, 0), -1);
}

// add_result stores a copy of the record and adds an entry with type OTHER, freq 0, matval -2 and
// plen 0; add_result2 keeps freq, plen and matval and records the stored object's position (1 for
// the second). ime_qrdb_get rebuilds a record from that copy.
TEST_F(Lists, ResultObjectsAreCopiedInAndLoadedBack) {
  ime_query_result_t result{};
  result.type = IME_RESULT_SENTENCE;
  std::strcpy(reinterpret_cast<char*>(result.hz), "中国");
  result.hlen = 6;
  result.freq = 77;
  result.matval = 0x80000005u;
  result.plen = 2;
  result.lazy = &result;
  EXPECT_EQ(ime_qrdb_add_result(conversation_, 3, &result), 1);
  EXPECT_EQ(ime_qrdb_add_result2(conversation_, 3, &result), 2);
  EXPECT_EQ(ime_qrdb_add_result(conversation_, 4, &result), -1);

  ime_qrdb_entry_t* plain = nullptr;
  ime_qrdb_entry_t* ranked = nullptr;
  ime_qrdb_get_lazy(conversation_, 3, 0, &plain);
  ime_qrdb_get_lazy(conversation_, 3, 1, &ranked);
  EXPECT_EQ(plain->type, IME_RESULT_OTHER);
  EXPECT_EQ(plain->freq, 0);
  EXPECT_EQ(plain->matval, -2);
  EXPECT_EQ(plain->plen, 0);
  EXPECT_EQ(ranked->freq, 77);
  EXPECT_EQ(ranked->matval, 5);  // top bit cleared
  EXPECT_EQ(ranked->plen, 2);
  EXPECT_EQ(ranked->index, 1);

  // The stored copy is independent of the caller's record and has no lazy pointer.
  std::strcpy(reinterpret_cast<char*>(result.hz), "xx");
  ime_query_result_t loaded{};
  ASSERT_EQ(ime_qrdb_get(conversation_, 3, 1, &loaded), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(loaded.hz), "中国");
  EXPECT_EQ(loaded.type, IME_RESULT_SENTENCE);
  EXPECT_EQ(loaded.lazy, nullptr);

  // Resetting one list keeps the objects; resetting all drops them, and an entry that still
  // points at one (copied out before) is refused rather than read.
  ime_qrdb_entry_t stale = *ranked;
  EXPECT_EQ(ime_qrdb_reset(conversation_, 3), 0);
  // Two stored objects survive the single-list reset.
  EXPECT_EQ(conversation_->results->items.size(), 2u);
  EXPECT_EQ(ime_qrdb_reset(conversation_, IME_QRDB_ALL), 0);
  EXPECT_TRUE(conversation_->results->items.empty());
  ime_qrdb_add(conversation_, 3, &stale);
  // The stale entry refers to object 1, which is gone after the full reset, so get returns -1.
  EXPECT_EQ(ime_qrdb_get(conversation_, 3, 0, &loaded), -1);
}

// An unknown code or a missing index gives -1, an entry whose type get does not handle gives -2,
// and a single-hanzi entry without its table gives -1.
TEST_F(Lists, GetRefusesBadCodesIndexesAndTypes) {
  ime_query_result_t out{};
  EXPECT_EQ(ime_qrdb_get(conversation_, 4, 0, &out), -1);
  EXPECT_EQ(ime_qrdb_get(conversation_, 3, 0, &out), -1);
  for (int type : {0, 5, 7, 200}) {
    ime_qrdb_entry_t entry = entry_of(type, 1, 0, 0, 0);
    ime_qrdb_reset(conversation_, 3);
    ime_qrdb_add(conversation_, 3, &entry);
    EXPECT_EQ(ime_qrdb_get(conversation_, 3, 0, &out), -2) << type;
  }
  // A single hanzi whose table is not loaded cannot be read.
  ime_qrdb_entry_t hanzi = entry_of(IME_RESULT_HANZI, 1, 0, 0, 0);
  ime_qrdb_reset(conversation_, 3);
  ime_qrdb_add(conversation_, 3, &hanzi);
  EXPECT_EQ(ime_qrdb_get(conversation_, 3, 0, &out), -1);
}

// One character per tone: 0 to 15 print as a hex digit, 16 and 255 as '0'; a count of zero or less
// gives the empty string.
TEST(ToneText, OneCharacterPerToneBounded) {
  const std::uint8_t tones[] = {0, 1, 4, 9, 10, 15, 16, 255};
  EXPECT_STREQ(ime_tone_str(tones, 8), "0149af00");
  EXPECT_STREQ(ime_tone_str(tones, 0), "");
  EXPECT_STREQ(ime_tone_str(tones, -4), "");
  std::uint8_t many[IME_MAX_SYLLABLES + 20] = {};
  // The nonzero last tone sits in the final slot kept; since zero tones print as '0', strlen
  // counts every written character, and the result stops at IME_MAX_SYLLABLES though 20 more tones
  // were passed.
  many[IME_MAX_SYLLABLES - 1] = 3;
  EXPECT_EQ(std::strlen(ime_tone_str(many, IME_MAX_SYLLABLES + 20)), std::size_t{IME_MAX_SYLLABLES});
}

}  // namespace
