// The colour-scheme list on its own: the two files it reads, what it saves, the menu it builds
// and the checks on adding, renaming and recolouring, against small scheme files.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/plist.h"
#include "platform/tests/test_support.h"
#include "preferences/palettepane/pal_loader.h"
#include "preferences/palettepane/scheme_colour.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace palettepane {
namespace {

namespace fs = std::filesystem;
using platform::gfx::Colour;
using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

// Builds one scheme row with integer colour components; "Internal" is added only when asked for,
// so a plain user row lacks the key instead of holding false.
Dictionary scheme(const std::string& name, int fr, int fg, int fb, int br, int bg, int bb,
                  bool internal = false) {
  Dictionary row;
  row.set("Name", Value(name));
  row.set("ForegroundR", Value(fr));
  row.set("ForegroundG", Value(fg));
  row.set("ForegroundB", Value(fb));
  row.set("BackgroundR", Value(br));
  row.set("BackgroundG", Value(bg));
  row.set("BackgroundB", Value(bb));
  if (internal) row.set("Internal", Value(true));
  return row;
}

void write_list(const fs::path& file, const Array& rows) {
  std::error_code error;
  // A failed write stops only this helper, because a fatal gtest assertion returns from the
  // function it is in; the calling test goes on, so a broken setup shows up as later mismatches.
  ASSERT_TRUE(platform::plist::save_atomic(file, Value(rows), error)) << error.message();
}

// The names of a list file's rows, in order; "<unreadable>" when it is not a list.
std::vector<std::string> names_in_file(const fs::path& file) {
  std::error_code error;
  const auto root = platform::plist::read_file(file, error);
  if (!root || root->as_array() == nullptr) return {"<unreadable>"};
  std::vector<std::string> names;
  for (const Value& row : *root->as_array()) {
    const Dictionary* dict = row.as_dictionary();
    // A row that is no dictionary, or that has no readable name, is listed as "?", so the result
    // has exactly one entry per row in the file.
    names.push_back(dict != nullptr ? PalLoader::name_of(*dict).value_or("?") : "?");
  }
  return names;
}

// Records what the list asks of the pane.
struct RecordingPane : SchemePane {
  void scheme_row_selected(const Scheme& scheme, bool user_row) override {
    // The name and the row's origin are joined into one string, such as "Paper/builtin", so a test
    // compares the whole sequence of selections at once.
    selected.push_back(PalLoader::name_of(scheme).value_or("?") + (user_row ? "/user" : "/builtin"));
  }
  void schemes_renamed() override { ++renames; }
  void duplicate_scheme_name(const std::string& name) override { duplicates.push_back(name); }
  void rename_refused(int row, const std::string& typed) override {
    // A refusal is kept as "row:typed", such as "3:Paper" for row 3.
    refused.push_back(std::to_string(row) + ":" + typed);
  }
  std::vector<std::string> selected;
  int renames = 0;
  std::vector<std::string> duplicates;
  std::vector<std::string> refused;
};

// Each test starts with three built-in rows marked Internal and two user rows, so a load gives
// Default, Paper, Ocean, Mine, Yours at rows 0 to 4.
class SchemeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_list(builtin(), {Value(scheme("Default", 255, 255, 255, 0, 0, 0, true)),
                           Value(scheme("Paper", 0, 0, 0, 255, 255, 240, true)),
                           Value(scheme("Ocean", 255, 255, 255, 24, 72, 140, true))});
    // The user file sits several folders below the temporary directory, and those folders must
    // exist before it can be written.
    fs::create_directories(user().parent_path());
    write_list(user(), {Value(scheme("Mine", 10, 20, 30, 40, 50, 60)),
                        Value(scheme("Yours", 1, 2, 3, 4, 5, 6))});
    // The pane is attached before any test runs, so duplicate, rename and selection messages are
    // recorded from the first call.
    list_.set_pane(&pane_);
  }
  fs::path builtin() const { return temp_.path() / "builtin.plist"; }
  fs::path user() const { return temp_.path() / "home/Library/KEP/scheme.plist"; }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (int row = 0; row < list_.count(); ++row) {
      // A row without a readable name is shown as "?", which keeps the vector the same length as
      // count().
      all.push_back(PalLoader::name_of(*list_.getSchemeByRow(row)).value_or("?"));
    }
    return all;
  }

  platform::testing_support::TempDir temp_;
  RecordingPane pane_;
  // Members are built in declaration order, so temp_ already exists when builtin() and user() are
  // called here; declaring list_ above temp_ would use the directory before it is made.
  PalLoader list_{builtin(), user()};
};

