/*
 * Loads Unihan, the Rime dictionary and the phrase database, and turns them into the generator's
 * shared inputs. Every collected character adds to the character weights. The merged phrase list
 * and the dictionary words become context words and then the vocabulary. Place names the
 * vocabulary lacks are appended, read by a TextReader over the vocabulary as it stood before them.
 * Finally, database phrases that start with a numeral and are not already in the vocabulary are
 * kept as numeral phrases.
 */
#include "tav_sources.h"

#include <algorithm>
#include <unordered_set>

#include "gap_evidence.h"
#include "library_words_builder.h"
#include "named_words.h"
#include "tools/datasources/model/characters.h"
#include "tools/datasources/readers/utf8.h"

namespace tavgen {

// Keeps an entry only when it splits into as many characters as it has syllables, every character
// has a GB2312 code, and every syllable starts with a lower-case a..z letter. An entry that fails
// any check is dropped whole; a kept one stores the codes and each syllable's first letter.
void append_context_words(const std::vector<datasources::RimeEntry>& entries, std::vector<ContextWord>* words) {
  Gb2312Cache gb2312;
  for (const datasources::RimeEntry& entry : entries) {
    std::optional<std::vector<std::string>> characters = datasources::characters_of(entry.text);
    if (!characters || characters->empty() || characters->size() != entry.syllables.size()) continue;
    ContextWord word;
    word.weight = entry.weight;
    bool usable = true;
    for (std::size_t i = 0; i < characters->size() && usable; ++i) {
      std::optional<GbkChar> code = gb2312((*characters)[i]);
      const std::string& syllable = entry.syllables[i];
      usable = code && !syllable.empty() && syllable[0] >= 'a' && syllable[0] <= 'z';
      if (!usable) break;
      word.characters.push_back(*code);
      word.initials.push_back(syllable[0]);
    }
    if (usable) words->push_back(std::move(word));
  }
}

bool load_tav_sources(const datasources::SourcePaths& paths, const datasources::MergeRules& merge,
                      const std::vector<std::string>& place_names, TavSources* sources, std::string* error) {
  datasources::Sources read;
  if (!datasources::load_unihan(paths.unihan_folder, &read.unihan, error) ||
      !datasources::load_rime_dict(paths.word_dictionary, &read.words, error) ||
      !datasources::load_pinyin_database(paths.phrase_database, merge.min_frequency, &read.database_phrases,
                                         error)) {
    return false;
  }
  const datasources::CharTable characters = datasources::collect_characters(read);
  for (const auto& [text, info] : characters) add_character(info, &sources->weights);

  datasources::MergeReport report;
  const std::vector<datasources::RimeEntry> phrases =
      datasources::merge_database_phrases(read.words, read.database_phrases, characters, merge, &report);
  // Must run before the loop below moves the dictionary words out of read.words.
  append_context_words(read.words, &sources->words);
  const std::size_t before = sources->words.size();
  append_context_words(phrases, &sources->words);
  // Counts only the context words that came from merged phrases.
  sources->phrases_added = sources->words.size() - before;
  for (datasources::RimeEntry& word : read.words) {
    // Only words of two or more syllables join the vocabulary. Single characters are covered by
    // the weights.
    if (word.syllables.size() >= 2) sources->vocabulary.push_back(std::move(word));
  }
  sources->vocabulary.insert(sources->vocabulary.end(), phrases.begin(), phrases.end());
  // The reader sees the vocabulary before places are added, and names longer than kLibraryWordMax
  // characters are left out.
  const std::vector<datasources::RimeEntry> places = missing_named_words(
      place_names, sources->vocabulary, TextReader(sources->vocabulary, characters), kLibraryWordMax);
  sources->places_added = places.size();
  sources->vocabulary.insert(sources->vocabulary.end(), places.begin(), places.end());

  const auto starts_with_numeral = [](const std::string& text) {
    const std::optional<std::vector<std::string>> characters = datasources::characters_of(text);
    return characters && !characters->empty() && is_numeral(characters->front());
  };
  // `known` is not extended in the loop below, so a numeral phrase repeated in the database is
  // added each time it appears.
  std::unordered_set<std::string> known;
  for (const datasources::RimeEntry& word : sources->vocabulary) {
    if (starts_with_numeral(word.text)) known.insert(word.text);
  }
  for (datasources::DatabasePhrase& phrase : read.database_phrases) {
    if (!starts_with_numeral(phrase.text) || known.count(phrase.text) != 0) continue;
    // Phrases with any empty syllable are skipped; the rest are moved out of read.
    if (std::find(phrase.syllables.begin(), phrase.syllables.end(), "") != phrase.syllables.end()) continue;
    sources->numeral_phrases.push_back({std::move(phrase.text), std::move(phrase.syllables), phrase.frequency});
  }
  return true;
}

}  // namespace tavgen
