/*
 * Checks parsed code pairs and lays them out as the bytes of a ".qdb" image, along with the
 * key-to-offset list that becomes its index. DropOverlongTexts renumbers the ordinals that
 * weight_of turns into record weights, so it must run before either builder. CheckPairs collects
 * one refusal per source line. BuildSqlData writes records in source order; BuildCmphData expects
 * SortPairsForCmph's order and also adds one entry per first byte. Both builders stop with
 * kStoppedText when the progress callback returns false, and both refuse an image beyond 32-bit
 * offsets.
 */
#include "table_data.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

#include "CoreSource/dict/plugfmt.h"

namespace codetable {

namespace {

std::string at_line(const CodePair& pair) { return " (line " + std::to_string(pair.line) + ")"; }

bool fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// Offsets are 32-bit: the file must stay addressable by them.
bool fits_offsets(const std::string& bytes, std::string* error) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    return fail(error, "The code table is too large for its 32-bit offsets.");
  }
  return true;
}

// Byte order, as unsigned bytes whatever the signedness of char.
int compare_bytes(const std::string& a, const std::string& b) {
  // memcmp compares as unsigned bytes. When one string is a prefix of the other, the shorter sorts
  // first.
  if (int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()))) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Tells `progress` every kProgressStep records; false (with kStoppedText) when it says stop.
bool step_taken(const StepProgress& progress, std::size_t done, std::string* error) {
  // Called with the index before each record, so index 0 never asks and every kProgressStep-th
  // record does.
  if (!progress || done == 0 || done % kProgressStep != 0 || progress(done)) return true;
  return fail(error, kStoppedText);
}

std::uint32_t weight_of(const CodePair& pair, std::size_t count) {
  // The earliest pair gets the highest weight: with 5 pairs, ordinal 0 weighs 5 and ordinal 4
  // weighs 1.
  return static_cast<std::uint32_t>(count - pair.ordinal);
}

}  // namespace

namespace {

// Why `pair` cannot be built, naming its line; empty when it can.
std::string refusal(const CodePair& pair, int version, const std::set<unsigned char>& first_bytes) {
  // Checks run in this order, and only the first failing reason is returned.
  if (pair.key.empty() || pair.key.size() > IME_PLUG_MAX_CODE_BYTES) {
    return "Code '" + pair.key + "' is longer than " + std::to_string(IME_PLUG_MAX_CODE_BYTES) + " bytes" +
           at_line(pair) + ".";
  }
  if (pair.value.size() > IME_PLUG_MAX_TEXT_BYTES) {
    return "A text of code '" + pair.key + "' is longer than " + std::to_string(IME_PLUG_MAX_TEXT_BYTES) +
           " bytes" + at_line(pair) + ".";
  }
  if (pair.key.find('\0') != std::string::npos || pair.value.find('\0') != std::string::npos) {
    return "The source holds a NUL byte" + at_line(pair) + ".";
  }
  // The index has always refused such codes, with this text.
  if (version == 20 && pair.key.find('\'') != std::string::npos) {
    return "Insert '" + pair.key + "' to plug index failed![a code cannot hold a single quote" + at_line(pair) + "]";
  }
  const auto prefix = IME_PLUG_LETTER_PREFIX;
  // In version 10, the prefix followed by one byte that begins some code is the entry
  // BuildCmphData adds for that letter, so a source code of that form would clash with it.
  if (version == 10 && pair.key.size() == prefix.size() + 1 && pair.key.starts_with(prefix) &&
      first_bytes.count(static_cast<unsigned char>(pair.key.back())) != 0) {
    return "Code '" + pair.key + "' is reserved by the index" + at_line(pair) + ".";
  }
  return {};
}

}  // namespace

bool CheckPairs(const std::vector<CodePair>& pairs, int version, std::string* error) {
  if (pairs.size() > kMaxPairs) return fail(error, "The source holds too many codes.");
  std::set<unsigned char> first_bytes;
  for (const CodePair& pair : pairs) {
    if (!pair.key.empty()) first_bytes.insert(static_cast<unsigned char>(pair.key[0]));
  }
  // One reason per refused line: the first of its pairs that fails.
  std::vector<std::string> reasons;
  std::size_t refused_lines = 0;
  std::size_t last_line = 0;
  for (const CodePair& pair : pairs) {
    if (refused_lines > 0 && pair.line == last_line) continue;
    std::string why = refusal(pair, version, first_bytes);
    if (why.empty()) continue;
    ++refused_lines;
    last_line = pair.line;
    if (reasons.size() < kRefusalsNamed) reasons.push_back(std::move(why));
  }
  if (refused_lines == 0) return true;
  // A single refused line gives its reason alone. Several give a count, the first kRefusalsNamed
  // reasons, and "... and N more." for the rest.
  if (refused_lines == 1) return fail(error, reasons.front());
  std::string text = std::to_string(refused_lines) + " lines of the source cannot be built:";
  for (const std::string& reason : reasons) text += "\n" + reason;
  if (refused_lines > reasons.size()) {
    text += "\n... and " + std::to_string(refused_lines - reasons.size()) + " more.";
  }
  return fail(error, std::move(text));
}

