// Trained corrections to the main library's word weights: a committed table of words, each with a
// step up or down on the scale of library_weights.h's targets (24 per unit of ln weight), learned
// by converting general text with the service and moving the weights of the words it got wrong
// (bench/sentence_accuracy/train_word_weights.py writes it).
//
// The table: one "word<TAB>step" line each, the step a signed integer; blank lines and lines
// starting with '#' are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/datasources/readers/rime_dict.h"

namespace tavgen {

using WordAdjustments = std::unordered_map<std::string, int>;

// false with the line and the reason in `error` on a malformed line.
bool parse_word_adjustments(std::string_view text, WordAdjustments* adjustments, std::string* error);
bool load_word_adjustments(const std::filesystem::path& path, WordAdjustments* adjustments, std::string* error);

// A weight moved by `step` target units: multiplied by e^(step / 24), kept within 1..UINT32_MAX.
std::uint32_t adjusted_vocabulary_weight(std::uint32_t weight, int step);

// Moves the weight of every entry whose text the table holds; returns how many entries moved.
std::size_t apply_word_adjustments(const WordAdjustments& adjustments, std::vector<datasources::RimeEntry>* entries);

}  // namespace tavgen
