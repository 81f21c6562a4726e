/*
 * Chooses one candidate word per syllable, or pair of syllables, from each kind of gap evidence,
 * and writes it into the context-word libraries for every pair of left and right character classes
 * it may stand between. build_context_words runs best_by_syllables on each evidence map. That step
 * places each candidate's characters in their syllable rows through RowPositions and keeps the
 * better of candidates that share syllables. add_words then spreads each kept word over its class
 * pairs into the one-character, two-character and abbreviated lists. Candidates with a character
 * that has no row position are counted in the report and dropped.
 */
#include "context_words_builder.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace tavgen {

namespace {

// The class letters of the marks (sentenceparser/core/context_classes.h), after digits ('a')
// and letters ('b'); 'x' and 'y' are no class, 'z' only starts a sentence.
constexpr char kFirstMarkClass = 'c';
// The class letters run without gaps from kDigitClass 'a' to 'w'; classes_but and the mark loop in
// build_context_words step through them with ++.
constexpr char kLastMarkClass = 'w';
constexpr char kStartClass = 'z';

// A candidate with the GB2312 codes of its characters and their positions in their syllable rows,
// one entry per character, in order.
struct Placed {
  const GapCandidate* candidate = nullptr;
  std::vector<int> positions;
  std::vector<GbkChar> characters;
};

// After numbers a word seen after more of them is the freer measure word; before them the
// characters a number follows are few and common, so the heavier evidence tells (或 before 活).
enum class Rank { Contexts, Weight };

// Scores compare as tuples. With Rank::Contexts the first field is distinct contexts, where a unit
// adds kUnitContexts (3), then weight. With Rank::Weight the first field is always 0, so weight
// alone decides. For example, a unit seen after 1 number with weight 5 scores (4, 5) and beats a
// word seen after 3 numbers with weight 90, (3, 90).
auto score(const GapCandidate& candidate, Rank rank) {
  const std::size_t contexts = candidate.contexts.size() + (candidate.unit ? kUnitContexts : 0);
  return rank == Rank::Contexts ? std::make_tuple(contexts, candidate.weight)
                                : std::make_tuple(std::size_t{0}, candidate.weight);
}

// True when a should replace b; equal scores fall to the lexicographically smaller character
// codes.
bool better(const Placed& a, const Placed& b, Rank rank) {
  const auto sa = score(*a.candidate, rank);
  const auto sb = score(*b.candidate, rank);
  if (sa != sb) return sa > sb;
  return a.characters < b.characters;  // the same choice on every run
}

// One miss fails the whole candidate: a character outside GB2312, or any Miss from RowPositions
// for its syllable. syllables is indexed in step with characters.
std::optional<Placed> place(const GapCandidate& candidate, const RowPositions& positions) {
  Placed placed{&candidate, {}, {}};
  for (std::size_t i = 0; i < candidate.characters.size(); ++i) {
    const std::optional<GbkChar> code = gb2312_of_utf8(candidate.characters[i]);
    int position = 0;
    if (!code || positions.position(candidate.syllables[i], *code, &position) != RowPositions::Miss::None) {
      return std::nullopt;
    }
    placed.positions.push_back(position);
    placed.characters.push_back(*code);
  }
  return placed;
}

// The best candidate of each syllable (pair) among those seen after enough contexts.
std::vector<Placed> best_by_syllables(const GapCandidates& candidates, std::size_t contexts_min, Rank rank,
                                      const RowPositions& positions, ContextWordsReport* report) {
  // Keyed by the syllable list, so different characters with the same reading compete. A unit
  // passes even below contexts_min.
  std::map<std::vector<std::string>, Placed> best;
  for (const auto& [key, candidate] : candidates) {
    if (candidate.contexts.size() < contexts_min && !candidate.unit) continue;
    std::optional<Placed> placed = place(candidate, positions);
    if (!placed) {
      ++report->not_placed;
      continue;
    }
    auto [at, added] = best.try_emplace(candidate.syllables, *placed);
    if (!added && better(*placed, at->second, rank)) at->second = std::move(*placed);
  }
  std::vector<Placed> words;
  // Words come out in the map's order of syllable lists.
  for (auto& [syllables, placed] : best) words.push_back(std::move(placed));
  return words;
}

// Each word goes into one or two by its character count, once for each right class, all with the
// same left class. Two-character words also compete per pair of initials, and the winner of each
// pair goes into abbreviated for each right class.
void add_words(const std::vector<Placed>& words, Rank rank, char left, const std::vector<char>& rights,
               ContextLibraryWords* libraries) {
  std::map<std::string, const Placed*> by_initials;
  for (const Placed& word : words) {
    std::vector<GapWord>& into = word.characters.size() == 1 ? libraries->one : libraries->two;
    for (char right : rights) into.push_back({left, right, word.candidate->syllables, word.positions});
    if (word.characters.size() != 2) continue;
    // The first byte of each syllable: zhong guo gives "zg".
    const std::string initials{word.candidate->syllables[0][0], word.candidate->syllables[1][0]};
    // kept points into words, which outlives by_initials for the whole call.
    const Placed*& kept = by_initials[initials];
    if (kept == nullptr || better(word, *kept, rank)) kept = &word;
  }
  for (const auto& [initials, word] : by_initials) {
    for (char right : rights) libraries->abbreviated.push_back({left, right, initials, word->characters});
  }
}

// All classes from 'a' to 'w' except one; 'x', 'y' and the start class 'z' are never right classes
// here.
std::vector<char> classes_but(char left_out) {
  std::vector<char> classes;
  for (char c = kDigitClass; c <= kLastMarkClass; ++c) {
    if (c != left_out) classes.push_back(c);
  }
  return classes;
}

}  // namespace

