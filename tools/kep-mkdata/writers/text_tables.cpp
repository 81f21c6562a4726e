/*
 * Builds the text of the tables this tool writes: accessory code lines, the punctuation map taken
 * from the preference pane's default key map, and word-list lines. A word-list line splits the
 * UTF-8 word into characters and converts each one through a per-thread cache into two GBK bytes.
 * It then joins the syllables, the converted word, the converted second form (or stars), the
 * frequency and the tones. A word is refused when any of its characters has no two-byte GBK form
 * or its character count differs from its syllable count.
 */
#include "writers/text_tables.h"

#include <algorithm>
#include <unordered_map>

#include "CoreSource/tables/accode.h"
#include "platform/text.h"
#include "preferences/advancedpane/punct_defaults.h"
#include "tools/datasources/readers/utf8.h"

namespace mkdata {

namespace {

// The two GBK bytes of one character, "" when it has no such form. Each character is converted
// once: a word list of hundreds of thousands of words repeats the same few thousand.
const std::string& two_byte_gbk_character(const std::string& utf8) {
  // Each thread keeps its own cache, so no locking is needed. A failed conversion is cached as an
  // empty string and is not tried again.
  thread_local std::unordered_map<std::string, std::string> converted;
  auto [at, added] = converted.try_emplace(utf8);
  if (added) {
    std::optional<std::string> gbk = platform::text::from_utf8(utf8, platform::text::Encoding::Gbk);
    // The size check alone would accept a pair of ASCII bytes. The lead byte of at least 0x81
    // keeps only true double-byte characters.
    if (gbk && gbk->size() == 2 && static_cast<unsigned char>((*gbk)[0]) >= 0x81) at->second = *gbk;
  }
  return at->second;
}

// The word's GBK bytes when each of its `characters` characters takes two of them.
std::optional<std::string> two_byte_gbk(const std::string& utf8, std::size_t characters) {
  std::optional<std::vector<std::string>> chars = datasources::characters_of(utf8);
  // Each syllable must get exactly one character: "中国" with three syllables is refused here.
  if (!chars || chars->size() != characters) return std::nullopt;
  std::string gbk;
  for (const std::string& c : *chars) {
    const std::string& bytes = two_byte_gbk_character(c);
    if (bytes.empty()) return std::nullopt;
    gbk += bytes;
  }
  return gbk;
}

}  // namespace

std::string write_accessory_codes(const AccessoryCodes& codes, std::size_t* lines) {
  std::string text = "; accessory codes: hanzi, then its Cangjie codes\n";
  *lines = 0;
  for (const auto& [hanzi, hanzi_codes] : codes) {
    // Only three-byte UTF-8 hanzi get a line; a four-byte one such as 𠀀 is skipped.
    if (hanzi.size() != 3) continue;
    std::string line = hanzi;
    for (const std::string& code : hanzi_codes) {
      if (code.empty() || code.size() > IME_ACC_CODE_MAX) continue;
      // An over-long code is merely skipped, but a code that would push the line past
      // IME_ACC_LINE_MAX stops the line there, and later codes are dropped too.
      if (line.size() + 1 + code.size() > IME_ACC_LINE_MAX) break;
      line += " " + code;
    }
    // No usable code was added, so the hanzi gets no line and is not counted.
    if (line.size() == hanzi.size()) continue;
    text += line + "\n";
    ++*lines;
  }
  return text;
}

const std::vector<std::pair<char, std::string>>& default_punctuation() {
  static const std::vector<std::pair<char, std::string>> mappings = [] {
    std::vector<std::pair<char, std::string>> table;
    for (const advpane::DefaultKeyMapItem& item : advpane::kDefaultKeyMapItems) table.emplace_back(item.key, item.value);
    // Sorting the pairs puts the keys in byte order, which is the "!\"#$..." order the shipped
    // file lists them in.
    std::sort(table.begin(), table.end());
    return table;
  }();
  return mappings;
}

std::string write_punctuation(const std::vector<std::pair<char, std::string>>& mappings) {
  std::string text;
  for (const auto& [key, value] : mappings) text += std::string(1, key) + " " + value + "\n";
  return text;
}

// Only the low four bits count. The single bits 1, 2, 4 and 8 give '1', '2', '3' and '4', and 1|2
// gives '7'. Any other mix gives its hex digit, e.g. mask 0x15 gives 5, which gives '5'.
char tone_digit(std::uint8_t mask) {
  switch (mask & 15) {
    case 0: return '0';
    case 1: return '1';
    case 2: return '2';
    case 3: return '7';
    case 4: return '3';
    case 8: return '4';
    default: return "0123456789abcdef"[mask & 15];
  }
}

std::optional<std::string> write_word_list_line(const WordListEntry& entry) {
  std::size_t n = entry.syllables.size();
  if (n == 0 || entry.tones.size() != n) return std::nullopt;
  std::optional<std::string> word = two_byte_gbk(entry.word, n);
  if (!word) return std::nullopt;
  // With no second form, 2n stars stand in its place, so the field is as long as the GBK word.
  std::string second = std::string(2 * n, '*');
  if (!entry.second.empty()) {
    std::optional<std::string> converted = two_byte_gbk(entry.second, n);
    if (!converted) return std::nullopt;
    second = *converted;
  }
  std::string pinyin;
  // Syllables are joined by apostrophes: {"zhong", "guo"} gives "zhong'guo".
  for (const std::string& syllable : entry.syllables) pinyin += (pinyin.empty() ? "" : "'") + syllable;
  return pinyin + " " + *word + " " + second + " " + std::to_string(entry.frequency) + " " +
         entry.tones + "\n";
}

}  // namespace mkdata
