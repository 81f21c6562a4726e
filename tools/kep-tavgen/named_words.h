// Place names the vocabulary lacks (friso's place lexicon: counties, cities, districts), added as
// light words so that a name typed whole comes out whole instead of character by character.
// Names of fewer than kNamedWordMinCharacters are left out: a light two-character name would
// still outweigh a common word and a single character of the same sound (徽县 for 会先).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/datasources/model/characters.h"
#include "tools/datasources/readers/rime_dict.h"

namespace tavgen {

inline constexpr std::size_t kNamedWordMinCharacters = 3;
inline constexpr std::uint32_t kNamedWordWeight = 100;

// The syllables of a text: the longest word of `words` at each position (its heaviest reading),
// else the character's customary reading; empty when a character has none.
class TextReader {
 public:
  TextReader(const std::vector<datasources::RimeEntry>& words, const datasources::CharTable& characters);
  std::vector<std::string> syllables(const std::string& text) const;

 private:
  struct Reading {
    std::vector<std::string> syllables;
    std::uint32_t weight = 0;
  };
  std::unordered_map<std::string, Reading> words_;
  std::size_t longest_ = 1;
  const datasources::CharTable& characters_;
};

// The names of `names` of kNamedWordMinCharacters..`max_characters` characters that `known`
// lacks, each once, with kNamedWordWeight and the syllables `reader` gives (names it cannot read
// are left out).
std::vector<datasources::RimeEntry> missing_named_words(const std::vector<std::string>& names,
                                                        const std::vector<datasources::RimeEntry>& known,
                                                        const TextReader& reader, std::size_t max_characters);

}  // namespace tavgen