TEST_F(SchemeListTest, BuiltInRowsComeFirstThenTheUsersAndTheMenuSeparatesThem) {
  EXPECT_EQ(list_.load(), 5);
  EXPECT_EQ(names(), (std::vector<std::string>{"Default", "Paper", "Ocean", "Mine", "Yours"}));
  const std::vector<SchemeMenuItem> expected = {
      {"Default"}, {"Paper"}, {"Ocean"}, {"", true}, {"Mine"}, {"Yours"}};
  EXPECT_EQ(list_.menu(), expected);
  // Title lookup is case-sensitive: "yours" finds no row.
  EXPECT_EQ(list_.rowForTitle("Yours"), 4);
  EXPECT_EQ(list_.rowForTitle("yours"), -1);
  EXPECT_EQ(list_.getSchemeByRow(-1), nullptr);
  EXPECT_EQ(list_.getSchemeByRow(5), nullptr);
  // Stored integers are read back divided by 255 with alpha 1, so 24 becomes 24/255.
  EXPECT_EQ(list_.schemeBackgroundColorWithTitle("Ocean"),
            (Colour{24 / 255.0, 72 / 255.0, 140 / 255.0, 1}));
}

TEST_F(SchemeListTest, MissingOrDamagedFilesContributeNoRowsAndTheMenuKeepsItsSeparator) {
  struct Case {
    const char* what;
    std::string builtin_text;  // "" for no file
    std::string user_text;
    std::vector<std::string> names;
    std::string unreadable;  // why the user's file is left as it is; "" when it is not
  };
  const std::string one_row =
      "<plist><array><dict><key>Name</key><string>A</string></dict></array></plist>";
  const std::string not_a_list = "not a list of colour schemes";
  // A user file with any entry that is no dictionary is refused as a whole, so its valid "B" row
  // is not loaded either and the file counts as unreadable.
  const std::vector<Case> cases = {
      {"no files", "", "", {}, ""},
      {"user file not a list", one_row,
       "<plist><dict><key>Name</key><string>B</string></dict></plist>", {"A"}, not_a_list},
      {"user file not a property list", one_row, "garbage\x01\x02", {"A"},
       std::error_code(platform::files::Refusal::NotPropertyList).message()},
      {"entries that are no dictionaries", "",
       "<plist><array><string>x</string><dict><key>Name</key><string>B</string></dict>"
       "</array></plist>",
       {}, not_a_list},
      {"a user file read whole", "", one_row, {"A"}, ""},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // Both files are removed at the start of every case, so empty text in the table means that
    // file is absent.
    fs::remove(builtin(), ignored);
    fs::remove(user(), ignored);
    if (!c.builtin_text.empty()) panekit_test::write_file(builtin(), c.builtin_text);
    if (!c.user_text.empty()) panekit_test::write_file(user(), c.user_text);
    EXPECT_EQ(list_.load(), static_cast<int>(c.names.size())) << c.what;
    EXPECT_EQ(names(), c.names) << c.what;
    const std::vector<SchemeMenuItem> menu = list_.menu();
    // The separator stays even when there are no rows at all.
    EXPECT_EQ(std::count(menu.begin(), menu.end(), SchemeMenuItem{"", true}), 1) << c.what;
    EXPECT_EQ(list_.user_file_unreadable().value_or(""), c.unreadable) << c.what;

    // A file that could not be read is never written over; a missing one is made.
    std::string why;
    // Saving succeeds only when the user file was missing or readable. In the "no files" case it
    // creates the file with an empty list.
    EXPECT_EQ(list_.save(&why), c.unreadable.empty()) << c.what;
    if (c.unreadable.empty()) {
      EXPECT_EQ(names_in_file(user()), c.names) << c.what;
    } else {
      // The failure text has to contain the reason recorded at load, and the unreadable file must
      // still hold exactly what was written.
      EXPECT_NE(why.find(c.unreadable), std::string::npos) << c.what << ": " << why;
      EXPECT_EQ(panekit_test::read_file(user()), c.user_text) << c.what;
    }
  }
}

