// The pinyin splitter: the greedy cut with its boundary rules, the spelling corrections, the
// suggested splits and the bounds of what a split may hold.
#include "split/py_splitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "record/engine_globals.h"

using namespace engine_test;

namespace {

// The splitter started on a scratch resource folder holding a small suggestion table, with the
// spelling corrections as each test sets them.
class SplitterTest : public ::testing::Test {
 protected:
  // The global resource path is saved so TearDown can restore it, and the engine caches are reset
  // so no test sees a table loaded by another.
  void SetUp() override {
    std::memcpy(saved_default_res_, ime_default_res, sizeof saved_default_res_);
    reset_engine_caches();
    // With KEP_ROOT pointing at root_, this places ime_default_res inside the scratch folder,
    // where the table below is written.
    ASSERT_EQ(ime_set_default_resources(), 0);
    // The last two lines are malformed on purpose, and loading must skip them without failing.
    write_file(fs::path(ime_default_res) / IME_SUGGESTION_FILE,
               "# test table\n"
               "xian\txi'an\n"
               "fangan\tfan'gan\n"
               "daxinganlingdiqu\tda'xing'an'ling'di'qu\n"
               "bogus\tbo'gu\n"  // does not spell its letters: skipped
               "nope\n");        // no split at all: skipped
    splitter_ = QAGetPYSplitter();
    // Finalizing first makes init load the table just written instead of keeping one loaded by an
    // earlier test.
    splitter_->finalize(splitter_);
    ASSERT_EQ(splitter_->init(splitter_), 0);
    // Corrections and the suggestion key start off, and the tests that need them turn them on.
    ime_auto_mode = 0;
    ime_match.suggestted_mode = 0;
  }

  void TearDown() override {
    splitter_->finalize(splitter_);
    ime_auto_mode = 0;
    ime_match.suggestted_mode = 0;
    // Each split sets has_suggestted, so it is cleared here for the next test.
    has_suggestted = 0;
    std::memcpy(ime_default_res, saved_default_res_, sizeof saved_default_res_);
    reset_engine_caches();
  }

  struct Split {
    int result;
    std::string syllables;
    std::string typed;
  };

  // Drives the C entry point with both outputs. Its result is the length of the split text without
  // the NUL, -2 when the input is refused and -1 for null input, as the tests below check.
  static Split split_buffer(const std::string& letters) {
    // Exactly as large as the longest split of 256 letters needs, so an overrun is caught.
    std::vector<char> syllables(2 * IME_SPLIT_MAX_LETTERS);
    std::vector<char> typed(2 * IME_SPLIT_MAX_LETTERS);
    int result = QASplitBuffer(letters.c_str(), syllables.data(), syllables.size(), typed.data(), typed.size());
    return {result, syllables.data(), typed.data()};
  }

