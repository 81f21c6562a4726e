// A word bigram model in the threaded back-off format of Debian's sunpinyin-data (lm_sc.t3g),
// with the word texts of its lexicon (pydict_sc.bin): how often each word is used and which word
// follows which. The generator reads it as evidence of word pairs (word_pairs_builder.h).
//
// lm_sc.t3g: uint32 levels N (at least 3 here, so that the pairs are full nodes), uint32 "the
// values are -ln p", uint32 nodes per level 0..N (each ending in a sentinel), a table of 65536
// probabilities and one of 16384 back-off weights (float), then the levels: 12-byte nodes (word
// id in bits 0-17 of the first word, probability index in bits 0-15 of the second, first child
// in its bits 16-31 and bits 25-31 of the third), 8-byte leaves on level N. A node's children on
// the next level run up to the next node's first child.
// pydict_sc.bin: uint32 word count, two more words, the third the offset of the texts: one
// NUL-terminated UTF-32 string per word id from 0 (empty for ids without text).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavgen {

inline constexpr const char* kWordModelFolder = "/usr/lib/x86_64-linux-gnu/sunpinyin/data";
inline constexpr const char* kWordModelName = "lm_sc.t3g";
inline constexpr const char* kWordModelLexiconName = "pydict_sc.bin";

struct WordPairProbability {
  std::uint32_t first = 0;   // word ids
  std::uint32_t second = 0;
  double probability = 0;  // of `second` right after `first`
};

struct WordModel {
  std::vector<std::string> texts;    // UTF-8 by word id
  std::vector<double> probabilities;  // of each word on its own, by word id (0 when the model lacks it)
  std::vector<WordPairProbability> pairs;
};

// false with the reason in `error` when the bytes are not such a lexicon.
bool parse_word_model_lexicon(std::string_view bytes, std::vector<std::string>* texts, std::string* error);
// false with the reason in `error` when the bytes are not such a model or name a word id the
// lexicon of `word_count` words lacks.
bool parse_word_model(std::string_view bytes, std::size_t word_count, WordModel* model, std::string* error);

bool load_word_model(const std::filesystem::path& model_file, const std::filesystem::path& lexicon_file,
                     WordModel* model, std::string* error);

}  // namespace tavgen
