/*
 * Turns the model's word pairs into new vocabulary entries that carry a reading and a weight. Word
 * readings from the vocabulary and character readings from the character weights are first
 * gathered into maps. The vocabulary-to-model calibration is the median ratio over the words that
 * both hold. Each pair then passes through filters in order: empty part, length, already known,
 * unreadable, non-finite weight, light weight. Survivors get the two parts' syllables joined and a
 * rounded, clamped weight. The report counts each reason for dropping a pair.
 */
#include "word_pairs_builder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "gb2312.h"
#include "tools/datasources/readers/utf8.h"

namespace tavgen {

namespace {

struct Reading {
  std::vector<std::string> syllables;
  std::uint64_t weight = 0;
};

// Each word's heaviest reading, by text.
std::unordered_map<std::string, Reading> word_readings(const std::vector<datasources::RimeEntry>& vocabulary) {
  std::unordered_map<std::string, Reading> readings;
  for (const datasources::RimeEntry& entry : vocabulary) {
    // operator[] inserts an empty reading, so a text's first entry is always taken and later ones
    // replace it only when strictly heavier. 使用 at 300 then 200 keeps 300.
    Reading& reading = readings[entry.text];
    if (reading.syllables.empty() || entry.weight > reading.weight) reading = {entry.syllables, entry.weight};
  }
  return readings;
}

// Each character's heaviest syllable.
std::unordered_map<GbkChar, std::string> character_readings(const CharacterWeights& weights) {
  std::unordered_map<GbkChar, std::pair<std::string, std::uint64_t>> best;
  for (const auto& [syllable, characters] : weights.syllables()) {
    for (const auto& [character, weight] : characters) {
      auto [at, added] = best.try_emplace(character, syllable, weight);
      // When weights are equal, the syllable met first stays, so ties follow the iteration order
      // of weights.syllables().
      if (!added && weight > at->second.second) at->second = {syllable, weight};
    }
  }
  std::unordered_map<GbkChar, std::string> readings;
  for (auto& [character, syllable] : best) readings.emplace(character, std::move(syllable.first));
  return readings;
}

// The reading of a text: the vocabulary's longest words from the left, else each character's
// heaviest syllable; empty when a character has neither.
std::vector<std::string> reading_of_text(const std::string& text, const std::unordered_map<std::string, Reading>& words,
                                         const std::unordered_map<GbkChar, std::string>& characters,
                                         Gb2312Cache& gb2312) {
  const std::optional<std::vector<std::string>> parts = datasources::characters_of(text);
  // A text that characters_of cannot split has no reading.
  if (!parts) return {};
  std::vector<std::string> syllables;
  for (std::size_t at = 0; at < parts->size();) {
    std::size_t taken = 0;
    // Tries the longest vocabulary word first, from 7 characters down to 2. A word counts only
    // when it has one syllable per character. For 个银行: 个银行 and 个银 miss, 个 reads ge, then 银行 reads
    // yin hang.
    for (std::size_t n = std::min<std::size_t>(parts->size() - at, 7); n >= 2 && taken == 0; --n) {
      std::string piece;
      for (std::size_t i = at; i < at + n; ++i) piece += (*parts)[i];
      if (auto found = words.find(piece); found != words.end() && found->second.syllables.size() == n) {
        syllables.insert(syllables.end(), found->second.syllables.begin(), found->second.syllables.end());
        taken = n;
      }
    }
    if (taken == 0) {
      // A character without a GB2312 code, such as 𠀀, or one without a syllable makes the whole
      // text unreadable.
      const std::optional<GbkChar> code = gb2312((*parts)[at]);
      const auto character = code ? characters.find(*code) : characters.end();
      if (character == characters.end()) return {};
      syllables.push_back(character->second);
      taken = 1;
    }
    at += taken;
  }
  return syllables;
}

double median(std::vector<double> values) {
  // With no values the calibration is 0, so every pair weighs 0 and is counted as light.
  if (values.empty()) return 0;
  // For an even count this takes the upper middle: of 1e6, 1.67e6, 2e6 and 3e6 it is the third,
  // 2e6.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

std::vector<datasources::RimeEntry> build_word_pairs(const WordModel& model,
                                                     const std::vector<datasources::RimeEntry>& vocabulary,
                                                     const CharacterWeights& weights, const WordPairRules& rules,
                                                     WordPairsReport* report) {
  const std::unordered_map<std::string, Reading> words = word_readings(vocabulary);
  const std::unordered_map<GbkChar, std::string> characters = character_readings(weights);

  std::vector<double> ratios;
  for (std::size_t id = 0; id < model.texts.size() && id < model.probabilities.size(); ++id) {
    auto found = words.find(model.texts[id]);
    // An infinite probability would put a ratio of 0 into the median.
    if (found != words.end() && std::isfinite(model.probabilities[id]) && model.probabilities[id] > 0 &&
        found->second.weight > 0) {
      // For 时候 this is 1000 / 0.001 = 1e6 vocabulary weight per unit of probability.
      ratios.push_back(static_cast<double>(found->second.weight) / model.probabilities[id]);
    }
  }
  report->calibration_words = ratios.size();
  report->calibration = median(std::move(ratios));

  // The syllables of each word id, read when a pair first asks (empty: no reading).
  std::vector<std::vector<std::string>> part_readings(model.texts.size());
  // A separate flag is needed because an empty reading is a valid cached result meaning
  // unreadable.
  std::vector<bool> read(model.texts.size(), false);
  Gb2312Cache gb2312;
  const auto reading_of = [&](std::uint32_t id) -> const std::vector<std::string>& {
    if (!read[id]) {
      part_readings[id] = reading_of_text(model.texts[id], words, characters, gb2312);
      read[id] = true;
    }
    return part_readings[id];
  };

  std::vector<datasources::RimeEntry> pairs;
  for (const WordPairProbability& pair : model.pairs) {
    const std::string& first = model.texts[pair.first];
    const std::string& second = model.texts[pair.second];
    // Ids with empty text, such as id 0, give no pair and are not counted as considered.
    if (first.empty() || second.empty()) continue;
    std::string text = first + second;
    const std::optional<std::vector<std::string>> parts = datasources::characters_of(text);
    // Length is counted in characters, not bytes. A text that cannot be split is skipped
    // uncounted.
    if (!parts || parts->size() < rules.min_characters || parts->size() > rules.max_characters) continue;
    ++report->considered;
    // Only an exact text match in the vocabulary counts as known.
    if (words.count(text) != 0) {
      ++report->known;
      continue;
    }
    const std::vector<std::string>& a = reading_of(pair.first);
    const std::vector<std::string>& b = reading_of(pair.second);
    // Requires one syllable per character of the joined text.
    if (a.empty() || b.empty() || parts->size() != a.size() + b.size()) {
      ++report->unreadable;
      continue;
    }
    // 的时候: 1 × 2e6 × 0.04 × 0.05 = 4000.
    const double weight = rules.scale * report->calibration * model.probabilities[pair.first] * pair.probability;
    // NaN passes every comparison below and would be stored as 0.
    if (!std::isfinite(weight)) {
      ++report->not_finite;
      continue;
    }
    // Weights under 1 are dropped even when the floor is lower, because they would round to 0.
    if (weight < rules.floor || weight < 1) {
      ++report->light;
      continue;
    }
    std::vector<std::string> syllables = a;
    syllables.insert(syllables.end(), b.begin(), b.end());
    // Clamping at 4e9 keeps the rounded value below UINT32_MAX, so the cast cannot wrap. llround
    // rounds to nearest, so 40.4 becomes 40.
    pairs.push_back({std::move(text), std::move(syllables), static_cast<std::uint32_t>(std::llround(std::min(weight, 4e9)))});
  }
  report->kept = pairs.size();
  return pairs;
}

}  // namespace tavgen