  TempDir root_;
  // Members are built in declaration order, so root_ exists before KEP_ROOT names it.
  ScopedEnv root_env_{"KEP_ROOT", root_.path().string()};
  // Has the same size as the global, so the memcpy calls copy all of it.
  char saved_default_res_[sizeof ime_default_res];
  QASplitter* splitter_ = nullptr;
};

TEST_F(SplitterTest, SplitsAsTheBoundaryRulesSay) {
  struct Case {
    const char* letters;
    bool corrections;
    const char* syllables;  // nullptr: cannot be split
    const char* typed;
    const char* suggested;  // "" when the table has none
  } cases[] = {
      {"jineng", false, "ji'neng", "ji'neng", ""},
      {"xian", false, "xian", "xian", "xi'an"},
      {"xi'an", false, "xi'an", "xi'an", ""},
      {"fangan", false, "fang'an", "fang'an", "fan'gan"},
      {"henfangan", false, "hen'fan'gan", "hen'fan'gan", ""},
      {"zhengan", false, "zhen'gan", "zhen'gan", ""},
      {"xiuzhengan", false, "xiu'zheng'an", "xiu'zheng'an", ""},
      {"huangan", false, "huang'an", "huang'an", ""},
      {"xiangai", false, "xiang'ai", "xiang'ai", ""},
      {"daxinganlingdiqu", false, "da'xin'gan'ling'di'qu", "da'xin'gan'ling'di'qu", "da'xing'an'ling'di'qu"},
      {"nver", false, "nv'er", "nv'er", ""},
      {"shenger", false, "sheng'er", "sheng'er", ""},
      {"fanu", false, "fa'nu", "fa'nu", ""},
      {"zhongguo", false, "zhong'guo", "zhong'guo", ""},
      // A final "g" stays when "don", "zhon" would be left: they are no syllables.
      {"donge", false, "dong'e", "dong'e", ""},
      {"zhongan", false, "zhong'an", "zhong'an", ""},
      {"dongou", false, "dong'ou", "dong'ou", ""},
      {"dongelaboyushuzi", false, "dong'e'la'bo'yu'shu'zi", "dong'e'la'bo'yu'shu'zi", ""},
      {"xiou", false, "xi'ou", "xi'ou", ""},
      {"xiou", true, "xiu?", "xiou", ""},
      {"jinengxiouxian", true, "ji'neng'xiu?'xian", "ji'neng'xiou'xian", ""},
      {"xion", true, "xio^", "xion", ""},
      {"yuenan", true, "yue'nan", "yue'nan", ""},
      {"ma3", false, "ma", "ma", ""},  // the digit is the tone, not a letter
      {"'xian", false, nullptr, nullptr, ""},
      {"iu", false, nullptr, nullptr, ""},
      {"xian'", false, "xian", "xian", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letters) + (c.corrections ? " with corrections" : ""));
    // Corrections follow ime_auto_mode, so setting it per case is enough.
    ime_auto_mode = c.corrections ? 1 : 0;
    QAContextObject* object = splitter_->proc(splitter_, c.letters);
    // An unsplittable input must fail on both paths: proc gives null and QASplitBuffer gives -2.
    if (c.syllables == nullptr) {
      EXPECT_EQ(object, nullptr);
      EXPECT_EQ(split_buffer(c.letters).result, -2);
      continue;
    }
    ASSERT_NE(object, nullptr);
    std::string syllables;
    std::string typed;
    for (const QAContextToken& token : object->tokens) {
      // Tokens are joined with apostrophes so the result can be compared with the mark string.
      // text is the syllable after correction and raw is the letters typed, e.g. "xiu?" against
      // "xiou".
      syllables += (syllables.empty() ? "" : "'") + token.text;
      typed += (typed.empty() ? "" : "'") + token.raw;
      EXPECT_EQ(token.type, QA_TOKEN_PINYIN);
    }
    EXPECT_EQ(syllables, c.syllables);
    EXPECT_EQ(QAContextObjectMark(object), c.syllables);
    std::string suggested;
    for (const QAContextToken& token : object->suggested) suggested += (suggested.empty() ? "" : "'") + token.text;
    EXPECT_EQ(suggested, c.suggested);
    QAContextObjectRelease(object);

    Split buffer = split_buffer(c.letters);
    // For example, "ji'neng" gives 7.
    EXPECT_EQ(buffer.result, static_cast<int>(std::strlen(c.syllables)));
    EXPECT_EQ(buffer.syllables, c.syllables);
    EXPECT_EQ(buffer.typed, c.typed);
  }
}

TEST_F(SplitterTest, TokensRecordToneAndTheApostropheThatClosedThem) {
  // The tone digit is kept on the token instead of becoming a letter of the syllable.
  QAContextObject* tone = splitter_->proc(splitter_, "ma3");
  ASSERT_NE(tone, nullptr);
  ASSERT_EQ(tone->tokens.size(), 1u);
  EXPECT_EQ(tone->tokens[0].tone, '3');
  QAContextObjectRelease(tone);

  QAContextObject* fixed = splitter_->proc(splitter_, "xi'an");
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(fixed->tokens.size(), 2u);
  // fixed is set on the token that the apostrophe closed ("xi"), not on the token after it.
  EXPECT_EQ(fixed->tokens[0].fixed, 1);
  EXPECT_EQ(fixed->tokens[1].fixed, 0);
  EXPECT_EQ(fixed->tokens[1].tone, QA_TOKEN_NO_TONE);
  // The description lists text and raw, the type, the tone ('-' when there is none) and "Fixed".
  EXPECT_NE(QAContextTokenDesc(&fixed->tokens[0]).find("Token \"xi,xi\" type=1 tone=- Fixed"), std::string::npos);
  QAContextObjectRelease(fixed);
  EXPECT_EQ(QAContextTokenDesc(nullptr), "Empty token.");
}