TEST_F(SchemeListTest, SavingWritesOnlyTheUsersRowsSoBuiltInRowsNeverReachTheUserFile) {
  // A user row carrying "Internal" is read only, like a built-in one, and is not written back.
  write_list(user(), {Value(scheme("Mine", 10, 20, 30, 40, 50, 60)),
                      Value(scheme("Stowaway", 1, 1, 1, 2, 2, 2, true))});
  // Five rows means three built-in rows plus Mine and Stowaway, the Internal user row.
  ASSERT_EQ(list_.load(), 5);
  EXPECT_FALSE(list_.setSchemeForegroundColor({1, 0, 0, 1}, "Stowaway"));
  EXPECT_FALSE(list_.deleteSchemeWithRow(list_.rowForTitle("Stowaway")));
  ASSERT_TRUE(list_.addScheme("New", {1, 1, 1, 1}, {0, 0, 0, 1}));
  ASSERT_TRUE(list_.save());
  // Yours is gone because the user file was rewritten before loading, and Stowaway is left out of
  // the save although it was read from the user file.
  EXPECT_EQ(names_in_file(user()), (std::vector<std::string>{"Mine", "New"}));
  std::error_code error;
  const auto saved = platform::plist::read_file(user(), error);
  ASSERT_TRUE(saved);
  for (const Value& row : *saved->as_array()) {
    EXPECT_FALSE(row.as_dictionary()->contains("Internal"));
  }
  // The shipped file is never touched.
  EXPECT_EQ(names_in_file(builtin()), (std::vector<std::string>{"Default", "Paper", "Ocean"}));
}

TEST_F(SchemeListTest, ABuiltInFileThatDoesNotMarkItsRowsIsStillReadOnly) {
  write_list(builtin(), {Value(scheme("Default", 255, 255, 255, 0, 0, 0, false))});
  // Three rows means the one built-in row plus Mine and Yours. The row counts as built in because
  // of the file it came from, even though it carries no Internal flag.
  ASSERT_EQ(list_.load(), 3);
  EXPECT_TRUE(PalLoader::is_builtin(*list_.getSchemeByTitle("Default")));
  EXPECT_FALSE(list_.deleteSchemeWithRow(0));
  EXPECT_FALSE(list_.setSchemeBackgroundColor({1, 1, 1, 1}, "Default"));
  ASSERT_TRUE(list_.save());
  EXPECT_EQ(names_in_file(user()), (std::vector<std::string>{"Mine", "Yours"}));
  list_.load();
  // Reloading after the save shows Default once, which confirms the save did not copy it into the
  // user file.
  EXPECT_EQ(names(), (std::vector<std::string>{"Default", "Mine", "Yours"}));
}

TEST_F(SchemeListTest, RemovingEveryUserRowSavesAnEmptyListAndBuiltInRowsStay) {
  ASSERT_EQ(list_.load(), 5);
  // Row 0 is built in and row 5 lies past the end, so both deletions are refused.
  EXPECT_FALSE(list_.deleteSchemeWithRow(0));
  EXPECT_FALSE(list_.deleteSchemeWithRow(5));
  // Rows are deleted from the end. Deleting row 3 first would move Yours to row 3, and row 4 would
  // no longer exist.
  EXPECT_TRUE(list_.deleteSchemeWithRow(4));
  EXPECT_TRUE(list_.deleteSchemeWithRow(3));
  EXPECT_EQ(list_.count(), 3);
  ASSERT_TRUE(list_.save());
  EXPECT_EQ(names_in_file(user()), std::vector<std::string>{});
}

