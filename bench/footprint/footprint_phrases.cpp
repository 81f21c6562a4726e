// Prints the letters of the phrases the key-latency clients type (bench/ibus/phrase_source.h),
// as one script for kep-imk-client: each phrase followed by <space>, which commits its first
// candidate. bench/footprint/run.sh types it into the system so that the system and the peers
// it is compared with type the same phrases.
//   footprint_phrases COUNT [DICTIONARY]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ibus/phrase_source.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  const long count = argc >= 2 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc < 2 || argc > 3 || *end != '\0' || count < 1 || count > 100000) {
    std::fprintf(stderr, "usage: footprint_phrases COUNT [DICTIONARY]  (COUNT: 1 to 100000)\n");
    return 2;
  }
  const std::string dictionary = argc == 3 ? argv[2] : "/usr/share/rime-data/pinyin_simp.dict.yaml";
  std::vector<BenchPhrase> phrases;
  std::string error;
  if (!pick_bench_phrases(dictionary, static_cast<std::size_t>(count), &phrases, &error)) {
    std::fprintf(stderr, "footprint_phrases: %s\n", error.c_str());
    return 1;
  }
  for (const BenchPhrase& phrase : phrases) std::printf("%s<space>", phrase.letters.c_str());
  std::printf("\n");
  return 0;
}
