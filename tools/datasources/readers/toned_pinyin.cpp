/*
 * Turns a toned pinyin reading in UTF-8, such as "lüè" or "m̀", into a plain syllable and a tone.
 * Letters are taken one at a time: a marked letter gives its plain letter and tone, and a
 * combining mark after a letter gives the tone. The result is then normalized (ü and lue/nue
 * become v) and checked against the engine's syllable table, to which the syllabic nasals m, n,
 * ng, hm and hng are added.
 */
#include "tools/datasources/readers/toned_pinyin.h"

#include <set>

#include "CoreSource/tables/pinyin_code.h"

namespace datasources {

namespace {

// utf8 is the sequence to match, letter is the plain letter it stands for, and tone is 1-4, or 0
// where the sequence carries no tone.
struct Mark {
  std::string_view utf8;
  char letter;
  int tone;
};

// Precomposed letters with tone marks, and ü on its own.
constexpr Mark kMarkedLetters[] = {
    {"ā", 'a', 1}, {"á", 'a', 2}, {"ǎ", 'a', 3}, {"à", 'a', 4},
    {"ē", 'e', 1}, {"é", 'e', 2}, {"ě", 'e', 3}, {"è", 'e', 4},
    {"ī", 'i', 1}, {"í", 'i', 2}, {"ǐ", 'i', 3}, {"ì", 'i', 4},
    {"ō", 'o', 1}, {"ó", 'o', 2}, {"ǒ", 'o', 3}, {"ò", 'o', 4},
    {"ū", 'u', 1}, {"ú", 'u', 2}, {"ǔ", 'u', 3}, {"ù", 'u', 4},
    {"ǖ", 'v', 1}, {"ǘ", 'v', 2}, {"ǚ", 'v', 3}, {"ǜ", 'v', 4}, {"ü", 'v', 0},
    {"ḿ", 'm', 2}, {"ń", 'n', 2}, {"ň", 'n', 3}, {"ǹ", 'n', 4},
};

// Combining tone marks that follow a plain letter ("m̀").
constexpr Mark kCombiningMarks[] = {
    {"\xCC\x84", 0, 1}, {"\xCC\x81", 0, 2}, {"\xCC\x8C", 0, 3}, {"\xCC\x80", 0, 4},
};

// Built once on first use; ime_all_syllables ends with a null pointer, and std::less<> allows
// string_view lookups without building a string.
const std::set<std::string, std::less<>>& table_syllables() {
  static const std::set<std::string, std::less<>> syllables = [] {
    std::set<std::string, std::less<>> all = {"m", "n", "ng", "hm", "hng"};
    for (int i = 0; ime_all_syllables[i] != nullptr; ++i) all.insert(ime_all_syllables[i]);
    return all;
  }();
  return syllables;
}

}  // namespace

// Uppercase, digits and anything unlisted give nullopt; a later marked letter overrides an earlier
// tone, while ü leaves the tone alone, so "lüè" gives "lve" with tone 4.
std::optional<Reading> parse_toned_pinyin(std::string_view text) {
  Reading reading;
  while (!text.empty()) {
    char c = text[0];
    if (c >= 'a' && c <= 'z') {
      reading.syllable.push_back(c);
      text.remove_prefix(1);
      continue;
    }
    bool matched = false;
    for (const Mark& mark : kMarkedLetters) {
      if (text.starts_with(mark.utf8)) {
        reading.syllable.push_back(mark.letter);
        if (mark.tone != 0) reading.tone = mark.tone;
        text.remove_prefix(mark.utf8.size());
        matched = true;
        break;
      }
    }
    // The !matched test lets only one combining mark apply per step and none after a marked
    // letter, and a combining mark with no letter before it is rejected.
    for (const Mark& mark : kCombiningMarks) {
      if (!matched && !reading.syllable.empty() && text.starts_with(mark.utf8)) {
        reading.tone = mark.tone;
        text.remove_prefix(mark.utf8.size());
        matched = true;
      }
    }
    if (!matched) return std::nullopt;
  }
  reading.syllable = normalize_syllable(reading.syllable);
  if (!is_table_syllable(reading.syllable)) return std::nullopt;
  return reading;
}

// Every two-byte "ü" becomes 'v', and the plain spellings "lue" and "nue" become "lve" and "nve",
// so either way of writing the syllable finds the same table entry.
std::string normalize_syllable(std::string_view syllable) {
  std::string text(syllable);
  for (std::size_t at = text.find("ü"); at != std::string::npos; at = text.find("ü")) {
    text.replace(at, std::string_view("ü").size(), 1, 'v');
  }
  if (text == "lue" || text == "nue") text[1] = 'v';
  return text;
}

bool is_table_syllable(std::string_view syllable) {
  return table_syllables().count(syllable) != 0;
}

// Syllables outside the table are false without decomposing; otherwise a zero code from
// ime_decompose_py means no final code.
bool has_final_code(const std::string& syllable) {
  if (!is_table_syllable(syllable)) return false;
  char initial = 0, code = 0;
  ime_decompose_py(syllable.c_str(), &initial, &code);
  return code != 0;
}

}  // namespace datasources