TEST_F(SchemeListTest, ASaveThatCannotWriteKeepsTheOldFileAndSaysWhy) {
  std::string why;
  // An empty user path gives save nowhere to write, so it fails and gives a reason.
  PalLoader homeless(builtin(), {});
  homeless.load();
  EXPECT_FALSE(homeless.save(&why));
  EXPECT_FALSE(why.empty());

  ASSERT_EQ(list_.load(), 5);
  list_.deleteSchemeWithRow(4);
  // Where the folder should be lies a file: nothing can be written below it.
  const fs::path folder = user().parent_path();
  // The real folder is moved aside and a plain file is put at its path, so the write below it must
  // fail. The check at the end shows that file is left unchanged.
  fs::rename(folder, temp_.path() / "aside");
  panekit_test::write_file(folder, "not a folder");
  why.clear();
  EXPECT_FALSE(list_.save(&why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(panekit_test::read_file(folder), "not a folder");
}

TEST_F(SchemeListTest, AColourNeedsAllThreeComponents) {
  Dictionary partial = scheme("Partial", 1, 2, 3, 4, 5, 6);
  partial.erase("BackgroundB");
  Dictionary wordy = scheme("Wordy", 1, 2, 3, 4, 5, 6);
  wordy.set("ForegroundG", Value("green"));
  write_list(user(), {Value(partial), Value(wordy)});
  ASSERT_EQ(list_.load(), 5);
  // Each colour needs all three of its components as integers: Partial lacks BackgroundB and Wordy
  // has a string for ForegroundG, so only the other colour of each can be read.
  EXPECT_TRUE(list_.schemeForegroundColorWithTitle("Partial"));
  EXPECT_FALSE(list_.schemeBackgroundColorWithTitle("Partial"));
  EXPECT_FALSE(list_.schemeForegroundColorWithTitle("Wordy"));
  EXPECT_TRUE(list_.schemeBackgroundColorWithTitle("Wordy"));
  EXPECT_FALSE(list_.schemeForegroundColorWithTitle("Nobody"));
}

TEST_F(SchemeListTest, AddingANameInUseIsRefusedAndTheListUnchanged) {
  ASSERT_EQ(list_.load(), 5);
  EXPECT_FALSE(list_.addScheme("Paper", {1, 1, 1, 1}, {0, 0, 0, 1}));
  EXPECT_FALSE(list_.addScheme("Mine", {1, 1, 1, 1}, {0, 0, 0, 1}));
  // Names are checked against built-in and user rows alike, and the pane is told about each
  // duplicate in turn.
  EXPECT_EQ(pane_.duplicates, (std::vector<std::string>{"Paper", "Mine"}));
  EXPECT_EQ(list_.count(), 5);
  ASSERT_TRUE(list_.addScheme("Half", {0.5, 1, 0, 1}, {0, 0, 0.999, 1}));
  const Scheme& added = *list_.getSchemeByTitle("Half");
  // Components are multiplied by 255 and truncated: 0.5 gives 127.5, stored as 127, and 0.999
  // gives 254.745, stored as 254.
  EXPECT_EQ(added.find("ForegroundR")->integer_value(), 127);
  EXPECT_EQ(added.find("ForegroundG")->integer_value(), 255);
  EXPECT_EQ(added.find("BackgroundB")->integer_value(), 254);
  // The new row is appended after the five loaded rows.
  EXPECT_EQ(list_.rowForTitle("Half"), 5);
}

TEST_F(SchemeListTest, RenamingChecksTheNameAgainstEveryRow) {
  struct Case {
    const char* typed;
    bool renamed;
    std::vector<std::string> duplicates;  // what the pane was told
  };
  const std::vector<Case> cases = {
      {"Paper", false, {"Paper"}},  // a built-in name
      {"Yours", false, {"Yours"}},  // another user row
      {"", false, {}},              // empty: stays in editing, no message
      {"Mine", true, {}},           // its own name: accepted, nothing changes
      {"Theirs", true, {}},
  };
  for (const Case& c : cases) {
    // Each case reloads the files and resets the recorder, so renames from one case do not carry
    // over into the next.
    ASSERT_EQ(list_.load(), 5);
    pane_ = RecordingPane();
    platform::ui::TableView table({0, 0, 100, 100});
    ASSERT_TRUE(list_.should_edit(table, kNameColumn, 3)) << c.typed;
    // isEditing() reads false between should_edit and an accepted rename, and true otherwise, as
    // these checks expect.
    EXPECT_FALSE(list_.isEditing()) << c.typed;
    list_.set_object_value(table, kNameColumn, 3, c.typed);
    EXPECT_EQ(pane_.duplicates, c.duplicates) << c.typed;
    EXPECT_EQ(list_.isEditing(), c.renamed) << c.typed;
    EXPECT_EQ(pane_.renames, c.renamed ? 1 : 0) << c.typed;
    // Every refused name, the empty one included, is reported as a refusal of row 3. Row 3 keeps
    // the name Mine.
    EXPECT_EQ(pane_.refused,
              c.renamed ? std::vector<std::string>{} : std::vector<std::string>{"3:" + std::string(c.typed)})
        << c.typed;
    const std::string name = c.renamed ? c.typed : "Mine";
    EXPECT_EQ(list_.rowForTitle(name), 3) << c.typed;
    // Cancelling ends the edit that a refused name left open, so isEditing() is true again for the
    // next case.
    list_.editing_cancelled(table, kNameColumn, 3);
    EXPECT_TRUE(list_.isEditing());
  }
}

TEST_F(SchemeListTest, BuiltInRowsAreGreyAndNeitherEditedNorRecoloured) {
  ASSERT_EQ(list_.load(), 5);
  platform::ui::TableView table({0, 0, 100, 100});
  // Editing is refused for a built-in row, for a row past the end and for any column other than
  // the name column.
  EXPECT_FALSE(list_.should_edit(table, kNameColumn, 0));
  EXPECT_FALSE(list_.should_edit(table, kNameColumn, 9));
  EXPECT_FALSE(list_.should_edit(table, "OTHER", 3));
  EXPECT_TRUE(list_.isEditing());
  // text_colour gives a colour for built-in row 1 and none for user row 3.
  EXPECT_TRUE(list_.text_colour(table, kNameColumn, 1));
  EXPECT_FALSE(list_.text_colour(table, kNameColumn, 3));
  EXPECT_EQ(list_.object_value(table, kNameColumn, 1), "Paper");
  EXPECT_FALSE(list_.object_value(table, "OTHER", 1));
  EXPECT_FALSE(list_.object_value(table, kNameColumn, 5));

  EXPECT_FALSE(list_.setSchemeForegroundColor({1, 0, 0, 1}, "Default"));
  EXPECT_EQ(list_.schemeForegroundColorWithTitle("Default"), (Colour{1, 1, 1, 1}));
  EXPECT_TRUE(list_.setSchemeForegroundColor({1, 128 / 255.0, 0, 1}, "Mine"));
  // Green 128/255 is stored as 128, so the foreground hex reads ff8000.
  EXPECT_EQ(row_hex_colour(*list_.getSchemeByTitle("Mine"), kForeground), "ff8000");
}

TEST_F(SchemeListTest, SelectingARowTellsThePaneWhetherItIsTheUsers) {
  Dictionary nameless = scheme("x", 1, 2, 3, 4, 5, 6);
  nameless.erase("Name");
  write_list(user(), {Value(scheme("Mine", 1, 2, 3, 4, 5, 6)), Value(nameless)});
  ASSERT_EQ(list_.load(), 5);
  EXPECT_TRUE(list_.shouldSelectRow(1));
  EXPECT_TRUE(list_.shouldSelectRow(3));
  // Row 4 is the user row without a name, so it cannot be selected, and neither can -1. Only the
  // two accepted selections reach the pane.
  EXPECT_FALSE(list_.shouldSelectRow(4));
  EXPECT_FALSE(list_.shouldSelectRow(-1));
  EXPECT_EQ(pane_.selected, (std::vector<std::string>{"Paper/builtin", "Mine/user"}));
}

TEST(SchemeColourTest, ComponentsAreStoredAsTruncatedIntegersHeldTo0To255) {
  struct Case {
    double component;
    int stored;
  };
  const std::vector<Case> cases = {
      {0.0, 0},    {0.5, 127},  {1.0, 255},  {0.999, 254}, {-0.2, 0},
      {1.7, 255},  {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 255},
  };
  // Components are multiplied by 255, truncated and clamped to 0..255; NaN is stored as 0 and
  // infinity as 255.
  for (const Case& c : cases) EXPECT_EQ(stored_component(c.component), c.stored) << c.component;
  EXPECT_DOUBLE_EQ(read_component(51), 0.2);
  EXPECT_DOUBLE_EQ(read_component(300), 1.0);
  // Reading divides by 255 and clamps: 51 gives 0.2, 300 gives 1.0 and -4 gives 0.0.
  EXPECT_DOUBLE_EQ(read_component(-4), 0.0);
}

TEST(SchemeColourTest, HexColoursAreAlwaysSixDigits) {
  struct Case {
    std::int64_t red, green, blue;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {255, 128, 0, "ff8000"}, {0, 0, 0, "000000"}, {1, 2, 3, "010203"},
      {256, -1, 4096, "ff00ff"}, {-300, 70000, 15, "00ff0f"},
  };
  // Each component is clamped to 0..255 before it is written as two lowercase hex digits, so 256
  // gives ff, -1 gives 00 and 4096 gives ff.
  for (const Case& c : cases) EXPECT_EQ(hex_colour(c.red, c.green, c.blue), c.hex) << c.hex;
  Dictionary row = scheme("Loud", 300, 128, -5, 0, 0, 0);
  // The row's stored integers are clamped the same way: 300 gives ff and -5 gives 00.
  EXPECT_EQ(row_hex_colour(row, kForeground), "ff8000");
}

}  // namespace
}  // namespace palettepane