std::vector<std::size_t> DropOverlongTexts(std::vector<CodePair>* pairs) {
  std::vector<std::size_t> lines;
  std::vector<CodePair> kept;
  kept.reserve(pairs->size());
  for (CodePair& pair : *pairs) {
    if (pair.value.size() > IME_PLUG_MAX_TEXT_BYTES) {
      lines.push_back(pair.line);
      continue;
    }
    // Ordinals are renumbered over the kept pairs only, so the weights have no gaps.
    pair.ordinal = static_cast<std::uint32_t>(kept.size());
    kept.push_back(std::move(pair));
  }
  *pairs = std::move(kept);
  return lines;
}

bool BuildSqlData(const std::vector<CodePair>& pairs, DataImage* image, std::string* error,
                  const StepProgress& progress) {
  image->bytes.clear();
  image->keys.clear();
  ime_plug_append_header(&image->bytes, IME_PLUG_VERSION_SQL);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (!step_taken(progress, i, error)) return false;
    const CodePair& pair = pairs[i];
    // An index entry is added only when the key differs from the previous record's key, pointing
    // at that run's first record. A key that reappears later gets a second entry.
    if (image->keys.empty() || image->keys.back().key != pair.key) {
      if (!fits_offsets(image->bytes, error)) return false;
      image->keys.push_back({pair.key, static_cast<std::uint32_t>(image->bytes.size())});
    }
    ime_plug_append_record(&image->bytes, pair.key, pair.value, weight_of(pair, pairs.size()));
  }
  // After the records come the end mark and the big-endian record count.
  image->bytes.push_back(static_cast<char>(IME_PLUG_SQL_END_MARK));
  ime_plug_append_be32(&image->bytes, static_cast<std::uint32_t>(pairs.size()));
  return fits_offsets(image->bytes, error);
}

void SortPairsForCmph(std::vector<CodePair>* pairs) {
  auto order = [](const CodePair& a, const CodePair& b) {
    if (int c = compare_bytes(a.key, b.key)) return c < 0;
    if (int c = compare_bytes(a.value, b.value)) return c < 0;
    // Ordinals are compared as decimal text, so 10 orders before 2.
    return compare_bytes(std::to_string(a.ordinal), std::to_string(b.ordinal)) < 0;
  };
  std::sort(pairs->begin(), pairs->end(), order);
}

bool BuildCmphData(const std::vector<CodePair>& sorted, DataImage* image, std::string* error,
                   const StepProgress& progress) {
  image->bytes.clear();
  image->keys.clear();
  ime_plug_append_header(&image->bytes, IME_PLUG_VERSION_CMPH);
  std::uint32_t letter_start = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!step_taken(progress, i, error)) return false;
    const CodePair& pair = sorted[i];
    if (!fits_offsets(image->bytes, error)) return false;
    const auto offset = static_cast<std::uint32_t>(image->bytes.size());
    // key[0] is read on every pair; CheckPairs refuses empty keys.
    const bool new_letter = i == 0 || sorted[i - 1].key[0] != pair.key[0];
    if (new_letter) letter_start = offset;
    if (i == 0 || sorted[i - 1].key != pair.key) image->keys.push_back({pair.key, offset});
    ime_plug_append_record(&image->bytes, pair.key, pair.value, weight_of(pair, sorted.size()));
    const bool letter_ends = i + 1 == sorted.size() || sorted[i + 1].key[0] != pair.key[0];
    if (letter_ends) {
      // Once a first byte's last record is written, its letter key is added pointing at that
      // byte's first record. Keys "a", "a", "ab", "b" give "a"@r0, "ab"@r2, letter a@r0, "b"@r3,
      // letter b@r3.
      image->keys.push_back({ime_plug_letter_key(static_cast<unsigned char>(pair.key[0])), letter_start});
    }
  }
  image->bytes.push_back(static_cast<char>(IME_PLUG_CMPH_END_MARK));
  if (!fits_offsets(image->bytes, error)) return false;
  // The end mark is followed by one big-endian offset per key in list order, then the position
  // where that table starts.
  const auto table_position = static_cast<std::uint32_t>(image->bytes.size());
  for (const KeyOffset& key : image->keys) ime_plug_append_be32(&image->bytes, key.offset);
  ime_plug_append_be32(&image->bytes, table_position);
  return fits_offsets(image->bytes, error);
}

}  // namespace codetable
