/*
 * Collects the characters seen in the gap next to numerals or Latin letters, from dictionary
 * entries, unit lists and letter-led words, into the candidate maps of GapEvidence. Each map is
 * keyed by the characters joined with their syllables, so one text with two readings gives two
 * candidates. add_seen merges repeated sightings by adding weight and collecting distinct
 * contexts. add_units looks in after_numbers for what add_numeral_compounds has already recorded,
 * so the order of those two calls decides whether a unit is marked or added new.
 */
#include "gap_evidence.h"

#include <cctype>
#include <optional>
#include <unordered_map>

#include "character_readings_writer.h"
#include "tools/datasources/readers/utf8.h"

namespace tavgen {

namespace {

using Characters = std::vector<std::string>;

// Joins characters[first, end).
std::string joined(const Characters& characters, std::size_t first, std::size_t end) {
  std::string text;
  for (std::size_t i = first; i < end; ++i) text += characters[i];
  return text;
}

void add_seen(const Characters& characters, const std::vector<std::string>& syllables, const std::string& context,
              std::uint64_t weight, GapCandidates* into) {
  // The key is the text, then each syllable after a tab: 个 read ge gives "个\tge".
  std::string key = joined(characters, 0, characters.size());
  for (const std::string& syllable : syllables) key += '\t' + syllable;
  GapCandidate& candidate = (*into)[key];
  // The first sighting fixes characters and syllables; later ones only add context and weight.
  if (candidate.characters.empty()) {
    candidate.characters = characters;
    candidate.syllables = syllables;
  }
  // An empty context adds weight without counting as a context, so units added with "" start with
  // no contexts.
  if (!context.empty()) candidate.contexts.insert(context);
  candidate.weight += weight;
}

// The readings of GB2312 characters one by one, their most common; nullopt when one has none.
std::optional<std::vector<std::string>> common_readings(const Characters& characters, const CharacterWeights& weights) {
  std::vector<std::string> syllables;
  for (const std::string& character : characters) {
    const std::optional<GbkChar> code = gb2312_of_utf8(character);
    // A character outside GB2312 gets an empty reading, which fails the whole list just like a
    // character with no reading.
    std::string reading = code ? most_common_reading(weights, *code) : std::string();
    if (reading.empty()) return std::nullopt;
    syllables.push_back(std::move(reading));
  }
  return syllables;
}

bool all_gb2312(const Characters& characters) {
  for (const std::string& character : characters) {
    if (!gb2312_of_utf8(character)) return false;
  }
  return true;
}

// The one or two characters a word starts with, when a numeral follows them (第三章: 第 before 三).
void add_prefix_before_numeral(const Characters& characters, const datasources::RimeEntry& entry,
                               GapEvidence* evidence) {
  // Counts the leading non-numerals, stopping one past kGapWordMax at most: 第三章 gives prefix 1,
  // with 三 as the context.
  std::size_t prefix = 0;
  while (prefix < characters.size() && prefix <= kGapWordMax && !is_numeral(characters[prefix])) ++prefix;
  // Skipped when the word starts with a numeral, when the prefix is too long, or when no numeral
  // follows it.
  if (prefix == 0 || prefix > kGapWordMax || prefix == characters.size()) return;
  const Characters word(characters.begin(), characters.begin() + prefix);
  // The slice relies on the caller's check that syllables pair one to one with characters.
  const std::vector<std::string> syllables(entry.syllables.begin(), entry.syllables.begin() + prefix);
  add_seen(word, syllables, characters[prefix], entry.weight, &evidence->before_numbers);
}

}  // namespace

bool is_numeral(const std::string& character) {
  static const std::set<std::string> kNumerals = {"〇", "零", "一", "二", "三", "四", "五", "六", "七",
                                                  "八", "九", "十", "百", "千", "万", "亿", "两", "几",
                                                  "廿", "卅"};
  return kNumerals.count(character) != 0;
}

void add_numeral_compounds(const std::vector<datasources::RimeEntry>& words, const std::set<std::string>& idioms,
                           GapEvidence* evidence) {
  for (const datasources::RimeEntry& entry : words) {
    // Idioms give no evidence at all.
    if (idioms.count(entry.text) != 0) continue;
    const std::optional<Characters> characters = datasources::characters_of(entry.text);
    // Characters and syllables must pair one to one, which every slice below relies on.
    if (!characters || characters->size() != entry.syllables.size()) continue;
    const std::size_t n = characters->size();
    add_prefix_before_numeral(*characters, entry, evidence);
    std::size_t numerals = 0;
    while (numerals < n && is_numeral((*characters)[numerals])) ++numerals;
    std::size_t end = numerals;
    while (end < n && !is_numeral((*characters)[end])) ++end;
    // Skipped when there is no leading numeral, no word after it, or a word longer than
    // kGapWordMax.
    if (numerals == 0 || end == numerals || end - numerals > kGapWordMax) continue;
    const Characters word(characters->begin() + numerals, characters->begin() + end);
    const std::vector<std::string> syllables(entry.syllables.begin() + numerals, entry.syllables.begin() + end);
    // The numeral next to the word tells how freely it follows numbers: 第二十一章 and 第二十二章
    // are one more chapter each, not one more number the word follows.
    const std::string& before = (*characters)[numerals - 1];
    if (end == n) {
      add_seen(word, syllables, before, entry.weight, &evidence->after_numbers);
    } else if (before != "一" || (*characters)[end] != "一") {
      add_seen(word, syllables, before + "-" + (*characters)[end], entry.weight, &evidence->between_numbers);
    }
  }
}

// Only single GB2312 characters count. If after_numbers already holds the character, its reading
// seen after the most numbers is marked as a unit. Otherwise the unit is added with its most
// common reading, weight 0 and no context, then marked.
void add_units(const std::vector<std::string>& units, const CharacterWeights& weights, GapEvidence* evidence) {
  for (const std::string& unit : units) {
    const std::optional<Characters> characters = datasources::characters_of(unit);
    if (!characters || characters->size() != 1 || !all_gb2312(*characters)) continue;
    GapCandidate* known = nullptr;
    for (auto& [key, candidate] : evidence->after_numbers) {
      if (candidate.characters != *characters) continue;
      if (known == nullptr || candidate.contexts.size() > known->contexts.size()) known = &candidate;
    }
    if (known != nullptr) {
      known->unit = true;
      continue;
    }
    const std::optional<std::vector<std::string>> syllables = common_readings(*characters, weights);
    if (!syllables) continue;
    add_seen(*characters, *syllables, "", 0, &evidence->after_numbers);
    // add_seen returns nothing, so the entry is found again; no entry had these characters before,
    // so only the new one is marked.
    for (auto& [key, candidate] : evidence->after_numbers) {
      if (candidate.characters == *characters && candidate.syllables == *syllables) candidate.unit = true;
    }
  }
}

void add_letter_words(const std::vector<std::string>& words, const std::vector<datasources::RimeEntry>& vocabulary,
                      const CharacterWeights& weights, GapEvidence* evidence) {
  // For each text read with kGapWordMax syllables, the entry of greatest weight; on a tie the
  // first one seen stays.
  std::unordered_map<std::string, const datasources::RimeEntry*> two_character_words;  // heaviest reading
  for (const datasources::RimeEntry& entry : vocabulary) {
    if (entry.syllables.size() != kGapWordMax) continue;
    const datasources::RimeEntry*& kept = two_character_words[entry.text];
    if (kept == nullptr || entry.weight > kept->weight) kept = &entry;
  }
  for (const std::string& word : words) {
    std::size_t letters = 0;
    std::string context;
    // The leading letters, lowered, become the context: "A股" gives context "a" and the character
    // 股.
    while (letters < word.size() && std::isalpha(static_cast<unsigned char>(word[letters]))) {
      context += static_cast<char>(std::tolower(static_cast<unsigned char>(word[letters++])));
    }
    const std::optional<Characters> characters = datasources::characters_of(std::string_view(word).substr(letters));
    // Skipped when there are no letters, the rest cannot be split into characters, or it is empty,
    // too long or outside GB2312.
    if (letters == 0 || !characters || characters->empty() || characters->size() > kGapWordMax ||
        !all_gb2312(*characters)) {
      continue;
    }
    std::optional<std::vector<std::string>> syllables;
    // A known two-syllable word keeps its dictionary reading. Otherwise each character takes its
    // most common reading, and a character without one drops the word.
    if (auto known = two_character_words.find(joined(*characters, 0, characters->size()));
        known != two_character_words.end()) {
      syllables = known->second->syllables;
    } else {
      syllables = common_readings(*characters, weights);
    }
    // Letter words add weight 0, so after letters the rank rests on distinct letter contexts, with
    // ties going to the smaller character codes.
    if (syllables) add_seen(*characters, *syllables, context, 0, &evidence->after_letters);
  }
}

}  // namespace tavgen
