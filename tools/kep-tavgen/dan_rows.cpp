/*
 * Builds the single-character table from character weights and writes it as pydan.tab.
 * build_dan_rows takes each row's text from sentence::kSyllableTexts and fills it with that
 * syllable's characters as weights.ordered returns them, cut to kDanRowMax. It then sets the spare
 * last row and gives the digit row its one placeholder. write_pydan joins each row's text and
 * characters into one line, passed through sentence::encodeline.
 */
#include "dan_rows.h"

#include <algorithm>

#include "sentenceparser/core/line_scramble.h"
#include "sentenceparser/core/syllable_list.h"

namespace tavgen {

namespace {

// Every syllable text has its own row and one row is left for the spare text, which the loops
// below and the last-row assignment rely on.
static_assert(sentence::kSyllableTextCount + 1 == kDanLines);

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// Two-byte texts ending in a capital are marked items: only aP, eQ and oR stand for a one-vowel
// syllable; the rest give "" and get no characters.
std::string plain_syllable(std::string_view row_text) {
  if (row_text.size() == 2 && is_upper(row_text[1])) {
    if (row_text == "aP" || row_text == "eQ" || row_text == "oR") return std::string(row_text.substr(0, 1));
    return {};
  }
  return std::string(row_text);
}

std::string source_syllable(std::string_view row_text) {
  std::string plain = plain_syllable(row_text);
  // Replacing the 'u' turns "lue" into "lve", the spelling the word source keys.
  if (plain == "lue" || plain == "nue") plain[1] = 'v';
  return plain;
}

DanRows build_dan_rows(const CharacterWeights& weights) {
  DanRows rows;
  for (int n = 0; n < sentence::kSyllableTextCount; ++n) {
    rows.texts[n] = sentence::kSyllableTexts[n];
    std::string source = source_syllable(rows.texts[n]);
    if (source.empty()) continue;
    std::vector<GbkChar> characters = weights.ordered(source);
    if (characters.size() > static_cast<std::size_t>(sentence::kDanRowMax)) {
      characters.resize(sentence::kDanRowMax);
    }
    rows.characters[n] = std::move(characters);
  }
  rows.texts[kDanLines - 1] = kSpareRowText;
  for (int n = 0; n < sentence::kSyllableTextCount; ++n) {
    // This overrides the empty row that plain_syllable leaves for "iA"; the loop never reaches the
    // spare row.
    if (rows.texts[n] == kDigitRowText) rows.characters[n] = {kDigitPlaceholder};
  }
  return rows;
}

std::string write_pydan(const DanRows& rows) {
  // A line the reader takes in one piece: at most kDanLineMax - 1 bytes before the line end.
  constexpr std::size_t kLineBytes = sentence::kDanLineMax - 1;
  std::string out;
  for (int n = 0; n < kDanLines; ++n) {
    std::string line = rows.texts[n];
    // room counts two bytes per character; for instance, with kLineBytes of 100 the text "ai"
    // leaves (100 - 2) / 2 = 49 characters.
    const std::size_t room = line.size() < kLineBytes ? (kLineBytes - line.size()) / 2 : 0;
    const std::size_t count =
        std::min({rows.characters[n].size(), static_cast<std::size_t>(sentence::kDanRowMax), room});
    for (std::size_t i = 0; i < count; ++i) append_gbk(rows.characters[n][i], &line);
    // encodeline works in place and runs before the '\n' is appended, so the line end is never
    // passed through it.
    sentence::encodeline(line.data());
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace tavgen
