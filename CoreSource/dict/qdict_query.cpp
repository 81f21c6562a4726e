// Finding a dictionary's words for typed syllables, and loading a found word into a candidate.
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/imelog.h"
#include "dict/dictfmt.h"
#include "dict/qdict.h"
#include "record/engine_globals.h"
#include "services/ccclient.h"
#include "tables/acc_filter.h"
#include "tables/accode.h"
#include "tables/syllable_match.h"

namespace {

// What one scan compares and where its entries go.
struct Scan {
  // The dictionary whose dict.db the index entries point into, and the entries' source.
  ImeDict* dict;
  int dbid;
  ime_conversation_t* conversation;
  const int* tones;
  int first;        // first typed syllable of the span
  // Starts as the span length; in the extended search it grows to the typed syllables left, and
  // the tone and syllable tests then run over that many.
  int compared;     // typed syllables each word is compared on
  int list_code;
  // Only selects a debug line in syllables_fit; the scan works the same either way.
  bool extension;   // the words are longer than the typed input
};

// A second form made only of '*' marks one not yet computed; an empty text does not count as one.
bool all_stars(const char* text, std::size_t length) {
  return length > 0 && std::all_of(text, text + length, [](char c) { return c == '*'; });
}

std::int32_t clamp_to_int(std::uint64_t value) {
  // A 64-bit sum above INT32_MAX is held at INT32_MAX: 3000000000 becomes 2147483647.
  return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

// The counting half of a counter, as the frequency mode ranks it.
std::uint32_t counted_part(std::uint32_t counter) {
  // In mode 0 the class bits 24 to 30 are kept in place, so class 1 alone weighs 16777216 against
  // the base frequency; other modes add the count bits.
  return ime_freq_mode != 0 ? (counter & QAFREQ_COUNT_MAX) : (counter & 0x7F000000u);
}

bool tones_fit(const Scan& scan, const dictfmt::StoredRecord& record) {
  for (int k = 0; k < scan.compared; ++k) {
    int wanted = scan.tones[scan.first + k];
    // 15 accepts any tone; otherwise the typed mask and the word's mask must share a bit, as 4
    // with 6 does and 4 with 3 does not.
    if (wanted != 15 && (record.tone_mask(k) & wanted) == 0) return false;
  }
  return true;
}

// One verdict memory for each compared syllable of a scan.
std::vector<SyllableVerdicts> typed_syllables(const Scan& scan) {
  // Built once per run and reused for every record, so each typed syllable keeps its verdicts
  // across all the records scanned.
  std::vector<SyllableVerdicts> typed;
  typed.reserve(static_cast<std::size_t>(scan.compared));
  for (int k = 0; k < scan.compared; ++k) typed.emplace_back(scan.conversation->py[scan.first + k]);
  return typed;
}

bool syllables_fit(const Scan& scan, std::vector<SyllableVerdicts>& typed,
                   const dictfmt::StoredRecord& record) {
  for (int k = 0; k < scan.compared; ++k) {
    if (!typed[static_cast<std::size_t>(k)].accepts(record.initial(k), record.final_code(k))) {
      if (scan.extension) IME_DEBUG("Extern query: j<lwc");
      return false;
    }
  }
  return true;
}

bool accessory_tested(const ime_conversation_t* conversation) {
  // Applies only while the accessory keys reach past pyoff and the accessory code table is loaded.
  return conversation->pyoff < conversation->acclen && kAccCodeDict != nullptr;
}

bool accessory_fits(const Scan& scan, const dictfmt::Record& record) {
  const ime_conversation_t* conversation = scan.conversation;
  int letters = std::min<int>(conversation->acclen, IME_MAX_ACCESSORY_KEYS);
  // A word shorter than the accessory keys typed cannot match all of them.
  if (record.syllables < letters) return false;
  const std::size_t bytes = 2 * static_cast<std::size_t>(record.syllables);
  // A second form still to be computed has no characters to test; the word itself stands in.
  bool traditional = (conversation->mode & IME_MODE_TRADITIONAL) != 0 &&
                     !all_stars(record.second, bytes);
  // Room for 2 bytes per syllable, each converted to at most 4 UTF-8 bytes, plus a terminator.
  char utf8[4 * 2 * dictfmt::kMaxSyllables + 1];
  std::uint32_t size = sizeof utf8;
  if (ime_convert_to_utf8_3(traditional ? record.second : record.text, static_cast<int>(bytes),
                            utf8, &size) == nullptr) {
    return false;
  }
  return ime_acc_word_passes(std::string_view(utf8, size), conversation->accbuf, letters);
}

// Scans the `count` records of `syllables` syllables from `offset`, adding those that pass.
int scan_run(const Scan& scan, std::uint32_t offset, std::uint32_t count, int syllables) {
  ImeDict* dict = scan.dict;
  const std::uint64_t size = dictfmt::record_size(syllables);
  // Returns before the bounds test, so an entry with no records is never reported as pointing
  // outside dict.db.
  if (count == 0) return 0;
  if (dict->db == nullptr || offset > dict->db_length ||
      static_cast<std::uint64_t>(count) * size > dict->db_length - offset) {
    IME_ERROR("Dictionary \"%s\": an index entry points outside dict.db (offset %u, %u records "
              "of %d syllables, %zu bytes).", dict->path, offset, count, syllables, dict->db_length);
    return 0;
  }
  int added = 0;
  std::vector<SyllableVerdicts> typed = typed_syllables(scan);
  dictfmt::StoredRecord stored;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at = offset + i * size;
    if (!stored.locate(dict->db, dict->db_length, at, syllables)) break;
    // The tone and syllable tests run on the stored record before the word-number check and the
    // full decode that the accessory test needs.
    if (!tones_fit(scan, stored) || !syllables_fit(scan, typed, stored)) continue;
    const std::uint32_t word_number = stored.word_number();
    const std::uint32_t base_frequency = stored.base_frequency();
    if (word_number >= dict->word_count) {
      IME_DEBUG("Dictionary \"%s\": word number %u is not below %u; skipped.", dict->path,
                word_number, dict->word_count);
      continue;
    }
    if (accessory_tested(scan.conversation)) {
      dictfmt::Record record;
      if (!dictfmt::decode_record(dict->db, dict->db_length, at, syllables, &record) ||
          !accessory_fits(scan, record)) {
        continue;
      }
    }

    ime_qrdb_entry_t entry{};
    entry.type = IME_RESULT_DICT_WORD;
    entry.plen = static_cast<std::uint8_t>(syllables);
    entry.rplen = static_cast<std::uint8_t>(scan.compared);
    entry.dbid = scan.dbid;
    entry.source = dict;
    entry.freq = clamp_to_int(base_frequency);
    entry.index = static_cast<std::int32_t>(word_number);
    entry.offset = static_cast<std::uint32_t>(at);
    entry.size = static_cast<std::uint32_t>(size);
    // The entry gets its index and source first because ime_get_item_freq finds the counter
    // through them.
    std::uint64_t counter = counted_part(ime_get_item_freq(&entry));
    entry.matval = clamp_to_int(counter + base_frequency);
    // A negative list code only counts the matches.
    if (scan.list_code >= 0 && ime_qrdb_add(scan.conversation, scan.list_code, &entry) < 0) break;
    ++added;
  }
  IME_DEBUG("Total %d cz...", added);
  return added;
}

std::optional<dictfmt::IndexValue> read_key(ImeDict* dict, const std::string& key) {
  // Counts only lookups that reach the index file; fetch_key answers repeated keys without calling
  // here.
  ++dict->index_reads;
  std::optional<std::string> value = dictindex::fetch(dict->index, key);
  if (!value) return std::nullopt;
  auto parsed = dictfmt::parse_index_value(value->data(), value->size());
  if (!parsed) {
    IME_ERROR("Dictionary \"%s\": the index entry of '%s' is too short; skipped.", dict->path,
              key.c_str());
    return std::nullopt;
  }
  // A damaged list of longer keys is only logged; the entry keeps the offset and count and
  // whatever longer keys were read intact.
  if (!parsed->list_intact) {
    IME_ERROR("Dictionary \"%s\": the list of longer keys of '%s' is damaged; its rest is "
              "ignored.", dict->path, key.c_str());
  }
  return parsed;
}

// Enough for every key of many compositions; the memory starts again when it is full.
constexpr std::size_t kIndexEntriesKept = 4096;

std::optional<dictfmt::IndexValue> fetch_key(ImeDict* dict, const std::string& key) {
  auto found = dict->index_entries.find(key);
  if (found != dict->index_entries.end()) return found->second;
  // Once 4096 keys are held the whole map is dropped, not single entries; keys with no usable
  // entry are kept as nullopt as well.
  if (dict->index_entries.size() >= kIndexEntriesKept) dict->index_entries.clear();
  return dict->index_entries.emplace(key, read_key(dict, key)).first->second;
}

// Typed syllables from `first` to the end of the input, as far as the conversation holds them.
int syllables_from(const ime_conversation_t* conversation, int first) {
  // pynum is the index of the last typed syllable, so pynum 9 and first 2 give 8 syllables.
  if (conversation->pynum >= IME_MAX_SYLLABLES) return 0;  // not split (0xFFFF) or damaged
  return conversation->pynum - first + 1;
}

}  // namespace