TEST_F(SplitterTest, TheSuggestionKeyTakesTheSuggestedSplit) {
  // The plain split stays "xian", but has_suggestted reports that the table holds another split
  // for these letters.
  Split plain = split_buffer("xian");
  EXPECT_EQ(plain.syllables, "xian");
  EXPECT_EQ(has_suggestted, 1);

  ime_match.suggestted_mode = 1;
  Split suggested = split_buffer("xian");
  // 5 is the length of "xi'an".
  EXPECT_EQ(suggested.result, 5);
  EXPECT_EQ(suggested.syllables, "xi'an");
  EXPECT_EQ(suggested.typed, "xi'an");

  ime_match.suggestted_mode = 2;  // pressed again: back to the plain split
  EXPECT_EQ(split_buffer("xian").syllables, "xian");

  ime_match.suggestted_mode = 1;  // letters without a suggestion keep their own split
  EXPECT_EQ(split_buffer("jineng").syllables, "ji'neng");
  EXPECT_EQ(has_suggestted, 0);
}

TEST_F(SplitterTest, NothingOverrunsTheSixtySyllablesOrTheOutput) {
  // 256 one-letter syllables are more than a conversation holds: refused, outputs emptied.
  Split many = split_buffer(std::string(256, 'b'));
  EXPECT_EQ(many.result, -2);
  EXPECT_EQ(many.syllables, "");
  EXPECT_EQ(many.typed, "");

  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "ba";
  Split full = split_buffer(sixty);
  // Sixty two-letter syllables plus 59 apostrophes: 120 + 59 = 179.
  EXPECT_EQ(full.result, 60 * 2 + 59);
  // A sixty-first syllable is refused even though its letters would fit the buffers.
  EXPECT_EQ(split_buffer(sixty + "ba").result, -2);
  // 300 letters are more than the 256 that the buffers are sized for.
  EXPECT_EQ(split_buffer(std::string(300, 'a')).result, -2);

  // An output one byte too small is refused rather than cut.
  std::vector<char> small(5);  // "ba'da" needs 6 with its NUL
  std::vector<char> typed(64);
  EXPECT_EQ(QASplitBuffer("bada", small.data(), small.size(), typed.data(), typed.size()), -2);
  // A refused call leaves the output empty instead of holding part of the split.
  EXPECT_STREQ(small.data(), "");
  std::vector<char> exact(6);
  EXPECT_EQ(QASplitBuffer("bada", exact.data(), exact.size(), typed.data(), typed.size()), 5);
  EXPECT_STREQ(exact.data(), "ba'da");

  // Null input is told apart from a refusal by -1. Empty input is no error and yields 0.
  EXPECT_EQ(QASplitBuffer(nullptr, exact.data(), exact.size(), typed.data(), typed.size()), -1);
  EXPECT_EQ(split_buffer("").result, 0);
}

TEST(AutoCorrectionTest, EachCorrectionKeepsTheLettersAligned) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"xiagn", "xiang"},   {"xiamg", "xiang"},  {"xiou", "xiu?"},   {"guei", "gui?"},
      {"luen", "lun?"},     {"yuenan", "yuenan"}, {"xion", "xio^"},  {"xiong", "xiong"},
      {"jve", "jue"},       {"xvelin", "xuelin"}, {"lve", "lve"},    {"nver", "nver"},
      {"iou", "iou"},  // the first letter is never corrected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // ime_all_auto_corrections turns on every correction. When a correction drops a letter, it
    // writes '?' or '^' in its place, so the output keeps the input's length: "xiou" becomes
    // "xiu?".
    std::string out = ime_apply_auto_corrections(c.in, ime_all_auto_corrections());
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(out.size(), std::strlen(c.in));
  }
  // Only the gn pair is on, so "xiou" stays while "xiagn" becomes "xiang".
  QAAutoCorrections only_gn;
  only_gn.gn2ng = true;
  EXPECT_EQ(ime_apply_auto_corrections("xiouxiagn", only_gn), "xiouxiang");

  // The settings: nothing while EnableAutoCorrect is off; each pair has its own switch.
  char out[16];
  ime_auto_mode = 0;
  // The caller passes the letter count and gets the result in its own buffer. With ime_auto_mode 0
  // the letters are copied unchanged.
  PreprocessAutoMode("xiou", 4, out);
  EXPECT_STREQ(out, "xiou");
  ime_auto_mode = 1;
  ime_auto_iou2iu = 0;
  // With iou2iu switched off, only the gn pair applies.
  PreprocessAutoMode("xiouxiagn", 9, out);
  EXPECT_STREQ(out, "xiouxiang");
  // The globals are restored so that later tests start with corrections off and iou2iu on.
  ime_auto_iou2iu = 1;
  ime_auto_mode = 0;
}

