// The composition as the user sees it: chosen hanzi followed by the syllables still open, with
// the tones the user gave them, and the inline form with its caret.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/bounded_text.h"
#include "dict/cmphplug.h"
#include "record/engine_globals.h"
#include "text/candidate_text.h"

namespace {

// The apostrophe that separates syllables, both in the typed keys and in the marked text;
// ime_clear_mark removes every one of these bytes from the output text.
constexpr char kSeparator = '\'';

bool in_mode(const ime_conversation_t* c, std::uint32_t flags) { return (c->mode & flags) != 0; }

// The code table shows its keys as typed, unless they fell back to pinyin.
bool code_table_shows_keys() { return ime_settings.mode == 2 && ime_match.plug_mode != 1; }

// When the first chosen segment is IME_RESULT_OTHER, both marked-text builders show the output
// text as it is.
bool first_segment_is_outside(const ime_conversation_t* c) {
  return c->nseg > 0 && c->segs[0].type == IME_RESULT_OTHER;
}

// The length is clamped to IME_OUTPUT_BYTES, so a larger outlen never reads past the buffer.
std::string_view output_text(const ime_conversation_t* c) {
  return {reinterpret_cast<const char*>(c->outbuf),
          std::min<std::size_t>(c->outlen, IME_OUTPUT_BYTES)};
}

// Stops at the first NUL, or after IME_SYLLABLE_BYTES - 1 bytes when the field holds no
// terminator.
std::string_view syllable(const char (&field)[IME_SYLLABLE_BYTES]) {
  return {field, strnlen(field, IME_SYLLABLE_BYTES - 1)};
}

// The syllable with the tone the user gave it, or as it is when it has none or cannot be marked.
std::string toned(std::string_view spelling, int tone) {
  // Tone 0 and any tone above IME_MAX_TONE skip marking, so the spelling comes back unchanged.
  if (tone >= 1 && tone <= IME_MAX_TONE) {
    char out[IME_PINYIN_STR_BYTES];
    std::string letters(spelling);
    // The copy gives ime_pinyin_str a NUL-terminated string, which a string_view does not promise;
    // a null result falls back to the plain spelling.
    if (ime_pinyin_str(letters.c_str(), tone, out) != nullptr) return out;
  }
  return std::string(spelling);
}

std::string_view accessory_letters(const ime_conversation_t* c) {
  return {c->accbuf, std::min<std::size_t>(c->acclen, IME_MAX_ACCESSORY_KEYS)};
}

// Counts one unit per lead byte and two for a four-byte lead (0xF0 and up), which becomes a
// surrogate pair; for example "中a" is 3 + 1 bytes and gives 2 units.
std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char byte : utf8) {
    if ((byte & 0xC0) == 0x80) continue;
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string_view segment_text(const ime_conversation_t* c, const ime_query_result_t& segment) {
  // Traditional mode shows the segment's thz text, any other mode its hz text.
  const std::uint8_t* field = in_mode(c, IME_MODE_TRADITIONAL) ? segment.thz : segment.hz;
  return {reinterpret_cast<const char*>(field),
          strnlen(reinterpret_cast<const char*>(field), IME_TEXT_BYTES - 1)};
}

// Walks the typed keys syllable by syllable: each syllable's own keys, then any separators.
class KeyWalk {
 public:
  // end_ clamps inoff to IME_MAX_KEYS, so the walk never passes the key buffer.
  explicit KeyWalk(const ime_conversation_t* c)
      : c_(c), end_(std::min<int>(c->inoff, IME_MAX_KEYS)) {}

  // An index outside the syllable arrays leaves the position unchanged.
  void over_syllable(int index) {
    if (index < 0 || index >= IME_MAX_SYLLABLES) return;
    // Double pinyin types a syllable with its scheme keys, the other schemes with its letters.
    const char(&keys)[IME_SYLLABLE_BYTES] =
        ime_settings.mode == 1 ? c_->spy[index] : c_->rpy[index];
    // For example, with keys "xi'an" and syllable "xi", the position moves to 2, then skips the
    // separator to 3.
    position_ = std::min<int>(position_ + static_cast<int>(syllable(keys).size()), end_);
    while (position_ < end_ && c_->inbuf[position_] == kSeparator) ++position_;
  }
  int position() const { return position_; }

 private:
  const ime_conversation_t* c_;
  int end_;
  int position_ = 0;
};

}  // namespace

// Returns nullopt when there is no conversation, no typed key or no output text.
std::optional<std::string> ime_marked_buffer(const ime_conversation_t* c) {
  if (c == nullptr || c->inoff == 0 || c->outlen == 0) return std::nullopt;
  ime_bounded_text_t text(IME_PAGE_TEXT_BYTES);
  if (in_mode(c, IME_MODE_I | IME_MODE_D | IME_MODE_U | IME_MODE_V) || code_table_shows_keys() ||
      c->buildmode == 2 || ime_convs_remaining_syllables(c) == 0 || first_segment_is_outside(c)) {
    text.append(output_text(c));
    return text.take();
  }
  // The chosen hanzi lead the output text, up to its first printable ASCII byte.
  std::string_view output = output_text(c);
  // Hanzi bytes are all 0x80 or higher, so the scan stops at the first printable ASCII byte, where
  // the syllables start.
  std::size_t chosen = 0;
  while (chosen < output.size() && !(output[chosen] >= 0x20 && output[chosen] <= 0x7E)) ++chosen;
  text.append(output.substr(0, chosen));

  // Joins the open syllables py[pyoff]..py[last] with apostrophes and puts none after the last;
  // for example, pyoff 1 and a count of 3 give py[1]'py[2].
  int last = ime_convs_syllable_count(c) - 1;
  for (int i = c->pyoff; i <= last; ++i) {
    text.append(toned(syllable(c->py[i]), c->tones[i]));
    if (i < last) text.append("'");
  }
  if (in_mode(c, IME_MODE_ACCESSORY)) {
    text.append(" {");
    text.append(accessory_letters(c));
    text.append("}");
  }
  return text.take();
}