int ime_dict_query(ImeDict* dict, int dbid, ime_conversation_t* conversation, const int* tones,
                   int first, int last, int list_code) {
  if (dict == nullptr || dict->index == nullptr || conversation == nullptr || tones == nullptr) {
    return 0;
  }
  if (first < 0 || last < first || last >= IME_MAX_SYLLABLES) return 0;
  const int span = last - first + 1;
  // Spans longer than the longest key the index holds are not looked up and add nothing.
  if (span > dictfmt::kMaxQueryKey) return 0;

  char key[IME_MAX_SYLLABLES + 1];
  ime_get_py_key(conversation->py, first, last, key);
  // The key is the folded initials of the span, so every word filed under it is then tested on
  // tones and syllables.
  std::optional<dictfmt::IndexValue> value = fetch_key(dict, key);
  if (!value) return 0;

  Scan scan{dict, dbid, conversation, tones, first, span, list_code, false};
  // Only these entries are counted in the return value; words found by the extended search are
  // added but not counted.
  const int added = scan_run(scan, value->offset, value->count, span);

  if (span > 4 && ime_settings.fill_count != 0) {
    // Compare every typed syllable left, so that only words covering the whole input come in.
    int typed = std::min(ime_match.current_pynum + 1, syllables_from(conversation, first));
    scan.compared = std::max(span, std::min(typed, IME_MAX_SYLLABLES));
    scan.extension = true;
    for (const std::string& longer : value->longer_keys) {
      const int syllables = static_cast<int>(longer.size());
      // A longer key of at most compared syllables could not cover the whole input; one above
      // kMaxSyllables would not fit the record layout.
      if (syllables <= scan.compared || syllables > dictfmt::kMaxSyllables) continue;
      // Keeps only longer keys that begin with the span's own initials.
      if (longer.compare(0, static_cast<std::size_t>(span), key) != 0) continue;
      if (std::optional<dictfmt::IndexValue> run = fetch_key(dict, longer)) {
        scan_run(scan, run->offset, run->count, syllables);
      }
    }
  }
  return added;
}

