// The engine's state shared by the query modules, in three structs by owner: the settings the
// configuration reload fills, the state of the conversation being matched that the matchers
// write per key, and whether the engine is started. One engine thread per process reads and
// writes them; each is one instance with a fixed address, so a read costs what a plain global's
// does on the key path.
#pragma once

#include "record/conversation.h"

inline constexpr int IME_SCHEME_FULL_PINYIN = 0;
inline constexpr int IME_SCHEME_DOUBLE_PINYIN = 1;
inline constexpr int IME_SCHEME_CODE_TABLE = 2;

// The fuzzy pairs (settings fuzzy_k2g ... fuzzy_uan2uang): 1 where the two spellings count as
// one.
struct ime_fuzzy_pairs_t {
  int k2g = 0;
  int f2h = 0;
  int l2n = 0;
  int l2r = 0;
  int z2zh = 0;
  int c2ch = 0;
  int s2sh = 0;
  int an2ang = 0;
  int en2eng = 0;
  int in2ing = 0;
  int ian2iang = 0;
  int uan2uang = 0;
};

// Engine settings. The configuration reload (ime_config_reload) sets them from the user's
// settings; every start of the engine begins from these defaults, so that queries made before
// the first reload behave as configured out of the box.
struct ime_settings_t {
  // Extended dictionary search and ordering (ExpendedSearch).
  int fill_count = 1;
  // Fuzzy pinyin (EnableFuzzyPinyin); the pairs count only while it is on, and the reload
  // leaves them as they were while it is off.
  int fuzzy_mode = 0;
  ime_fuzzy_pairs_t fuzzy;
  // Single-character queries also take records of class 0 (rare characters).
  int query_all = 1;
  // Candidates on a page (CandidateNumber, held to 1..9).
  int page_size = 6;
  // One of the IME_SCHEME_* above; -1 asks the next reload for a fresh choice.
  int mode = IME_SCHEME_FULL_PINYIN;
  // The candidate window's colours as six hex digits, or empty.
  char candidate_fcolor[7] = "";
  char candidate_bcolor[7] = "";
};

// The state of the conversation being matched, written by the matchers and queries of each key
// and by the host when it activates an input context.
struct ime_match_t {
  // Code-table scheme: 0 while the code table answers the keys, 1 once they fell back to pinyin
  // (the pinyin paths then treat the scheme as pinyin).
  int plug_mode = 0;
  // Bit 0: a phrase query found words covering the whole span asked for (read by the matchers).
  int am_flag = 0;
  // Syllables left after the chosen segments, minus one (pynum - pyoff of the conversation).
  int current_pynum = 0;
  // The conversation of the active input context; NULL when none is active.
  ime_conversation_t* current_convs = nullptr;
  // The suggested-split mode of the splitter, cleared at start.
  int suggestted_mode = 0;
};

// Whether the engine is started; set by its start-up (ime_init or the host's) and cleared by
// its exit.
struct ime_system_t {
  // 1 once start-up has begun (until exit): there is something for the exit to release.
  int inited = 0;
  // 1 once the tables are loaded; gates the features that need them.
  int valid = 0;
};

extern ime_settings_t ime_settings;
extern ime_match_t ime_match;
extern ime_system_t ime_system;
