// The word model files the sentence libraries' generator reads from an installed package: the
// lexicon, or the model itself for a lexicon of the size the first two bytes give.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/kep-tavgen/word_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::string error;
  if (data[0] % 2 == 0) {
    std::vector<std::string> texts;
    tavgen::parse_word_model_lexicon(fuzz::as_view(data + 1, size - 1), &texts, &error);
    return 0;
  }
  const std::size_t word_count = data[1] | (std::size_t{data[2]} << 8);
  tavgen::WordModel model;
  if (tavgen::parse_word_model(fuzz::as_view(data + 3, size - 3), word_count, &model, &error)) {
    for (const tavgen::WordPairProbability& pair : model.pairs) {
      if (pair.first >= word_count || pair.second >= word_count) std::abort();
    }
  }
  return 0;
}
