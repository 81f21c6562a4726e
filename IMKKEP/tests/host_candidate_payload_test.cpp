// The candidate part of message 106, read from pages the engine cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreSource/record/qrdb.h"
#include "CoreSource/split/imesp.h"
#include "CoreSource/text/candidate_text.h"
#include "IMKKEP/companions/KEPMessageReceive.h"
#include "IMKKEP/tests/host_engine_fixture.h"

namespace {

namespace plist = platform::plist;

// Splits the CANDIDATES string at each 0x01 byte. The last part is always pushed, so "a\x01b"
// gives {"a", "b"} and an empty string gives one empty part.
std::vector<std::string> split_candidates(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == '\x01') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// Candidate text fields are byte arrays, read here as NUL-terminated strings.
std::string text_of(const std::uint8_t* field) { return reinterpret_cast<const char*>(field); }

// An absent key returns one shared default-constructed Value instead of a null pointer. A test can
// then compare a missing key against plist::Value() or read its defaults.
const plist::Value& key(const plist::Dictionary& payload, const char* name) {
  static const plist::Value missing;
  const plist::Value* value = payload.find(name);
  return value != nullptr ? *value : missing;
}

class CandidateBufferTest : public host_test::StagedEngine {
 protected:
  // Builds a fresh payload on each call, so a setting changed between calls shows up in the next
  // payload.
  plist::Dictionary payload() {
    plist::Dictionary built;
    imkkep::CandidateBuffer(convs_, built);
    return built;
  }
  // The texts of the first page only. The loop stops at ncand or page_size, whichever is smaller,
  // and reads thz instead of hz when traditional is asked for.
  std::vector<std::string> page_texts(bool traditional) {
    std::vector<std::string> texts;
    for (int i = 0; i < convs_->ncand && i < ime_settings.page_size; ++i) {
      texts.push_back(text_of(traditional ? convs_->cands[i].thz : convs_->cands[i].hz));
    }
    return texts;
  }
};

TEST_F(CandidateBufferTest, CarriesTheMarkedTextAndThePageJoinedBySeparators) {
  type("zhong");
  ASSERT_GT(convs_->ncand, 1);
  plist::Dictionary sent = payload();

  int caret = 0;
  std::optional<std::string> marked = ime_marked_buffer2(convs_, &caret);
  ASSERT_TRUE(marked.has_value());
  EXPECT_EQ(key(sent, "PY").string_value(), *marked);
  EXPECT_EQ(key(sent, "CARET").integer_value(), caret);
  ASSERT_TRUE(key(sent, "CANDIDATES").is_string());
  const std::string& candidates = *key(sent, "CANDIDATES").as_string();
  // The separator stands only between candidates, so splitting gives exactly the page's texts with
  // no leading empty part.
  EXPECT_NE(candidates.front(), '\x01') << "nothing stands before the first candidate";
  EXPECT_EQ(split_candidates(candidates), page_texts(false));
  EXPECT_EQ(key(sent, "PAGE").integer_value(), 1);
  EXPECT_EQ(key(sent, "TRADITIONAL").bool_value(), false);
  EXPECT_EQ(key(sent, "SHOW_PAGE").bool_value(), false);
  EXPECT_EQ(key(sent, "SP"), plist::Value()) << "no key display outside double pinyin";
}

// The page a client listing candidates itself gets: the window's candidates, labelled with
// their selection digits, and the page position the window shows, only with page numbers on.
TEST_F(CandidateBufferTest, TheClientsPageHoldsTheWindowsCandidatesWithTheirDigits) {
  type("zhong");
  ASSERT_GT(convs_->ncand, 1);
  const platform::imk::CandidatePage page = imkkep::ShownCandidatePage(convs_);
  std::vector<std::string> texts, labels;
  for (const platform::imk::Candidate& candidate : page.candidates) {
    texts.push_back(candidate.text);
    labels.push_back(candidate.label);
  }
  EXPECT_EQ(texts, page_texts(false));
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), "1");
  EXPECT_EQ(labels.back(), std::to_string(labels.size()));
  EXPECT_EQ(page.page, 0) << "page numbers are off by default";
  EXPECT_EQ(page.total, 0);

  // With ShowPage on, only the page numbers change. The candidates and labels match the unnumbered
  // page, and page and total agree with the payload's PAGE and TOTAL_PAGE.
  settings_.set("ShowPage", true);
  const platform::imk::CandidatePage numbered = imkkep::ShownCandidatePage(convs_);
  plist::Dictionary sent = payload();
  EXPECT_EQ(key(sent, "PAGE").integer_value(), numbered.page);
  EXPECT_EQ(key(sent, "TOTAL_PAGE").integer_value(), numbered.total);
  EXPECT_GT(numbered.total, 1);
  EXPECT_EQ(numbered.candidates, page.candidates);
  // A null conversation gives a page with no candidates.
  EXPECT_TRUE(imkkep::ShownCandidatePage(nullptr).candidates.empty());
}

