/*
 * Reads a table of per-word weight steps (one word, a tab and a signed integer per line) into a
 * map and applies it to vocabulary entries. parse_word_adjustments walks the text line by line.
 * load_word_adjustments reads a file, parses it and puts the path in front of any error.
 * apply_word_adjustments rescales each entry whose text the map holds through
 * adjusted_vocabulary_weight. Words parsed before a failing line stay in the map.
 */
#include "word_adjustments.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "library_weights.h"
#include "source_text.h"

namespace tavgen {

bool parse_word_adjustments(std::string_view text, WordAdjustments* adjustments, std::string* error) {
  std::size_t line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read, and the loop then ends on the empty rest.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    // Stripping a trailing CR lets CRLF files parse like LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    const std::string_view word = line.substr(0, tab);
    const std::string_view step_text = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    int step = 0;
    // from_chars must consume the whole field and takes a minus but no plus, so "3x", "+3", "3\t1"
    // or a value beyond int's range is refused.
    const auto [past, failure] = std::from_chars(step_text.data(), step_text.data() + step_text.size(), step);
    if (word.empty() || step_text.empty() || failure != std::errc() || past != step_text.data() + step_text.size()) {
      *error = "line " + std::to_string(line_number) + ": expected a word, a tab and a whole number";
      return false;
    }
    // A word already in the map is refused, whether it came from an earlier line or from an
    // earlier load into the same map.
    if (!adjustments->emplace(std::string(word), step).second) {
      *error = "line " + std::to_string(line_number) + ": " + std::string(word) + " is listed twice";
      return false;
    }
  }
  return true;
}

bool load_word_adjustments(const std::filesystem::path& path, WordAdjustments* adjustments, std::string* error) {
  const std::optional<std::string> text = read_source_text(path, error);
  if (!text) return false;
  if (parse_word_adjustments(*text, adjustments, error)) return true;
  *error = path.string() + ": " + *error;
  return false;
}

std::uint32_t adjusted_vocabulary_weight(std::uint32_t weight, int step) {
  // With the header's 24 per unit, step 24 multiplies by e: weight 1000 becomes 2718.
  const double moved = std::round(static_cast<double>(weight) * std::exp(step / kTargetPerLogWeight));
  constexpr double kLargest = std::numeric_limits<std::uint32_t>::max();
  // The negated test also catches NaN, and a result that rounds to 0 is raised to 1. An exp that
  // overflows to infinity is clamped to UINT32_MAX on the next line.
  if (!(moved >= 1.0)) return 1;
  return moved >= kLargest ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(moved);
}

std::size_t apply_word_adjustments(const WordAdjustments& adjustments, std::vector<datasources::RimeEntry>* entries) {
  std::size_t moved = 0;
  for (datasources::RimeEntry& entry : *entries) {
    const auto found = adjustments.find(entry.text);
    // A step of 0 leaves the weight alone and is not counted as moved.
    if (found == adjustments.end() || found->second == 0) continue;
    entry.weight = adjusted_vocabulary_weight(entry.weight, found->second);
    ++moved;
  }
  return moved;
}

}  // namespace tavgen