int ime_load_cz_lazy(const ime_qrdb_entry_t* entry, ime_query_result_t* record) {
  // Returns -1 when the entry is not a dictionary word, since only then is source an ImeDict.
  if (entry == nullptr || record == nullptr || entry->type != IME_RESULT_DICT_WORD) return -1;
  const auto* dict = static_cast<const ImeDict*>(entry->source);
  dictfmt::Record fields;
  if (dict == nullptr ||
      !dictfmt::decode_record(dict->db, dict->db_length, entry->offset, entry->plen, &fields)) {
    IME_ERROR("Load a dictionary word failed: its record is not inside dict.db.");
    return -1;
  }
  const int n = fields.syllables;
  record->type = IME_RESULT_DICT_WORD;
  record->dbid = entry->dbid;
  record->plen = static_cast<std::uint8_t>(n);
  record->jp = 0;
  record->rplen = entry->rplen;
  // The candidate keeps a pointer back to the entry it was loaded from.
  record->lazy = const_cast<ime_qrdb_entry_t*>(entry);
  std::memcpy(record->sm, fields.initials, static_cast<std::size_t>(n));
  std::memcpy(record->ym, fields.finals, static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) record->tone[k] = static_cast<std::uint8_t>(dictfmt::tone_mask(fields.tones[k]));
  // Terminates the three syllable arrays only when a syllable slot is left after the word.
  if (n < IME_MAX_SYLLABLES) {
    record->sm[n] = '\0';
    record->ym[n] = '\0';
    record->tone[n] = 0;
  }

  const int bytes = 2 * n;
  std::uint32_t size = IME_TEXT_BYTES;
  if (ime_convert_to_utf8_3(fields.text, bytes, reinterpret_cast<char*>(record->hz), &size) == nullptr) {
    return -1;
  }
  record->hlen = static_cast<std::uint8_t>(size);

  // An uncomputed second form is converted from the simplified text only when the current
  // conversation is in traditional mode.
  if (all_stars(fields.second, static_cast<std::size_t>(bytes))) {
    std::string traditional;
    const bool wanted = ime_match.current_convs != nullptr &&
                        (ime_match.current_convs->mode & IME_MODE_TRADITIONAL) != 0;
    if (!wanted || QAConvertChinese(reinterpret_cast<const char*>(record->hz), record->hlen,
                                    &traditional) < 0 ||
        traditional.size() >= IME_TEXT_BYTES) {
      traditional.assign(reinterpret_cast<const char*>(record->hz), record->hlen);
    }
    std::memcpy(record->thz, traditional.data(), traditional.size());
    record->thz[traditional.size()] = '\0';
    record->thlen = static_cast<std::uint8_t>(traditional.size());
  } else {
    size = IME_TEXT_BYTES;
    if (ime_convert_to_utf8_3(fields.second, bytes, reinterpret_cast<char*>(record->thz), &size) ==
        nullptr) {
      return -1;
    }
    record->thlen = static_cast<std::uint8_t>(size);
  }
  record->index = fields.word_number;
  // freq and matval come from the entry as computed at query time, not from the counter now.
  record->freq = static_cast<std::uint32_t>(entry->freq);
  record->matval = static_cast<std::uint32_t>(entry->matval);
  return 0;
}
