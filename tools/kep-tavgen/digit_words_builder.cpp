/*
 * Turns gap candidates into main-library words that carry the digit placeholder. A candidate seen
 * after numbers gets the placeholder text and the "iA" syllable in front of it, and one seen
 * before numbers gets them at its end. A candidate is skipped when it has fewer than contexts_min
 * distinct contexts or zero weight.
 */
#include "digit_words_builder.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tavgen {

namespace {

void add_candidates(const GapCandidates& candidates, std::size_t contexts_min, bool digit_first,
                    std::vector<datasources::RimeEntry>* words) {
  for (const auto& [key, candidate] : candidates) {
    // Zero weight drops the units that add_units inserts with no word evidence.
    if (candidate.contexts.size() < contexts_min || candidate.weight == 0) continue;
    std::string text;
    for (const std::string& character : candidate.characters) text += character;
    std::vector<std::string> syllables = candidate.syllables;
    if (digit_first) {
      text = kDigitPlaceholderText + text;
      syllables.insert(syllables.begin(), std::string(kDigitRowText));
    } else {
      text += kDigitPlaceholderText;
      syllables.emplace_back(kDigitRowText);
    }
    // The 64-bit sum is clamped to the largest uint32 instead of wrapping.
    const auto weight = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(candidate.weight, std::numeric_limits<std::uint32_t>::max()));
    words->push_back({std::move(text), std::move(syllables), weight});
  }
}

}  // namespace

std::vector<datasources::RimeEntry> build_digit_words(const GapEvidence& evidence, std::size_t contexts_min) {
  std::vector<datasources::RimeEntry> words;
  // Both lists go into one vector, with the after-number words first.
  add_candidates(evidence.after_numbers, contexts_min, true, &words);
  add_candidates(evidence.before_numbers, contexts_min, false, &words);
  return words;
}

}  // namespace tavgen
