/*
 * Decides whether a syllable the user typed matches a stored syllable, given as an initial letter
 * and a final code. ime_compose_py spells the stored syllable out, and the two are compared as
 * text. A typed bare initial matches on the initial alone. Any other typed syllable must equal the
 * spelling, or, under fuzzy mode, agree in initial and final up to the pairs switched on in
 * ime_settings. SyllableVerdicts puts a 64-slot cache, keyed by the two stored bytes, in front of
 * ime_syllable_accepts so that a scan does not spell the same stored syllable again.
 */
#include "tables/syllable_match.h"

#include <cstring>
#include <string_view>

#include "record/engine_globals.h"
#include "tables/pinyin_code.h"

namespace {

// Checks for a zh, ch or sh start: "shi" is true, while "z" is false because it is only one letter
// long.
bool is_retroflex(std::string_view syllable) {
  return syllable.size() >= 2 && syllable[1] == 'h' &&
         (syllable[0] == 'z' || syllable[0] == 'c' || syllable[0] == 's');
}

// Takes two letters for zh/ch/sh and one letter otherwise, so "zhong" gives "zh" and "guo" gives
// "g". A vowel-led "an" gives "a", leaving "n" as its final.
std::string_view initial_of(std::string_view syllable) {
  return syllable.substr(0, is_retroflex(syllable) ? 2 : 1);
}

// The switch of the fuzzy pair that joins two different initials, or 0 when none does.
int initial_pair_switch(std::string_view a, std::string_view b) {
  // Checks the pair in either order, so ("zh", "z") finds the same switch as ("z", "zh").
  auto pair = [&](std::string_view x, std::string_view y) {
    return (a == x && b == y) || (a == y && b == x);
  };
  // Returns the switch's own value, so any nonzero switch counts as on. Initials not listed here
  // give 0.
  if (pair("z", "zh")) return ime_settings.fuzzy.z2zh;
  if (pair("c", "ch")) return ime_settings.fuzzy.c2ch;
  if (pair("s", "sh")) return ime_settings.fuzzy.s2sh;
  if (pair("l", "n")) return ime_settings.fuzzy.l2n;
  if (pair("k", "g")) return ime_settings.fuzzy.k2g;
  if (pair("f", "h")) return ime_settings.fuzzy.f2h;
  return 0;
}

// Finals are compared after the initial is cut off, so "guan" against "guang" compares "uan" with
// "uang".
int final_pair_switch(std::string_view a, std::string_view b) {
  auto pair = [&](std::string_view x, std::string_view y) {
    return (a == x && b == y) || (a == y && b == x);
  };
  if (pair("an", "ang")) return ime_settings.fuzzy.an2ang;
  if (pair("en", "eng")) return ime_settings.fuzzy.en2eng;
  if (pair("in", "ing")) return ime_settings.fuzzy.in2ing;
  if (pair("ian", "iang")) return ime_settings.fuzzy.ian2iang;
  if (pair("uan", "uang")) return ime_settings.fuzzy.uan2uang;
  return 0;
}

// Equal initials always agree. Differing initials agree only when fuzzy_mode and that pair's
// switch are both nonzero.
bool initials_agree(std::string_view typed, std::string_view stored) {
  return typed == stored || (ime_settings.fuzzy_mode && initial_pair_switch(typed, stored));
}

}  // namespace

bool ime_syllable_is_initial(const char* syllable) {
  // strnlen stops at 8 bytes, so an unterminated buffer is read no further than that.
  std::string_view text(syllable, strnlen(syllable, 8));
  // Two letters count only for zh/ch/sh. One letter counts for any lowercase letter except a, e
  // and o, so a typed "e" is compared as a whole syllable.
  if (text.size() == 2) return is_retroflex(text);
  return text.size() == 1 && text[0] >= 'a' && text[0] <= 'z' && text[0] != 'a' &&
         text[0] != 'e' && text[0] != 'o';
}

int ime_syllable_accepts(const char* typed_text, char initial, char final_code) {
  std::string_view typed(typed_text, strnlen(typed_text, 8));
  // An empty typed syllable never matches.
  if (typed.empty()) return 0;
  char spelled[8] = {};
  ime_compose_py(initial, final_code, spelled);
  std::string_view stored(spelled);

  // A code pair that spells nothing is rejected before any comparison.
  if (stored.empty()) return 0;
  // In this branch a one-letter "l" against stored "nan" compares "l" with "n", which passes only
  // with l2n on. A typed "z" against "zhong" compares "z" with "z" and is accepted.
  if (ime_syllable_is_initial(typed_text)) {
    // "z" alone also stands for the zh syllables; "zh" alone only for them.
    std::string_view stored_initial = typed.size() == 1 ? stored.substr(0, 1) : initial_of(stored);
    return initials_agree(typed, stored_initial) ? 1 : 0;
  }
  // An exact spelling match is accepted even with fuzzy mode off.
  if (typed == stored) return 1;
  if (!ime_settings.fuzzy_mode) return 0;
  // Both the initial and the final must agree. For example, typed "lan" against stored "nang"
  // needs l2n for "l"/"n" and an2ang for "an"/"ang".
  std::string_view typed_initial = initial_of(typed);
  std::string_view stored_initial = initial_of(stored);
  std::string_view typed_final = typed.substr(typed_initial.size());
  std::string_view stored_final = stored.substr(stored_initial.size());
  if (!initials_agree(typed_initial, stored_initial)) return 0;
  return typed_final == stored_final || final_pair_switch(typed_final, stored_final) ? 1 : 0;
}

SyllableVerdicts::SyllableVerdicts(const char* typed) {
  // typed_ is zero-filled, and at most IME_SYLLABLE_BYTES bytes are copied into it, so the assert
  // guarantees at least one terminating zero remains.
  static_assert(sizeof typed_ > IME_SYLLABLE_BYTES, "room for the bounded syllable and its NUL");
  std::memcpy(typed_, typed, strnlen(typed, IME_SYLLABLE_BYTES));
}

bool SyllableVerdicts::accepts(char initial, char final_code) {
  // Packs the initial into the high byte and the final code into the low byte, so each stored
  // syllable is one 16-bit key.
  const auto stored = static_cast<unsigned short>(static_cast<unsigned char>(initial) << 8 |
                                                  static_cast<unsigned char>(final_code));
  // Folds the high bits down and masks to kSlots, which must be a power of two. For example, 'z'
  // (0x7A) with code 0x05 gives key 0x7A05; 0x7A05 ^ 0xF4 = 0x7AF1, and & 63 gives slot 49.
  const int slot = (stored ^ (stored >> 7)) & (kSlots - 1);
  // A slot holding another key is overwritten. Two keys that share a slot then recompute in turn,
  // but each verdict stays correct.
  if (verdict_[slot] == kUnknown || stored_[slot] != stored) {
    stored_[slot] = stored;
    verdict_[slot] = ime_syllable_accepts(typed_, initial, final_code) ? kAccepted : kRejected;
  }
  return verdict_[slot] == kAccepted;
}