ContextLibraryWords build_context_words(const GapEvidence& evidence, const RowPositions& positions,
                                        ContextWordsReport* report) {
  ContextLibraryWords libraries;
  // Measure words need kMeasureWordContextsMin (2) distinct numbers unless they are units. Words
  // between numbers and after letters need one context.
  const std::vector<Placed> after_numbers =
      best_by_syllables(evidence.after_numbers, kMeasureWordContextsMin, Rank::Contexts, positions, report);
  const std::vector<Placed> between_numbers =
      best_by_syllables(evidence.between_numbers, 1, Rank::Contexts, positions, report);
  const std::vector<Placed> after_letters =
      best_by_syllables(evidence.after_letters, 1, Rank::Contexts, positions, report);
  add_words(after_numbers, Rank::Contexts, kDigitClass, classes_but(kDigitClass), &libraries);
  // Between numbers the only right class is a digit.
  add_words(between_numbers, Rank::Contexts, kDigitClass, {kDigitClass}, &libraries);
  add_words(after_letters, Rank::Contexts, kLetterClass, classes_but(kLetterClass), &libraries);
  // Words before numbers rank by weight. They are repeated with the sentence start and each mark
  // class c..w as the left class, always with a digit on the right.
  const std::vector<Placed> before_numbers =
      best_by_syllables(evidence.before_numbers, kWordBeforeNumbersContextsMin, Rank::Weight, positions, report);
  add_words(before_numbers, Rank::Weight, kStartClass, {kDigitClass}, &libraries);
  for (char left = kFirstMarkClass; left <= kLastMarkClass; ++left) {
    add_words(before_numbers, Rank::Weight, left, {kDigitClass}, &libraries);
  }
  // The counts are of syllable groups chosen, before they are spread over classes; not_placed has
  // been summed over all four best_by_syllables calls.
  report->before_numbers = before_numbers.size();
  report->after_numbers = after_numbers.size();
  report->between_numbers = between_numbers.size();
  report->after_letters = after_letters.size();
  return libraries;
}

}  // namespace tavgen
