// Words that hold a digit, for the main library: the service keys a digit item as the syllable
// "iA" (whose pydan.tab row holds the placeholder 零 alone) and looks such words up across it, so
// a measure word or unit right after a number (7位, 0号) and a word right before one (第2, 约10)
// weigh as one word with the digit and win over their homophones inside a longer run (7位代码
// came out as 7为代码).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dan_rows.h"
#include "gap_evidence.h"
#include "tools/datasources/readers/rime_dict.h"

namespace tavgen {

// kDigitPlaceholder (dan_rows.h) in UTF-8.
inline constexpr const char* kDigitPlaceholderText = "零";

// The candidates seen after (before) at least `contexts_min` different numerals, as words of the
// placeholder and their characters, weighed by the summed weight of the words they came from.
std::vector<datasources::RimeEntry> build_digit_words(const GapEvidence& evidence, std::size_t contexts_min);

}  // namespace tavgen