TEST_F(CandidateBufferTest, ShowsNoMoreCandidatesThanThePageSizeInForce) {
  type("zhong");
  ASSERT_GT(convs_->ncand, 3);
  // The page size is lowered after typing, and the payload still holds three candidates. So the
  // page size is read when the payload is built, not when the candidates were found.
  ime_settings.page_size = 3;
  EXPECT_EQ(split_candidates(*key(payload(), "CANDIDATES").as_string()).size(), 3u);
}

TEST_F(CandidateBufferTest, TraditionalOutputSendsTheTraditionalTexts) {
  type("guo");
  convs_->mode |= IME_MODE_TRADITIONAL;
  plist::Dictionary sent = payload();

  std::vector<std::string> traditional = page_texts(true);
  EXPECT_NE(traditional, page_texts(false)) << "the page holds a character whose forms differ";
  EXPECT_EQ(split_candidates(*key(sent, "CANDIDATES").as_string()), traditional);
  EXPECT_EQ(key(sent, "TRADITIONAL").bool_value(), true);

  // HideTraditionalTip clears only the TRADITIONAL marker.
  settings_.set("HideTraditionalTip", true);
  sent = payload();
  EXPECT_EQ(key(sent, "TRADITIONAL").bool_value(), false);
  EXPECT_EQ(split_candidates(*key(sent, "CANDIDATES").as_string()), traditional)
      << "hiding the marker keeps the traditional texts";
}

// With nothing typed, there is no PY key and the caret is 0. The candidate string is a lone "?",
// and TOTAL_PAGE is 1 rather than 0.
TEST_F(CandidateBufferTest, WithoutMarkedTextTheListStartsWithAQuestionMark) {
  plist::Dictionary sent = payload();
  EXPECT_FALSE(sent.contains("PY"));
  EXPECT_EQ(key(sent, "CARET").integer_value(), 0);
  EXPECT_EQ(key(sent, "CANDIDATES").string_value(), "?");
  EXPECT_EQ(key(sent, "TOTAL_PAGE").integer_value(), 1);
}

TEST_F(CandidateBufferTest, DoublePinyinShowsTheKeyDisplayUnlessHidden) {
  type("zhong");
  // With mode 1 and the key buffer filled, SP carries the buffer's text. HideDPDisplay replaces it
  // with "-". The buffer is a global, so it is emptied at the end for the tests that follow.
  ime_settings.mode = 1;
  std::snprintf(ime_sp_buffer, sizeof ime_sp_buffer, "%s", "vs");
  EXPECT_EQ(key(payload(), "SP").string_value(), "vs");
  settings_.set("HideDPDisplay", true);
  EXPECT_EQ(key(payload(), "SP").string_value(), "-");
  ime_sp_buffer[0] = '\0';
}

struct PageCountCase {
  int entries;
  int pages;
};

class TotalPageTest : public ::testing::TestWithParam<PageCountCase> {};

// Pages are the entry count divided by six, rounded up, with an empty list still one page: 0 gives
// 1, 6 gives 1, 7 gives 2 and 13 gives 3. ime_settings is global, so its page size is saved and
// put back.
TEST_P(TotalPageTest, CountsPagesOfTheMergedListWithSixAPage) {
  engine_test::ScratchHome home;
  int saved_page_size = ime_settings.page_size;
  ime_settings.page_size = 6;
  ime_conversation_t* convs = nullptr;
  ASSERT_EQ(ime_new_conversation(&convs), 0);
  ime_qrdb_entry_t entry{};
  entry.type = IME_RESULT_OTHER;
  // The entries are blank apart from their type. Only how many there are is checked against
  // TOTAL_PAGE.
  for (int i = 0; i < GetParam().entries; ++i) ime_qrdb_add(convs, IME_LIST_CANDIDATES, &entry);

  plist::Dictionary sent;
  imkkep::CandidateBuffer(convs, sent);
  EXPECT_EQ(key(sent, "TOTAL_PAGE").integer_value(), GetParam().pages);
  ime_free_conversation(&convs);
  ime_settings.page_size = saved_page_size;
}

INSTANTIATE_TEST_SUITE_P(Entries, TotalPageTest,
                         ::testing::Values(PageCountCase{0, 1}, PageCountCase{1, 1},
                                           PageCountCase{6, 1}, PageCountCase{7, 2},
                                           PageCountCase{12, 2}, PageCountCase{13, 3}));

}  // namespace