// caret is read and written: passing IME_MARKED_NO_SEPARATORS turns off the apostrophes, and on
// return it holds the caret position.
std::optional<std::string> ime_marked_buffer2(const ime_conversation_t* c, int* caret) {
  if (c == nullptr || caret == nullptr) return std::nullopt;
  bool separators = *caret != IME_MARKED_NO_SEPARATORS;
  ime_bounded_text_t text(IME_PAGE_TEXT_BYTES);
  int cursor = std::min<int>(c->curpos, std::min<int>(c->inoff, IME_MAX_KEYS));
  bool all_consumed = ime_convs_remaining_syllables(c) == 0;
  // Unlike ime_marked_buffer, D mode goes on to the walk. The raw output is also used when the
  // caret sits at or past the end of the keys and more than one syllable is all consumed.
  if (in_mode(c, IME_MODE_I | IME_MODE_U | IME_MODE_V) || code_table_shows_keys() ||
      c->buildmode == 2 || (c->curpos >= c->inoff && all_consumed && ime_convs_syllable_count(c) > 1) ||
      first_segment_is_outside(c)) {
    text.append(output_text(c));
    *caret = c->curpos;
    return text.take();
  }

  // The walk follows the keys that the segments and syllables use up, so the raw keys appended
  // later start where it stops.
  KeyWalk walk(c);
  int consumed = 0;
  for (int s = 0; s < std::min<int>(c->nseg, IME_MAX_SEGMENTS); ++s) {
    const ime_query_result_t& segment = c->segs[s];
    text.append(segment_text(c, segment));
    // A dictionary word covers rplen syllables; any other segment covers plen.
    int covers = segment.type == IME_RESULT_DICT_WORD ? segment.rplen : segment.plen;
    // consumed runs across all segments; for example, segments of 2 and 1 syllables walk over
    // syllables 0, 1 and 2.
    for (int k = 0; k < covers; ++k) walk.over_syllable(consumed++);
  }

  bool d_mode = in_mode(c, IME_MODE_D);
  // D mode writes no syllables; it shows the keys from the walk's end up to the cursor instead.
  if (!d_mode) {
    int last = ime_convs_syllable_count(c) - 1;
    bool wrote_separator = false;
    for (int i = c->pyoff; i <= last; ++i) {
      std::string_view spelling = ime_settings.mode == 0 ? syllable(c->rpy[i]) : syllable(c->py[i]);
      text.append(toned(spelling, c->tones[i]));
      wrote_separator = separators;
      if (separators) text.append("'");
      walk.over_syllable(i);
    }
    bool keys_end_with_separator = c->inoff > 0 && c->inoff <= IME_MAX_KEYS &&
                                   c->inbuf[c->inoff - 1] == kSeparator;
    // Drops the trailing apostrophe unless the typed keys end with one; for example, keys "nihao"
    // give "ni'hao'" and then "ni'hao".
    if (wrote_separator && !keys_end_with_separator) text.drop_last(kSeparator);
    if (in_mode(c, IME_MODE_ACCESSORY)) {
      text.append(" {");
      text.append(accessory_letters(c));
      text.append("}");
    }
  }
  int walked = walk.position();
  // In mode 0 and in D mode, the keys between the walk's end and the cursor are copied raw before
  // the caret.
  if ((ime_settings.mode == 0 || d_mode) && walked < cursor) {
    text.append(std::string_view(c->inbuf + walked, cursor - walked));
  }
  *caret = text.str().empty() ? c->curpos : static_cast<int>(utf16_length(text.str()));
  // Starting at the later of the cursor and the walk's end means keys already shown are not
  // repeated; the keys after the caret follow it.
  int rest_from = std::max(cursor, walked);
  int end = std::min<int>(c->inoff, IME_MAX_KEYS);
  if (rest_from < end) text.append(std::string_view(c->inbuf + rest_from, end - rest_from));
  return text.take();
}

// Removes every separator byte from the output text in place. It NUL-terminates only when there is
// room (when kept is below IME_OUTPUT_BYTES) and always returns 0.
int ime_clear_mark(ime_conversation_t* conversation) {
  if (conversation == nullptr) return 0;
  std::size_t length = std::min<std::size_t>(conversation->outlen, IME_OUTPUT_BYTES);
  std::uint8_t* end = std::remove(conversation->outbuf, conversation->outbuf + length,
                                  static_cast<std::uint8_t>(kSeparator));
  std::size_t kept = static_cast<std::size_t>(end - conversation->outbuf);
  if (kept < IME_OUTPUT_BYTES) conversation->outbuf[kept] = '\0';
  conversation->outlen = static_cast<std::uint16_t>(kept);
  return 0;
}
