/*
 * Reads phrases, with their frequencies and syllables, from a SQLite pinyin database opened
 * read-only, into DatabasePhrase records. load_pinyin_database reads the tables py_phrase_1 to
 * py_phrase_15 one after another through read_table, which keeps only rows at or above a minimum
 * frequency. Each row's syllables are stored as pairs of initial and final ids, which
 * database_syllable turns into spelled, normalized syllables. A missing table is skipped, but
 * finding no phrases at all counts as failure.
 */
#include "tools/datasources/readers/pinyin_database.h"

#include <array>
#include <string_view>

#include "platform/sqlite_handle.h"
#include "tools/datasources/readers/toned_pinyin.h"

namespace datasources {

namespace {

// Initial ids 0-23 ("" is the zero initial), then final ids 24-56.
constexpr std::array<std::string_view, 24> kInitials = {
    "", "b", "c", "ch", "d", "f", "g", "h", "j", "k", "l", "m",
    "n", "p", "q", "r", "s", "sh", "t", "w", "x", "y", "z", "zh"};
// Final ids follow the 24 initial ids, so final id 24 is "a" and 56 is "v".
constexpr int kFirstFinalId = 24;
constexpr std::array<std::string_view, 33> kFinals = {
    "a",  "ai",  "an",   "ang",  "ao", "e",  "ei",  "en", "eng", "er",  "i",
    "ia", "ian", "iang", "iao",  "ie", "in", "ing", "iong", "iu", "o",  "ong",
    "ou", "u",   "ua",   "uai",  "uan", "uang", "ue", "ui", "un",  "uo", "v"};
// Longer phrases than the database holds are not looked for.
constexpr int kLongestTable = 15;

// Table index holds index+1 syllable column pairs s0,y0 … sN,yN; for index 1 the query is "SELECT
// phrase, freq, s0, y0, s1, y1 FROM py_phrase_1 WHERE freq >= ?".
void read_table(sqlite3* db, int index, std::uint32_t min_frequency, std::vector<DatabasePhrase>* phrases) {
  std::string columns;
  for (int i = 0; i <= index; ++i) columns += ", s" + std::to_string(i) + ", y" + std::to_string(i);
  const std::string sql = "SELECT phrase, freq" + columns + " FROM py_phrase_" + std::to_string(index) +
                          " WHERE freq >= ?";
  const platform::sqlite::Statement query = platform::sqlite::prepare(db, sql.c_str());
  // A table the database does not have holds no phrases of that length.
  if (query == nullptr) return;
  // Binding as int64 keeps the whole uint32 range of min_frequency.
  sqlite3_bind_int64(query.get(), 1, min_frequency);
  while (sqlite3_step(query.get()) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(query.get(), 0);
    // Rows with a NULL phrase are skipped.
    if (text == nullptr) continue;
    DatabasePhrase phrase;
    phrase.text = reinterpret_cast<const char*>(text);
    phrase.frequency = static_cast<std::uint32_t>(sqlite3_column_int64(query.get(), 1));
    for (int i = 0; i <= index; ++i) {
      phrase.syllables.push_back(database_syllable(sqlite3_column_int(query.get(), 2 + 2 * i),
                                                   sqlite3_column_int(query.get(), 3 + 2 * i)));
    }
    phrases->push_back(std::move(phrase));
  }
}

}  // namespace

// An out-of-range id gives "", and that empty syllable keeps its place in the phrase; initial 3
// with final 45 gives "ch"+"ong" = "chong", and initial 10 with final 52 gives "lue", which is
// normalized to "lve".
std::string database_syllable(int initial_id, int final_id) {
  const int final_index = final_id - kFirstFinalId;
  if (initial_id < 0 || initial_id >= static_cast<int>(kInitials.size()) || final_index < 0 ||
      final_index >= static_cast<int>(kFinals.size())) {
    return "";
  }
  return normalize_syllable(std::string(kInitials[initial_id]) + std::string(kFinals[final_index]));
}

bool load_pinyin_database(const std::filesystem::path& path, std::uint32_t min_frequency,
                          std::vector<DatabasePhrase>* phrases, std::string* error) {
  std::string reason;
  const platform::sqlite::Database db = platform::sqlite::open(path, SQLITE_OPEN_READONLY, &reason);
  if (db == nullptr) {
    *error = "cannot open " + path.string() + ": " + reason;
    return false;
  }
  // phrases is cleared only after the open succeeds, so a failed open leaves it untouched.
  phrases->clear();
  for (int index = 1; index <= kLongestTable; ++index) {
    read_table(db.get(), index, min_frequency, phrases);
  }
  if (phrases->empty()) {
    *error = path.string() + " holds no phrases";
    return false;
  }
  return true;
}

}  // namespace datasources
