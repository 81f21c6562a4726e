/*
 * Picks the phrases the benchmark types from a Rime word dictionary. It loads every entry, orders
 * them by weight with the heaviest first, and walks that order until `count` phrases are kept. A
 * kept entry has three or four hanzi with exactly one syllable per hanzi, no ü spelling, and
 * letters not already taken. The call fails if fewer than `count` entries pass.
 */
#include "bench/ibus/phrase_source.h"

#include <algorithm>
#include <set>

#include "tools/datasources/readers/rime_dict.h"

namespace {

// Engines spell ü differently ("lv", "lue", "lve"); words with it are left out so every engine
// reads the same letters the same way.
bool spelled_alike_everywhere(const std::vector<std::string>& syllables) {
  // A syllable is dropped if it holds a 'v' or is spelled "lue" or "nue"; "lve" is covered by its
  // 'v'.
  return std::none_of(syllables.begin(), syllables.end(), [](const std::string& syllable) {
    return syllable.find('v') != std::string::npos || syllable == "lue" || syllable == "nue";
  });
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts once
// whatever its length: "你好" is six bytes and gives 2.
std::size_t utf8_characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

}  // namespace

bool pick_bench_phrases(const std::filesystem::path& dictionary, std::size_t count,
                        std::vector<BenchPhrase>* phrases, std::string* error) {
  std::vector<datasources::RimeEntry> entries;
  if (!datasources::load_rime_dict(dictionary, &entries, error)) return false;
  // The sort is stable, so entries of equal weight keep the dictionary's order and the same file
  // always gives the same phrases.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.weight > b.weight; });
  std::set<std::string> seen_letters;
  phrases->clear();
  for (const datasources::RimeEntry& entry : entries) {
    if (phrases->size() == count) break;
    const std::size_t characters = utf8_characters(entry.text);
    if (characters < 3 || characters > 4 || entry.syllables.size() != characters) continue;
    if (!spelled_alike_everywhere(entry.syllables)) continue;
    std::string letters;
    for (const std::string& syllable : entry.syllables) letters += syllable;
    // Two words with the same pinyin would be typed as the same keys, so only the first is kept,
    // which is the heavier one.
    if (!seen_letters.insert(letters).second) continue;
    phrases->push_back({entry.text, letters});
  }
  if (phrases->size() < count) {
    *error = dictionary.string() + " holds " + std::to_string(phrases->size()) +
             " usable words of three or four characters, fewer than the " + std::to_string(count) + " asked for";
    return false;
  }
  return true;
}
