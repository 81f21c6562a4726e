/*
 * Builds the fuzzy variants of one syllable straight into the shared ime_equal_py table. A
 * Variants counter appends to its slots in order: first the typed syllable, then the initial
 * swaps, then the retroflex h, then the final swaps over every variant made so far. Each call
 * clears the table, so its contents hold only until the next expansion.
 */
#include "query/fuzzy_pinyin.h"

#include <cstring>
#include <string>
#include <string_view>

#include "record/engine_globals.h"

char ime_equal_py[IME_EQUAL_PY_SLOTS][IME_EQUAL_PY_BYTES] = {};

namespace {

// Letters a slot can hold once its last byte is kept for the NUL; a longer syllable is refused.
constexpr std::size_t kMaxLetters = IME_EQUAL_PY_BYTES - 1;

// Writes into the global slots from 0 upward without owning them, so only one instance at a time
// may be filling the table.
class Variants {
 public:
  int count() const { return count_; }
  std::string_view at(int i) const { return ime_equal_py[i]; }

  void add(std::string_view syllable) {
    if (count_ >= IME_EQUAL_PY_SLOTS || syllable.empty() || syllable.size() > kMaxLetters) return;
    for (int i = 0; i < count_; ++i) {
      if (at(i) == syllable) return;
    }
    // Zeroing the whole slot first leaves the text NUL-terminated, whatever a longer earlier
    // variant left there.
    std::memset(ime_equal_py[count_], 0, IME_EQUAL_PY_BYTES);
    std::memcpy(ime_equal_py[count_], syllable.data(), syllable.size());
    ++count_;
  }

 private:
  int count_ = 0;
};

bool is_retroflex(std::string_view s) {
  return s.size() >= 2 && s[1] == 'h' && (s[0] == 'z' || s[0] == 'c' || s[0] == 's');
}

// The switch that lets a plain z, c or s stand for its retroflex partner.
int retroflex_switch(char initial) {
  switch (initial) {
    case 'z': return ime_settings.fuzzy.z2zh;
    case 'c': return ime_settings.fuzzy.c2ch;
    case 's': return ime_settings.fuzzy.s2sh;
    default: return 0;
  }
}

void add_initial_pairs(std::string_view typed, Variants& variants) {
  struct Pair {
    char a, b;
    const int* on;
  };
  const Pair pairs[] = {{'k', 'g', &ime_settings.fuzzy.k2g},
                        {'f', 'h', &ime_settings.fuzzy.f2h},
                        {'l', 'n', &ime_settings.fuzzy.l2n},
                        {'l', 'r', &ime_settings.fuzzy.l2r}};
  for (const Pair& pair : pairs) {
    if (*pair.on == 0) continue;
    // One letter may sit in two pairs: "lan" with both l2n and l2r on gives "nan" and "ran". The
    // caller has already made sure typed is not empty.
    char other = typed[0] == pair.a ? pair.b : (typed[0] == pair.b ? pair.a : '\0');
    if (other == '\0') continue;
    std::string variant(typed);
    variant[0] = other;
    variants.add(variant);
  }
}

void add_final_pairs(Variants& variants) {
  struct Pair {
    std::string_view a, b;
    const int* on;
  };
  const Pair pairs[] = {{"an", "ang", &ime_settings.fuzzy.an2ang},
                        {"in", "ing", &ime_settings.fuzzy.in2ing},
                        {"en", "eng", &ime_settings.fuzzy.en2eng},
                        {"ian", "iang", &ime_settings.fuzzy.ian2iang},
                        {"uan", "uang", &ime_settings.fuzzy.uan2uang}};
  // Only the variants made before this step are expanded, so "an" -> "ang" never turns back.
  const int made = variants.count();
  for (int i = 0; i < made; ++i) {
    std::string syllable(variants.at(i));
    // The final is what follows the initial, which is one letter, or two for zh, ch and sh. "zhan"
    // splits as "zh" + "an", so an2ang adds "zhang".
    std::size_t initial = is_retroflex(syllable) ? 2 : 1;
    std::string_view final_part = std::string_view(syllable).substr(initial);
    for (const Pair& pair : pairs) {
      if (*pair.on == 0) continue;
      std::string_view other = final_part == pair.a ? pair.b : (final_part == pair.b ? pair.a : "");
      if (!other.empty()) variants.add(syllable.substr(0, initial) + std::string(other));
    }
  }
}

}  // namespace

int ime_get_equal_py(const char* syllable, std::size_t length, int* count) {
  Variants variants;
  // Because the table is cleared here, slots past the returned count read as empty strings.
  std::memset(ime_equal_py, 0, sizeof ime_equal_py);
  std::string_view typed =
      syllable == nullptr ? std::string_view() : std::string_view(syllable, strnlen(syllable, length));
  variants.add(typed);
  // A count of 1 means the typed syllable was accepted (1-6 letters), so typed[0] is readable
  // below.
  if (variants.count() == 1 && ime_settings.fuzzy_mode != 0 && ime_system.valid != 0) {
    add_initial_pairs(typed, variants);
    bool stop = typed.size() == 1;
    if (!stop && is_retroflex(typed)) {
      if (retroflex_switch(typed[0]) != 0) {
        // Example: "zhan" with z2zh on adds "zan"; with an2ang also on, the final step then adds
        // "zhang" and "zang".
        variants.add(std::string(1, typed[0]) + std::string(typed.substr(2)));
      }
      // Just "zh", "ch" or "sh" has no final left to swap.
      stop = typed.size() == 2;
    } else if (!stop && retroflex_switch(typed[0]) != 0) {
      variants.add(std::string(1, typed[0]) + "h" + std::string(typed.substr(1)));
    }
    if (!stop) add_final_pairs(variants);
  }
  if (count != nullptr) *count = variants.count();
  return 0;
}
