/*
 * Reads text aloud by syllables and finds the place names a word list lacks. TextReader keeps, for
 * each known word of two or more characters, its heaviest reading and the longest such word's
 * length. Its syllables method then reads a text greedily: at each position it tries the longest
 * known word first, and only falls back to a character's first reading when no word matches.
 * missing_named_words passes each candidate name through that reader and keeps only names it reads
 * fully, one syllable per character.
 */
#include "named_words.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "tools/datasources/readers/utf8.h"

namespace tavgen {

TextReader::TextReader(const std::vector<datasources::RimeEntry>& words, const datasources::CharTable& characters)
    : characters_(characters) {
  for (const datasources::RimeEntry& word : words) {
    const std::optional<std::vector<std::string>> each = datasources::characters_of(word.text);
    // Words whose syllable count differs from their character count are skipped, so every stored
    // reading lines up one syllable per character; single characters are left to the character
    // table.
    if (!each || each->size() < 2 || each->size() != word.syllables.size()) continue;
    Reading& reading = words_[word.text];
    // On equal weight the reading seen first stays. Example: 长城 read at weight 5 and again at
    // weight 9 keeps the weight-9 syllables.
    if (reading.syllables.empty() || word.weight > reading.weight) reading = {word.syllables, word.weight};
    longest_ = std::max(longest_, each->size());
  }
}

std::vector<std::string> TextReader::syllables(const std::string& text) const {
  const std::optional<std::vector<std::string>> each = datasources::characters_of(text);
  if (!each) return {};
  std::vector<std::string> out;
  for (std::size_t at = 0; at < each->size();) {
    std::size_t taken = 0;
    // n counts down from the longest stored word (capped by what is left) to 2; taken stops the
    // loop at the first hit. Example: five characters left and longest_ 3 tries 3, then 2.
    for (std::size_t n = std::min(longest_, each->size() - at); n >= 2 && taken == 0; --n) {
      std::string piece;
      for (std::size_t i = at; i < at + n; ++i) piece += (*each)[i];
      const auto found = words_.find(piece);
      if (found == words_.end()) continue;
      out.insert(out.end(), found->second.syllables.begin(), found->second.syllables.end());
      taken = n;
    }
    // No word covers this position, so the character's first listed reading is used; a character
    // without any reading makes the whole result empty.
    if (taken == 0) {
      const auto found = characters_.find((*each)[at]);
      if (found == characters_.end() || found->second.readings.empty()) return {};
      out.push_back(found->second.readings.front().syllable);
      taken = 1;
    }
    at += taken;
  }
  return out;
}

std::vector<datasources::RimeEntry> missing_named_words(const std::vector<std::string>& names,
                                                        const std::vector<datasources::RimeEntry>& known,
                                                        const TextReader& reader, std::size_t max_characters) {
  // seen starts with every known text, so names already present are skipped.
  std::unordered_set<std::string> seen;
  for (const datasources::RimeEntry& word : known) seen.insert(word.text);
  std::vector<datasources::RimeEntry> added;
  for (const std::string& name : names) {
    const std::optional<std::vector<std::string>> each = datasources::characters_of(name);
    if (!each || each->size() < kNamedWordMinCharacters || each->size() > max_characters) continue;
    // Inserted before reading, so a repeated name is tried once even when the reader cannot read
    // it.
    if (!seen.insert(name).second) continue;
    std::vector<std::string> syllables = reader.syllables(name);
    // A shorter result means a character had no reading (the reader returned empty).
    if (syllables.size() != each->size()) continue;
    added.push_back({name, std::move(syllables), kNamedWordWeight});
  }
  return added;
}

}  // namespace tavgen
