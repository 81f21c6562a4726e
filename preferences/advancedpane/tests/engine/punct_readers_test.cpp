// punct.def as the engine and the punctuation map editor both read it. They share one reading
// of line ends, so whatever line ends a file has, both take the same marks from it and no mark
// carries a carriage return; what the editor shows is what it saves and what both read back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CoreSource/tests/engine_test_support.h"
#include "CoreSource/text/punct.h"
#include "platform/ui/table_view.h"
#include "preferences/advancedpane/key_map_controller.h"
#include "preferences/advancedpane/punct_map.h"

namespace advpane {
namespace {

using Marks = std::map<char, std::string>;

Marks marks_of(const ime_punct_t (&table)[IME_PUNCT_KEYS]) {
  Marks marks;
  for (std::size_t key = 0; key < IME_PUNCT_KEYS; ++key) {
    if (table[key].length > 0)
      marks[static_cast<char>(key)] = std::string(table[key].text, table[key].length);
  }
  return marks;
}

Marks engine_marks(const std::string& text) {
  ime_punct_t table[IME_PUNCT_KEYS];
  ime_parse_punct(text, table);
  return marks_of(table);
}

// The editor's slots from the file alone, without the built-in map beneath.
Marks editor_marks(const std::string& text) {
  KeyMapperItems slots;
  overlay_punct_text(text, slots);
  Marks marks;
  for (std::size_t key = 0; key < slots.size(); ++key) {
    if (!slots[key].empty()) marks[static_cast<char>(key)] = slots[key];
  }
  return marks;
}

bool holds_line_break(const Marks& marks) {
  for (const auto& [key, mark] : marks) {
    if (mark.find_first_of("\r\n") != std::string::npos) return true;
  }
  return false;
}

struct FileCase {
  const char* name;
  std::string text;
  Marks marks;
};

const std::vector<FileCase>& file_cases() {
  static const std::vector<FileCase> cases = {
      {"line feeds", ", ，\n. 。\n\" “”\n", {{',', "，"}, {'.', "。"}, {'"', "“”"}}},
      {"Windows line ends", ", ，\r\n. 。\r\n\" “”\r\n", {{',', "，"}, {'.', "。"}, {'"', "“”"}}},
      {"CR CR LF", ", ，\r\r\n. 。\r\r\n\" “”\r\r\n", {{',', "，"}, {'.', "。"}, {'"', "“”"}}},
      {"carriage returns alone", ", ，\r. 。\r\" “”\r", {{',', "，"}, {'.', "。"}, {'"', "“”"}}},
      {"line ends of every kind", ", ，\r\n. 。\r\" “”\n; ；\r\r\n",
       {{',', "，"}, {'.', "。"}, {'"', "“”"}, {';', "；"}}},
      // A key, its separator and nothing but carriage returns: no value, and the earlier
      // line for the key stands.
      {"a junk line", ", ，\n, \r\r\n. 。\n", {{',', "，"}, {'.', "。"}}},
      {"a carriage return inside a value ends its line", ", ，\r。\n. 。\n",
       {{',', "，"}, {'.', "。"}}},
      {"empty lines", "\n\r\n\r, ，\n\n\r\r\n. 。\r\n\n", {{',', "，"}, {'.', "。"}}},
      {"no final line end", ", ，\n. 。", {{',', "，"}, {'.', "。"}}},
      {"a last line too short without its line end", ", ，\n. x", {{',', "，"}}},
      {"the same short line with one", ", ，\n. x\r", {{',', "，"}, {'.', "x"}}},
  };
  return cases;
}

TEST(PunctReadersTest, EngineAndEditorTakeTheSameMarksWhateverTheLineEnds) {
  for (const FileCase& c : file_cases()) {
    const Marks engine = engine_marks(c.text);
    EXPECT_EQ(engine, c.marks) << "engine: " << c.name;
    EXPECT_EQ(editor_marks(c.text), c.marks) << "editor: " << c.name;
    EXPECT_FALSE(holds_line_break(engine)) << c.name;
  }
}

// The built-in map saved with each kind of line end: every key types its own mark and nothing
// else, and the editor shows the map with no line left out.
TEST(PunctReadersTest, EveryKeyTypesItsMarkAloneWhateverTheLineEnds) {
  engine_test::ScratchHome home;
  const std::vector<KeyRow> built_in = rows_of(default_key_map());
  for (const char* end : {"\n", "\r\n", "\r\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    std::string file;
    for (const KeyRow& row : built_in) file += row.key + " " + row.value + end;
    engine_test::write_file(home.data_folder() / "punct.def", file);

    ime_forget_punct();
    ASSERT_EQ(ime_load_punct(), 0);
    ime_conversation_t* conversation = nullptr;
    ASSERT_EQ(ime_new_conversation(&conversation), 0);
    conversation->full_width_punct = 1;
    for (const KeyRow& row : built_in) {
      const std::string expected =
          is_paired_key(row.key) ? row.value.substr(0, row.value.size() / 2) : row.value;
      EXPECT_EQ(ime_symbol_string(conversation, row.key[0]), expected) << row.key;
    }
    ime_free_conversation(&conversation);

    KeyMapController editor([](const std::string& message) { ADD_FAILURE() << message; });
    EXPECT_EQ(editor.keys(), built_in);
    EXPECT_TRUE(editor.skipped_lines().empty());
  }
  ime_forget_punct();
}

// Edited, saved and read back: the file holds exactly the rows shown, and the engine and a
// fresh editor read exactly those rows from it.
TEST(PunctReadersTest, WhatTheEditorShowsIsWhatItSavesAndWhatBothReadBack) {
  engine_test::ScratchHome home;
  const auto file = home.data_folder() / "punct.def";
  engine_test::write_file(file, ", .\r\r\n; ；\r? ？\r\n");

  std::vector<std::string> alerts;
  KeyMapController editor([&](const std::string& message) { alerts.push_back(message); });
  platform::ui::TableView table({0, 0, 200, 200});
  const auto row_of = [&](const std::string& key) {
    for (std::size_t row = 0; row < editor.keys().size(); ++row) {
      if (editor.keys()[row].key == key) return static_cast<int>(row);
    }
    return -1;
  };
  const auto edit = [&](const std::string& key, const std::string& text) {
    ASSERT_TRUE(editor.should_edit(table, kValueColumn, row_of(key)));
    editor.set_object_value(table, kValueColumn, row_of(key), text);
  };
  EXPECT_EQ(editor.keys()[row_of(",")].value, ".");

  // A value the file cannot hold is refused, not saved to come back as something else.
  for (const char* broken : {"，\r", "\n", "a\r\nb"}) {
    edit(",", broken);
    EXPECT_EQ(alerts.back(), "ERROR_MAPKEY_LINE_BREAK") << testing::PrintToString(std::string(broken));
    EXPECT_EQ(editor.keys()[row_of(",")].value, ".");
    EXPECT_TRUE(editor.editFlag());
  }
  edit(",", "，");
  edit("_", "——");
  edit("{", "〔〕");
  edit("!", "\xF0\xA0\x80\x80");
  edit("~", " x");
  EXPECT_FALSE(editor.editFlag());
  ASSERT_EQ(alerts.size(), 3u);

  const std::vector<KeyRow> shown = editor.keys();
  ASSERT_EQ(editor.first_invalid_row(), -1);
  ASSERT_TRUE(editor.savePunctuation());
  const std::string saved = engine_test::read_file(file);
  EXPECT_EQ(saved, punct_text(shown));
  EXPECT_EQ(saved.find('\r'), std::string::npos);

  ime_forget_punct();
  ASSERT_EQ(ime_load_punct(), 0);
  Marks expected;
  for (const KeyRow& row : shown) expected[row.key[0]] = row.value;
  EXPECT_EQ(marks_of(ime_punct), expected);
  ime_forget_punct();

  KeyMapController again([](const std::string& message) { ADD_FAILURE() << message; });
  EXPECT_EQ(again.keys(), shown);
  EXPECT_TRUE(again.skipped_lines().empty());
}

// Rows put in by the program are held to the same rule when saved.
TEST(PunctReadersTest, SavingRefusesARowWithALineBreak) {
  engine_test::ScratchHome home;
  KeyMapController editor([](const std::string& message) { ADD_FAILURE() << message; });
  std::vector<KeyRow> rows = editor.keys();
  rows[3].value = "x\r";
  editor.setKeys(rows);
  EXPECT_EQ(editor.first_invalid_row(), 3);
  EXPECT_EQ(value_error_key(check_value(rows[3].key, rows[3].value)),
            std::string("ERROR_MAPKEY_LINE_BREAK"));
}

}  // namespace
}  // namespace advpane
