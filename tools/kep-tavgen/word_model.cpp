/*
 * Decodes the lexicon and bigram model files into a WordModel: UTF-8 texts by word id, each word's
 * own probability, and the probability of each second word after a first. All fields are
 * little-endian 32-bit words read through word_at, and node_at unpacks the packed node fields.
 * load_word_model parses the lexicon first, because its word count bounds every id the model may
 * name. Only levels 1 and 2 are decoded. The back-off table and the higher levels count only
 * toward the exact length check.
 */
#include "word_model.h"

#include <cmath>
#include <cstring>

#include "source_text.h"
#include "tools/datasources/readers/utf8.h"

namespace tavgen {

namespace {

// Both tables have a fixed size, and their 4-byte floats always sit between the level sizes and
// the first level.
constexpr std::size_t kProbabilityTableSize = 1u << 16;
constexpr std::size_t kBackOffTableSize = 1u << 14;
constexpr std::size_t kNodeBytes = 12;
constexpr std::size_t kLeafBytes = 8;
// Keeps the low 18 bits that hold a node's word id.
constexpr std::uint32_t kWordIdMask = (1u << 18) - 1;

// Builds the value from bytes in little-endian order whatever the host's order is. It does no
// bounds check, so callers must know that four bytes exist at offset.
std::uint32_t word_at(std::string_view bytes, std::size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// memcpy reinterprets the bits as an IEEE float without breaking aliasing rules.
float float_at(std::string_view bytes, std::size_t offset) {
  const std::uint32_t word = word_at(bytes, offset);
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

struct Node {
  std::uint32_t word = 0;
  std::uint32_t probability_index = 0;
  std::uint32_t first_child = 0;
};

Node node_at(std::string_view bytes, std::size_t offset) {
  const std::uint32_t w0 = word_at(bytes, offset);
  const std::uint32_t w1 = word_at(bytes, offset + 4);
  const std::uint32_t w2 = word_at(bytes, offset + 8);
  // first_child takes 16 bits from the top of the second word and 7 more from the top of the
  // third: w1 = 0x00030000 and w2 = 0x02000000 give 3 | 1 << 16 = 65539.
  return {w0 & kWordIdMask, w1 & 0xFFFF, (w1 >> 16) | (w2 >> 25) << 16};
}

}  // namespace

bool parse_word_model_lexicon(std::string_view bytes, std::vector<std::string>* texts, std::string* error) {
  // The header holds the word count, one more word and the text offset, 12 bytes in all.
  if (bytes.size() < 12) {
    *error = "the word model's lexicon is too short";
    return false;
  }
  const std::uint32_t count = word_at(bytes, 0);
  const std::uint32_t offset = word_at(bytes, 8);
  // Dividing avoids overflow while checking that there is room for at least one 4-byte code per
  // word, the terminator. The loop below still checks each code.
  if (offset % 4 != 0 || offset > bytes.size() || (bytes.size() - offset) / 4 < count) {
    *error = "the word model's lexicon has no room for its " + std::to_string(count) + " word texts";
    return false;
  }
  texts->clear();
  texts->reserve(count);
  std::string text;
  // The loop stops once count strings are collected, so bytes after the last terminator are
  // ignored.
  for (std::size_t at = offset; texts->size() < count; at += 4) {
    if (at + 4 > bytes.size()) {
      *error = "the word model's lexicon ends after " + std::to_string(texts->size()) + " of its " +
               std::to_string(count) + " word texts";
      return false;
    }
    const std::uint32_t code = word_at(bytes, at);
    // A NUL ends the current word, and a NUL right after another one gives an id with empty text.
    if (code == 0) {
      texts->push_back(std::move(text));
      text.clear();
    } else if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      *error = "the word model's lexicon holds a character that is none (word " + std::to_string(texts->size()) + ")";
      return false;
    } else {
      text += datasources::utf8_of(static_cast<char32_t>(code));
    }
  }
  return true;
}

bool parse_word_model(std::string_view bytes, std::size_t word_count, WordModel* model, std::string* error) {
  const auto refuse = [&](const std::string& why) {
    *error = "the word model is not usable: " + why;
    return false;
  };
  if (bytes.size() < 8) return refuse("too short");
  const std::uint32_t levels = word_at(bytes, 0);
  const bool log_values = word_at(bytes, 4) != 0;
  if (levels < 3 || levels > 8) return refuse(std::to_string(levels) + " levels (3 to 8 are read)");
  // Eight header bytes, then one size for each of the levels 0..N.
  std::size_t offset = 8 + 4 * (levels + 1);
  if (bytes.size() < offset) return refuse("too short for its level sizes");
  std::vector<std::uint32_t> sizes;
  for (std::uint32_t level = 0; level <= levels; ++level) sizes.push_back(word_at(bytes, 8 + 4 * level));
  const std::size_t table_offset = offset;
  offset += 4 * (kProbabilityTableSize + kBackOffTableSize);
  std::vector<std::size_t> level_offsets;
  for (std::uint32_t level = 0; level <= levels; ++level) {
    level_offsets.push_back(offset);
    // Level N holds 8-byte leaves and the others 12-byte nodes. With 3 levels the first level
    // starts at 24 + 4 × (65536 + 16384) = 327704.
    offset += static_cast<std::size_t>(sizes[level]) * (level == levels ? kLeafBytes : kNodeBytes);
  }
  // The length must match exactly, so both truncated files and files with trailing bytes are
  // refused.
  if (offset != bytes.size()) {
    return refuse("its levels need " + std::to_string(offset) + " bytes, it has " + std::to_string(bytes.size()));
  }
  // Each of the levels 1 and 2 needs at least its sentinel, because the loops below read the node
  // after the last real one.
  if (sizes[1] < 1 || sizes[2] < 1) return refuse("no words");

  const auto probability = [&](std::uint32_t index) {
    const double value = float_at(bytes, table_offset + 4 * static_cast<std::size_t>(index));
    // Stored as -ln p, so a value of 2.302585 gives p = 0.1.
    return log_values ? std::exp(-value) : value;
  };
  // Ids that have no level-1 node keep probability 0.
  model->probabilities.assign(word_count, 0.0);
  model->pairs.clear();
  const std::size_t words = sizes[1] - 1;  // the last node is a sentinel
  const std::size_t pairs = sizes[2] - 1;
  // Walks consecutive node pairs, because a word's followers on level 2 end where the next node's
  // first_child begins.
  Node node = node_at(bytes, level_offsets[1]);
  for (std::size_t i = 0; i < words; ++i) {
    const Node next = node_at(bytes, level_offsets[1] + (i + 1) * kNodeBytes);
    if (node.word >= word_count) return refuse("word id " + std::to_string(node.word) + " beyond its lexicon");
    // Children must not run backwards and must stay within level 2's real nodes, which excludes
    // its sentinel.
    if (next.first_child < node.first_child || next.first_child > pairs) return refuse("a word's followers out of order");
    model->probabilities[node.word] = probability(node.probability_index);
    for (std::uint32_t child = node.first_child; child < next.first_child; ++child) {
      const Node pair = node_at(bytes, level_offsets[2] + child * kNodeBytes);
      if (pair.word >= word_count) return refuse("word id " + std::to_string(pair.word) + " beyond its lexicon");
      // Pairs are appended in level-1 order and, within a word, in level-2 order.
      model->pairs.push_back({node.word, pair.word, probability(pair.probability_index)});
    }
    node = next;
  }
  return true;
}

bool load_word_model(const std::filesystem::path& model_file, const std::filesystem::path& lexicon_file,
                     WordModel* model, std::string* error) {
  // The lexicon must come first, because its size bounds the word ids checked in parse_word_model.
  const std::optional<std::string> lexicon = read_source_text(lexicon_file, error);
  if (!lexicon) return false;
  if (!parse_word_model_lexicon(*lexicon, &model->texts, error)) {
    *error = lexicon_file.string() + ": " + *error;
    return false;
  }
  const std::optional<std::string> bytes = read_source_text(model_file, error);
  if (!bytes) return false;
  if (!parse_word_model(*bytes, model->texts.size(), model, error)) {
    *error = model_file.string() + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace tavgen