TEST(SyllableTest, ValidityFollowsTheTableAndFuzzyPinyin) {
  struct Case {
    const char* text;
    bool plain;
    bool with_fuzzy_zcs;
  } cases[] = {
      {"b", true, true},      {"i", false, false},     {"zh", true, true},     {"zho", true, true},
      {"zhuang", true, true}, {"zhuangg", false, false}, {"zuang", false, true}, {"sei", false, true},
      {"xiu?", true, true},   {"xio^", true, true},    {"xi'", false, false},  {"", false, false},
      {"lve", true, true},    {"lue", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // QASplitOptions{} allows no fuzzy pairs. {true, true, true} allows the three z/c/s pairs,
    // which makes "zuang" and "sei" valid. Initials alone such as "b", partial syllables such as
    // "zho", and the marked forms "xiu?" and "xio^" all count as valid.
    EXPECT_EQ(ime_py_valid(c.text, QASplitOptions{}), c.plain);
    EXPECT_EQ(ime_py_valid(c.text, QASplitOptions{true, true, true}), c.with_fuzzy_zcs);
  }
  // The settings' fuzzy pairs count only while fuzzy pinyin is on.
  ime_settings.fuzzy.z2zh = 1;
  // QAIsValidPY reads the global settings, where the z2zh pair counts only once fuzzy_mode is on.
  EXPECT_FALSE(QAIsValidPY("zuang", 5));
  ime_settings.fuzzy_mode = 1;
  EXPECT_TRUE(QAIsValidPY("zuang", 5));
  ime_settings.fuzzy_mode = 0;
  ime_settings.fuzzy.z2zh = 0;

  // QAIsSM accepts a whole initial only, so "a" (a final) and "zha" (a syllable) fail.
  EXPECT_TRUE(QAIsSM("zh", 2));
  EXPECT_TRUE(QAIsSM("w", 1));
  EXPECT_FALSE(QAIsSM("a", 1));
  EXPECT_FALSE(QAIsSM("zha", 3));
  // Normalizing removes the marks: "xio^" reads as "xiong" and "xiu?" as "xiu".
  EXPECT_EQ(QANormalizeSyllable("xio^"), "xiong");
  EXPECT_EQ(QANormalizeSyllable("xiu?"), "xiu");
}

TEST(SuggestionTableTest, OnlyLinesThatSpellTheirLettersInWholeSyllablesLoad) {
  std::size_t skipped = 0;
  // Of the eight lines, the comment and the blank line are ignored and the two good lines load,
  // the first despite its "\r\n". The other four count as skipped: a digit among the letters,
  // "a'b'c", an empty syllable, and a line without a tab.
  QASuggestionTable table = ime_parse_suggestion_table(
      "# comment\n\nxian\txi'an\r\nfangan\tfan'gan\nxian2\txi'an\nabc\ta'b'c\nxian\txi''an\nxianxi'an\n", &skipped);
  EXPECT_EQ(skipped, 4u);
  ASSERT_EQ(table.splits.size(), 2u);
  EXPECT_EQ(*ime_find_suggestion(&table, "xian"), "xi'an");
  EXPECT_EQ(ime_find_suggestion(&table, "xiang"), nullptr);

  // Formatting and then parsing must give back the same splits with nothing skipped.
  std::string text = ime_format_suggestion_table({{"xian", "xi'an"}, {"fangan", "fan'gan"}});
  QASuggestionTable back = ime_parse_suggestion_table(text, &skipped);
  EXPECT_EQ(skipped, 0u);
  EXPECT_EQ(back.splits, table.splits);
}

}  // namespace
