// The text the IBus benchmark types: common Chinese words of three and four characters from a
// Rime word dictionary, as full-pinyin letters, each distinct, the most frequent first.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct BenchPhrase {
  std::string text;     // UTF-8, for the report of a phrase that committed nothing
  std::string letters;  // the syllables run together, as typed
};

// Up to `count` phrases; false with `error` set when the dictionary cannot be read or holds
// fewer than `count` usable words.
bool pick_bench_phrases(const std::filesystem::path& dictionary, std::size_t count,
                        std::vector<BenchPhrase>* phrases, std::string* error);
