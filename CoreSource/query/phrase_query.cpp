/*
 * Runs phrase lookups over a span of typed syllables. For one dictionary, ime_query_phrase asks
 * for the whole span and then for each shorter span that still starts at first. The list query
 * puts the user database ahead of every dictionary in the pool.
 */
#include "query/phrase_query.h"

#include "base/imelog.h"
#include "dict/dictpool.h"
#include "dict/qdict.h"
#include "query/pyquery.h"
#include "record/engine_globals.h"
#include "user/imeuser2.h"

namespace {

// A span can be asked for only inside the syllables the conversation holds.
bool span_usable(const ime_conversation_t* conversation, int first, int last) {
  return conversation != nullptr && first >= 0 && last >= first &&
         last < ime_convs_syllable_count(conversation);
}

}  // namespace

int ime_query_phrase(ime_conversation_t* conversation, int dictionary, int first, int last,
                     int list_code) {
  if (!span_usable(conversation, first, last) || dictionary < 0 || dictionary >= ime_dict_count ||
      ime_dict_pool[dictionary] == nullptr) {
    return 0;
  }
  ImeDict* dict = ime_dict_pool[dictionary];
  int tones[IME_MAX_SYLLABLES];
  for (int i = 0; i < IME_MAX_SYLLABLES; ++i) {
    // Each syllable's tone becomes a mask, so a syllable typed without a tone matches every tone.
    tones[i] = _ime_tone_val(conversation->tones[i]);  // no tone given: any
  }
  IME_DEBUG("Query dict, total %d pynum, start=%d", last, first);
  IME_DEBUG("Dict->[%s] wc=%u", dict->path, dict->word_count);
  const int whole = ime_dict_query(dict, dictionary, conversation, tones, first, last, list_code);
  if (whole > 0) {
    // This function only ever sets bit 0 and never clears it, so the bit stays set after any
    // earlier query that covered its span.
    ime_match.am_flag |= 1;
    IME_DEBUG("Set am flag:[%d,%d]", first, last);
  }
  int total = whole;
  // The spans shrink by one syllable at a time and stop before first..first. Example: first=0,
  // last=3 asks for 0..2 and 0..1. Their counts go only to the log; the return value is the whole
  // span's count.
  for (int end = last - 1; end > first; --end) {
    total += ime_dict_query(dict, dictionary, conversation, tones, first, end, list_code);
  }
  IME_DEBUG("Total %d words.(dbid=%d) am_flag=%d", total, dictionary, ime_match.am_flag);
  return whole;
}

int ime_query_phrase_list(ime_conversation_t* conversation, int first, int last, int list_code) {
  if (!span_usable(conversation, first, last)) return 0;
  ime_udb_query(conversation, first, last, list_code);
  for (int d = 0; d < ime_dict_count; ++d) {
    ime_query_phrase(conversation, d, first, last, list_code);
  }
  return 0;
}
