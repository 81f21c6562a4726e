// Word pairs for the sentence service's word libraries: two words that the word model sees
// together (是一个, 他们自己, 使用该) join the vocabulary as one word, so that the segmentation,
// which sums the weights of whole words, meets the pair's evidence where it would otherwise
// choose between the two words' homophones, or a rare word of the same sound, on its own.
// Its reading is each part's: a word's heaviest reading in the vocabulary (a part the vocabulary
// lacks read by its longest vocabulary words from the left), a single character's heaviest
// syllable in the character weights; a pair with a part that has neither is left out, as is one
// whose text the vocabulary holds already.
//
// A pair's weight is on the vocabulary's scale: the model's probability of the two words in a row
// (the first's probability times the second's after it) times the vocabulary's weight per unit of
// the model's probability, the median over the words both hold, times `WordPairRules::scale`.
// A pair whose weight is not a finite number, which only a damaged model gives, is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "character_weights.h"
#include "tools/datasources/readers/rime_dict.h"
#include "word_model.h"

namespace tavgen {

struct WordPairRules {
  double scale = 1.0;       // on the calibrated weight
  double floor = 1;         // the lightest pair kept, on the vocabulary's scale
  std::size_t min_characters = 2;
  std::size_t max_characters = 4;
};

struct WordPairsReport {
  double calibration = 0;       // vocabulary weight per unit of probability
  std::size_t calibration_words = 0;
  std::size_t considered = 0;   // pairs of the model within the length
  std::size_t known = 0;        // the vocabulary holds the text already
  std::size_t unreadable = 0;   // a part without a reading
  std::size_t not_finite = 0;   // a weight that is not a number or infinite (a damaged model)
  std::size_t light = 0;        // under the floor
  std::size_t kept = 0;
};

std::vector<datasources::RimeEntry> build_word_pairs(const WordModel& model,
                                                     const std::vector<datasources::RimeEntry>& vocabulary,
                                                     const CharacterWeights& weights, const WordPairRules& rules,
                                                     WordPairsReport* report);

}  // namespace tavgen
