/*
 * Tests ime_config_reload, which copies settings from the dictionary kIMEConfigureDictionary
 * points at into engine globals. It also reloads the accessory, V-mode and abbreviation tables.
 * The fixture points that dictionary at its own settings_ and saves every integer global and both
 * colour strings the reload writes, restoring them afterwards. scramble_globals sets them to 77 so
 * each checked value must have come from the reload. Each test runs under a scratch home and a
 * temporary KEP_ROOT, with log lines captured.
 */
#include "start/config_reload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/freq.h"
#include "engine_test_support.h"
#include "platform/plist.h"
#include "record/engine_globals.h"
#include "split/py_autocorrect.h"
#include "tables/accode.h"
#include "tables/vmode.h"

using namespace engine_test;
using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// Every integer global the reload writes, so each test can start from and restore a known state.
std::vector<int*> reloaded_globals() {
  // SetUp and TearDown both walk this list and pair saved values by position, so one list serves
  // both.
  return {&ime_full_convert, &ime_font_size, &ime_candidate_alpha, &ime_shadow, &ime_big5_output,
          &ime_bypass_uphrase, &ime_switch_key, &ime_smart_www, &ime_keep_keypad, &ime_show_tip,
          &ime_switch_big5, &ime_fix_freq, &ime_duration_delay, &ime_settings.page_size,
          &ime_settings.mode, &ime_system.valid, &ime_freq_mode, &ime_hzfreq_val,
          &ime_settings.fill_count, &ime_settings.query_all, &ime_settings.fuzzy_mode,
          &ime_settings.fuzzy.k2g, &ime_settings.fuzzy.f2h, &ime_settings.fuzzy.l2n,
          &ime_settings.fuzzy.l2r, &ime_settings.fuzzy.z2zh, &ime_settings.fuzzy.c2ch,
          &ime_settings.fuzzy.s2sh, &ime_settings.fuzzy.an2ang, &ime_settings.fuzzy.en2eng,
          &ime_settings.fuzzy.in2ing, &ime_settings.fuzzy.ian2iang, &ime_settings.fuzzy.uan2uang,
          &ime_auto_mode, &ime_auto_gn2ng, &ime_auto_mg2ng, &ime_auto_iou2iu, &ime_auto_uei2ui,
          &ime_auto_uen2un, &ime_auto_ion2iong, &ime_auto_ve2ue};
}

// A value the reload never writes to the globals checked here.
constexpr int kUntouched = 77;

// A scratch home and root (no sentence engine, no bundle unless a test adds one), the settings
// dictionary pointed at `settings_`, and every global the reload writes restored afterwards.
class ConfigReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_dictionary_ = kIMEConfigureDictionary;
    // settings_ starts empty, so a test sees defaults until it sets keys.
    kIMEConfigureDictionary = &settings_;
    for (int* global : reloaded_globals()) saved_.push_back(*global);
    std::memcpy(saved_fcolor_, ime_settings.candidate_fcolor, sizeof saved_fcolor_);
    std::memcpy(saved_bcolor_, ime_settings.candidate_bcolor, sizeof saved_bcolor_);
    // Caches and the V-mode state are reset on both sides of a test, so tables loaded in one test
    // do not reach the next.
    reset_engine_caches();
    ime_vmode_reset_for_testing();
  }
  void TearDown() override {
    kIMEConfigureDictionary = saved_dictionary_;
    std::vector<int*> globals = reloaded_globals();
    for (std::size_t i = 0; i < globals.size(); ++i) *globals[i] = saved_[i];
    std::memcpy(ime_settings.candidate_fcolor, saved_fcolor_, sizeof saved_fcolor_);
    std::memcpy(ime_settings.candidate_bcolor, saved_bcolor_, sizeof saved_bcolor_);
    ime_vmode_reset_for_testing();
    // Frees the accessory table a reload may have loaded.
    ime_release_acc();
    reset_engine_caches();
  }

  // Sets every global to a value no reload produces, so a test sees what the reload wrote.
  void scramble_globals() {
    for (int* global : reloaded_globals()) *global = kUntouched;
    std::strcpy(ime_settings.candidate_fcolor, "zzzzzz");
    std::strcpy(ime_settings.candidate_bcolor, "zzzzzz");
  }

  void write_bundle_info(const char* identifier) {
    // Writes a minimal Info.plist whose CFBundleIdentifier is `identifier`. Together with
    // Resources/vmode.txt, this lets the V-mode table load.
    write_file(root_ / "Library/Components/KEP.component/Contents/Info.plist",
               std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                           "<dict>\n\t<key>CFBundleIdentifier</key>\n\t<string>") +
                   identifier + "</string>\n</dict>\n</plist>\n");
  }

  ScratchHome home_;
  TempDir root_;
  // Declared after root_ so the directory exists before its path is read.
  ScopedEnv root_env_{"KEP_ROOT", root_.path().string()};
  LogCapture log_;
  Dictionary settings_;

 private:
  const Dictionary* saved_dictionary_ = nullptr;
  std::vector<int> saved_;
  char saved_fcolor_[7];
  char saved_bcolor_[7];
};

// Matches a substring of any captured log line.
bool logged(const std::string& text) {
  for (const std::string& line : LogCapture::lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(ConfigReloadTest, AnEmptyDictionaryGivesTheDefaultsAndTheFixedValues) {
  // A null dictionary and an empty one must give the same defaults.
  const Dictionary* dictionaries[] = {nullptr, &settings_};
  for (const Dictionary* dictionary : dictionaries) {
    SCOPED_TRACE(dictionary == nullptr ? "no dictionary" : "empty dictionary");
    kIMEConfigureDictionary = dictionary;
    scramble_globals();
    // Mode -1 makes the reload choose a scheme, and with no keys it chooses 0.
    ime_settings.mode = -1;
    EXPECT_EQ(ime_config_reload(), 0);
    struct Expected {
      const char* name;
      int value;
      int actual;
    };
    const Expected expected[] = {
        {"ime_settings.page_size", 6, ime_settings.page_size},
        {"ime_settings.mode", 0, ime_settings.mode}, {"ime_font_size", 16, ime_font_size},
        {"ime_candidate_alpha", 95, ime_candidate_alpha}, {"ime_switch_key", 1, ime_switch_key},
        {"ime_shadow", 1, ime_shadow}, {"ime_freq_mode", 0, ime_freq_mode},
        {"ime_big5_output", 0, ime_big5_output}, {"ime_bypass_uphrase", 0, ime_bypass_uphrase},
        {"ime_settings.fuzzy_mode", 0, ime_settings.fuzzy_mode},
        {"ime_auto_mode", 0, ime_auto_mode},
        {"ime_settings.fill_count", 1, ime_settings.fill_count},
        {"ime_full_convert", 0, ime_full_convert},
        {"ime_settings.query_all", 1, ime_settings.query_all}, {"ime_smart_www", 1, ime_smart_www},
        {"ime_keep_keypad", 1, ime_keep_keypad}, {"ime_show_tip", 1, ime_show_tip},
        {"ime_hzfreq_val", 9, ime_hzfreq_val}, {"ime_fix_freq", 0, ime_fix_freq},
        {"ime_switch_big5", 1, ime_switch_big5}, {"ime_duration_delay", 260000, ime_duration_delay},
        {"ime_system.valid", 1, ime_system.valid},
        // Switched off, the pairs are not read and keep what they held.
        {"ime_settings.fuzzy.l2n", kUntouched, ime_settings.fuzzy.l2n},
        {"ime_auto_gn2ng", kUntouched, ime_auto_gn2ng},
    };
    for (const Expected& e : expected) EXPECT_EQ(e.actual, e.value) << e.name;
    // The default colours are a white foreground and a black background.
    EXPECT_STREQ(ime_settings.candidate_fcolor, "ffffff");
    EXPECT_STREQ(ime_settings.candidate_bcolor, "000000");
  }
}

TEST_F(ConfigReloadTest, EverySettingReachesItsGlobal) {
  struct Setting {
    const char* key;
    Value value;
    int* global;
    int expected;
  };
  // Several keys map inversely or by type: "CloseShadow" true gives ime_shadow 0, "Opacity" 60.0
  // gives 60, and "ExpendedSearch" false gives fill_count 0. Key spellings are the ones the reload
  // reads.
  const std::vector<Setting> table = {
      {"CandidateNumber", Value(8), &ime_settings.page_size, 8},
      {"FontSize", Value(22), &ime_font_size, 22},
      {"FrequencyAdjustStrategy", Value(1), &ime_freq_mode, 1},
      {"TraditionalOutput", Value(true), &ime_big5_output, 1},
      {"BypassUserWords", Value(true), &ime_bypass_uphrase, 1},
      {"EnableFuzzyPinyin", Value(true), &ime_settings.fuzzy_mode, 1},
      {"EnableAutoCorrect", Value(true), &ime_auto_mode, 1},
      {"ExpendedSearch", Value(false), &ime_settings.fill_count, 0},
      {"Opacity", Value(60.0), &ime_candidate_alpha, 60},
      {"Switcher", Value(0), &ime_switch_key, 0},
      {"CloseShadow", Value(true), &ime_shadow, 0},
      {"fuzzy_k2g", Value(true), &ime_settings.fuzzy.k2g, 1},
      {"fuzzy_f2h", Value(true), &ime_settings.fuzzy.f2h, 1},
      {"fuzzy_l2n", Value(true), &ime_settings.fuzzy.l2n, 1},
      {"fuzzy_l2r", Value(true), &ime_settings.fuzzy.l2r, 1},
      {"fuzzy_z2zh", Value(true), &ime_settings.fuzzy.z2zh, 1},
      {"fuzzy_c2ch", Value(true), &ime_settings.fuzzy.c2ch, 1},
      {"fuzzy_s2sh", Value(true), &ime_settings.fuzzy.s2sh, 1},
      {"fuzzy_an2ang", Value(true), &ime_settings.fuzzy.an2ang, 1},
      {"fuzzy_en2eng", Value(true), &ime_settings.fuzzy.en2eng, 1},
      {"fuzzy_in2ing", Value(true), &ime_settings.fuzzy.in2ing, 1},
      {"fuzzy_ian2iang", Value(true), &ime_settings.fuzzy.ian2iang, 1},
      {"fuzzy_uan2uang", Value(true), &ime_settings.fuzzy.uan2uang, 1},
      {"gn2ng", Value(false), &ime_auto_gn2ng, 0},
      {"mg2ng", Value(false), &ime_auto_mg2ng, 0},
      {"iou2iu", Value(false), &ime_auto_iou2iu, 0},
      {"uei2ui", Value(false), &ime_auto_uei2ui, 0},
      {"uen2un", Value(false), &ime_auto_uen2un, 0},
      {"ion2iong", Value(false), &ime_auto_ion2iong, 0},
      {"ve2ue", Value(false), &ime_auto_ve2ue, 0},
  };
  for (const Setting& s : table) settings_.set(s.key, s.value);
  settings_.set("CandidateForgroundColor", Value("12abEF"));
  settings_.set("CandidateBackgroundColor", Value("fedcba"));
  // Scrambling after the keys are set ensures every expected value was written by the reload.
  scramble_globals();
  ime_config_reload();
  for (const Setting& s : table) EXPECT_EQ(*s.global, s.expected) << s.key;
  EXPECT_STREQ(ime_settings.candidate_fcolor, "12abEF");
  EXPECT_STREQ(ime_settings.candidate_bcolor, "fedcba");

  // The fuzzy pairs and corrections are read only while their switch is on: switched off, a
  // reload leaves them as they are.
  settings_.set("EnableFuzzyPinyin", Value(false));
  settings_.set("EnableAutoCorrect", Value(false));
  settings_.set("fuzzy_l2n", Value(false));
  settings_.set("gn2ng", Value(true));
  ime_config_reload();
  EXPECT_EQ(ime_settings.fuzzy_mode, 0);
  EXPECT_EQ(ime_auto_mode, 0);
  EXPECT_EQ(ime_settings.fuzzy.l2n, 1);
  EXPECT_EQ(ime_auto_gn2ng, 0);
}

TEST_F(ConfigReloadTest, ThePageSizeIsHeldToOneThroughNine) {
  // Values below 1 become 1, values above 9 become 9, and the string "7" is read as 7. The failure
  // message shows what ime_config_get_int read.
  const std::pair<Value, int> cases[] = {
      {Value(0), 1}, {Value(-4), 1}, {Value(1), 1},    {Value(5), 5},
      {Value(9), 9}, {Value(10), 9}, {Value(1000), 9}, {Value("7"), 7},
  };
  for (const auto& [value, expected] : cases) {
    settings_.set("CandidateNumber", value);
    ime_settings.page_size = kUntouched;
    ime_config_reload();
    EXPECT_EQ(ime_settings.page_size, expected) << ime_config_get_int("CandidateNumber", -999);
  }
  // Only the out-of-range value is logged, along with the value used in its place.
  EXPECT_TRUE(logged("CandidateNumber 1000 out of range; using 9."));
}

TEST_F(ConfigReloadTest, ColoursAreKeptOnlyAsSixHexDigits) {
  // Only exactly six hex digits are kept, and case is kept too. "fff", seven digits, a non-hex
  // letter, an empty string and non-ASCII text all fall back to "ffffff", leaving the background
  // at "000000".
  const std::pair<const char*, const char*> cases[] = {
      {"a0b1c2", "a0b1c2"}, {"fff", "ffffff"},     {"1234567", "ffffff"},
      {"12345g", "ffffff"}, {"", "ffffff"},        {"中文字符串呀", "ffffff"},
  };
  for (const auto& [value, expected] : cases) {
    settings_.set("CandidateForgroundColor", Value(value));
    ime_config_reload();
    EXPECT_STREQ(ime_settings.candidate_fcolor, expected) << value;
    EXPECT_STREQ(ime_settings.candidate_bcolor, "000000");
  }
}

// Mode 0 is full pinyin, 1 double pinyin and 2 the code table, and double pinyin wins when both
// are on. The second reload rechooses the mode only if the scheme keys changed, so an unchanged
// reload keeps the host's menu choice.
TEST_F(ConfigReloadTest, TheSchemeIsChosenWhenTheHostAsksForItOrItsSettingsChange) {
  struct SchemeKeys {
    bool double_pinyin;
    bool plug;
    const char* spc;
    const char* table;
  };
  struct Case {
    const char* name;
    SchemeKeys before;
    // What the host chose from its menu after the first reload; -1 for nothing.
    int menu_choice;
    SchemeKeys after;
    int mode_after;
  };
  const SchemeKeys full{false, false, "ziranma.sp", ""};
  const SchemeKeys shuang{true, false, "ziranma.sp", ""};
  const SchemeKeys table{false, true, "ziranma.sp", "wubi.txt"};
  const Case cases[] = {
      {"a fresh start chooses full pinyin", full, -1, full, 0},
      {"a fresh start chooses double pinyin", shuang, -1, shuang, 1},
      {"a fresh start chooses the code table", table, -1, table, 2},
      {"double pinyin before the code table", {true, true, "ziranma.sp", ""}, -1, {true, true, "ziranma.sp", ""}, 1},
      {"double pinyin switched on", full, -1, shuang, 1},
      {"double pinyin switched off", shuang, -1, full, 0},
      {"the code table switched on", full, -1, table, 2},
      {"another double-pinyin scheme", shuang, 0, {true, false, "xiaohe.sp", ""}, 1},
      {"another code table", table, 0, {false, true, "ziranma.sp", "cangjie.txt"}, 2},
      {"the menu's choice survives an unchanged reload", shuang, 0, shuang, 0},
      {"the menu's code table survives an unchanged reload", full, 2, full, 2},
  };
  const auto set_keys = [this](const SchemeKeys& keys) {
    settings_.set("EnableDoublePinyin", Value(keys.double_pinyin));
    settings_.set("EnablePlug", Value(keys.plug));
    settings_.set("SPC", Value(keys.spc));
    settings_.set("CodeTableScheme", Value(keys.table));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_keys(c.before);
    // Mode -1 forces a fresh choice at the first reload of each case.
    ime_settings.mode = -1;
    ime_config_reload();
    if (c.menu_choice >= 0) ime_settings.mode = c.menu_choice;
    set_keys(c.after);
    ime_config_reload();
    EXPECT_EQ(ime_settings.mode, c.mode_after);
  }
}

TEST_F(ConfigReloadTest, TheSentenceEngineCountsOnlyWhenItsLibrariesAreInstalled) {
  // ime_full_convert becomes 1 only once all four directories cz, main, mpp and py exist under
  // Library/TAV of the root.
  ime_config_reload();
  EXPECT_EQ(ime_full_convert, 0);
  for (const char* part : {"cz", "main", "mpp", "py"}) {
    std::filesystem::create_directories(root_ / "Library/TAV" / part);
  }
  ime_config_reload();
  EXPECT_EQ(ime_full_convert, 1);
}

TEST_F(ConfigReloadTest, TablesAreReloadedAndTheirFailuresDoNotStopTheReload) {
  // Nothing to load from: both failures are logged, the settings still arrive.
  settings_.set("EnableAccessory", Value(true));
  settings_.set("CandidateNumber", Value(4));
  ime_system.valid = 0;
  EXPECT_EQ(ime_config_reload(), 0);
  EXPECT_TRUE(logged("Load acc-code  failed!"));
  EXPECT_TRUE(logged("Load V-mode tables of 'com.corvana.kep' failed!"));
  EXPECT_EQ(ime_settings.page_size, 4);
  EXPECT_EQ(ime_system.valid, 1);

  // With the files in place the reload loads them.
  write_bundle_info("com.corvana.kep");
  // Each vmode.txt line holds a code, a name and comma-separated items; QAVModeGetItem returns
  // those items.
  write_file(root_ / "Library/Components/KEP.component/Contents/Resources/vmode.txt",
             "xl 希腊字母 α,β,γ\n");
  // fzm.db in the data folder fills kAccCodeDict, and abbr.txt feeds QAAbbrGetItem.
  write_file(home_.data_folder() / "fzm.db", "中 l\n");
  write_file(home_.data_folder() / "abbr.txt", "kep 输入法\n");
  // Clearing caches and log lines makes this reload load afresh, and only its messages are
  // checked.
  reset_engine_caches();
  LogCapture::lines().clear();
  ime_config_reload();
  EXPECT_FALSE(logged("failed!"));
  ASSERT_NE(kAccCodeDict, nullptr);
  EXPECT_EQ(kAccCodeDict->count("中"), 1u);
  const ime_vmode_entry_t* greek = QAVModeGetItem("xl");
  ASSERT_NE(greek, nullptr);
  EXPECT_EQ(greek->items, (std::vector<std::string>{"α", "β", "γ"}));
  const ime_vmode_entry_t* abbreviation = QAAbbrGetItem("kep");
  ASSERT_NE(abbreviation, nullptr);
  EXPECT_EQ(abbreviation->items, std::vector<std::string>{"输入法"});

  // Without EnableAccessory the accessory table is not touched.
  ime_release_acc();
  settings_.set("EnableAccessory", Value(false));
  ime_config_reload();
  EXPECT_EQ(kAccCodeDict, nullptr);
}

}  // namespace
