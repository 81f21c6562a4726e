// The candidate page as tagged text and as a property list.
#include "text/candidate_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/bounded_text.h"
#include "dict/cmphplug.h"
#include "platform/plist.h"
#include "record/engine_globals.h"
#include "record/qrdb.h"
#include "split/imesp.h"

namespace {

namespace plist = platform::plist;

// Indexed by tone minus one in page_tail.
constexpr const char* kHeaderToneMarks[4] = {"ā", "á", "ǎ", "à"};
constexpr const char* kTraditionalTag = "[繁] ";
constexpr const char* kTraditionalName = "Traditional Chinese";

// The TYPE numbers written into the property list; the first two are page kinds, the others entry
// kinds.
enum : int {
  kPlistCandidatePage = 1,
  kPlistEmptyVModePage = 0,
  kPlistTypeOther = 0,
  kPlistTypeDictWord = 1,
  kPlistTypeUserWord = 2,
  kPlistTypeDoublePinyin = 8,
  kPlistTypePages = 9,
  kPlistTypeTraditional = 10,
};

bool traditional(const ime_conversation_t* c) { return (c->mode & IME_MODE_TRADITIONAL) != 0; }

// The length stops at the first NUL or at IME_TEXT_BYTES - 1, so a field with no NUL is never read
// past its end.
std::string_view field_text(const std::uint8_t (&field)[IME_TEXT_BYTES]) {
  return {reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field),
                                                        IME_TEXT_BYTES - 1)};
}

// The number of candidates shown: ncand, capped at one page's capacity.
int shown_count(const ime_conversation_t* c) {
  return std::min<int>(c->ncand, ime_convs_page_capacity(ime_settings.page_size));
}

int candidate_list_size(const ime_conversation_t* c) {
  // Counting reads the list only; the list API simply takes no const record.
  int count = ime_qrdb_count(const_cast<ime_conversation_t*>(c), IME_LIST_CANDIDATES);
  return count > 0 ? count : 0;
}

std::string page_of_pages(const ime_conversation_t* c) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", c->page + 1,
                ime_page_count(candidate_list_size(c), ime_settings.page_size));
  return text;
}

// The tone the user gave the syllable being chosen; 0 when none.
int current_tone(const ime_conversation_t* c) {
  // With no syllables left there is no tone to read at pyoff.
  if (ime_convs_remaining_syllables(c) == 0) return 0;
  int tone = c->tones[c->pyoff];
  return tone >= 1 && tone <= IME_MAX_TONE ? tone : 0;
}

std::string_view double_pinyin_keys() {
  return {ime_sp_buffer, strnlen(ime_sp_buffer, sizeof ime_sp_buffer)};
}

// The text after the candidates: page header, traditional tag, end tag, key display.
std::string page_tail(const ime_conversation_t* c) {
  std::string tail = "(";
  tail += page_of_pages(c);
  tail += ')';
  if (int tone = current_tone(c)) tail += std::string(" ") + kHeaderToneMarks[tone - 1];
  if (traditional(c)) tail += kTraditionalTag;
  tail += "{E}";
  if (ime_settings.mode == 1) tail += "{P}" + std::string(double_pinyin_keys()) + "{E}";
  return tail;
}

}  // namespace

std::string_view ime_candidate_text(const ime_conversation_t* c, const ime_query_result_t& cand) {
  // Traditional text is used only when ime_system.valid and the conversation is in traditional
  // mode; otherwise the simplified field.
  return ime_system.valid && traditional(c) ? field_text(cand.thz) : field_text(cand.hz);
}

std::string_view ime_candidate_code_hint(const ime_conversation_t* c, const ime_query_result_t& cand) {
  // A code hint appears only in mode 2 with plug_mode 0.
  if (ime_settings.mode != 2 || ime_match.plug_mode != 0) return {};
  std::size_t code_length = std::min<std::size_t>(cand.plen, IME_MAX_SYLLABLES);
  std::size_t typed = std::min<std::size_t>(c->inoff, IME_MAX_KEYS);
  // When only part of the code has been typed, the hint is its remainder: plen 4 with one key
  // typed gives three code bytes starting at sm + 1.
  if (ime_plug_show_left && typed < code_length) {
    return {cand.sm + typed, code_length - typed};
  }
  // Otherwise, if the any-character key occurs among the typed keys, the whole code is shown.
  if (ime_plug_any_char != 0 && std::memchr(c->inbuf, ime_plug_any_char, typed) != nullptr) {
    return {cand.sm, code_length};
  }
  return {};
}

// Always at least one page: with a capacity of 10, 0 entries give 1, 20 give 2 and 25 give 3;
// negative counts are treated as 0.
int ime_page_count(int entries, int page_size) {
  int size = ime_convs_page_capacity(page_size);
  if (entries < 0) entries = 0;
  int pages = entries / size;
  if (entries % size != 0 || entries < size) ++pages;
  return pages;
}

std::optional<std::string> ime_candidate_buffer(const ime_conversation_t* c) {
  if (c == nullptr) return std::nullopt;
  // With no candidates only V mode has a page, the fixed empty page text; otherwise there is
  // nothing to show.
  if (c->ncand == 0) {
    if (c->mode & IME_MODE_V) return std::string(IME_VMODE_EMPTY_PAGE);
    return std::nullopt;
  }
  // The tail is short and always shown; the candidates share what is left of the buffer, and
  // the first one that does not fit is cut at a character boundary and ends the list.
  std::string tail = page_tail(c);
  // The body gets what the tail leaves; the tail is counted as at most IME_PAGE_TEXT_BYTES - 1, so
  // the body keeps at least one byte.
  ime_bounded_text_t body(IME_PAGE_TEXT_BYTES - std::min(tail.size(), IME_PAGE_TEXT_BYTES - 1));
  body.append("{N}");
  for (int i = 0; i < shown_count(c); ++i) {
    const ime_query_result_t& cand = c->cands[i];
    bool user_word = cand.type == IME_RESULT_USER_WORD;
    // A user word is wrapped in "{E}{U}" and "{E}{N}" so the tag returns to normal after it.
    std::string before = std::to_string(i + 1) + (user_word ? "{E}{U}" : "");
    std::string after = std::string(user_word ? "{E}{N}" : "") + std::string(ime_candidate_code_hint(c, cand)) + " ";
    std::string_view text = ime_candidate_text(c, cand);
    // Stop when the number and tags alone no longer fit.
    if (before.size() + after.size() > body.room()) break;
    std::size_t room_for_text = body.room() - before.size() - after.size();
    // Cut at a UTF-8 character boundary so no partial character is shown.
    std::string_view kept = platform::text::utf8_prefix(text, room_for_text);
    body.append(before);
    body.append(kept);
    body.append(after);
    // A truncated candidate is the last one on the page.
    if (kept.size() != text.size()) break;
  }
  // The tail is cut at a character boundary to IME_PAGE_TEXT_BYTES - 1 bytes before it is
  // appended.
  return body.take() + std::string(platform::text::utf8_prefix(tail, IME_PAGE_TEXT_BYTES - 1));
}

// Builds the property-list form: the page kind, the shown count, one TYPE/VALUE dictionary per
// candidate, then the page header and the optional traditional and double-pinyin entries.
std::optional<std::string> ime_candidate_buffer2(const ime_conversation_t* c) {
  if (c == nullptr) return std::nullopt;
  auto entry = [](int type, std::string value) {
    plist::Dictionary dictionary;
    dictionary.set("TYPE", plist::Value(type));
    dictionary.set("VALUE", plist::Value(std::move(value)));
    return plist::Value(std::move(dictionary));
  };
  plist::Array page;
  if (c->ncand == 0) {
    if (!(c->mode & IME_MODE_V)) return std::nullopt;
    // The empty V-mode page is just the kind 0 and one entry with the value "V".
    page.push_back(plist::Value(kPlistEmptyVModePage));
    page.push_back(entry(kPlistTypeOther, "V"));
    return plist::to_xml(plist::Value(std::move(page)));
  }
  int count = shown_count(c);
  page.push_back(plist::Value(kPlistCandidatePage));
  page.push_back(plist::Value(count));
  for (int i = 0; i < count; ++i) {
    const ime_query_result_t& cand = c->cands[i];
    int type = cand.type == IME_RESULT_USER_WORD   ? kPlistTypeUserWord
               : cand.type == IME_RESULT_DICT_WORD ? kPlistTypeDictWord
                                                   : kPlistTypeOther;
    // Unlike the tagged text, candidates here are never cut to fit a byte budget.
    page.push_back(entry(type, std::string(ime_candidate_text(c, cand)) + std::string(ime_candidate_code_hint(c, cand))));
  }
  page.push_back(entry(kPlistTypePages, page_of_pages(c)));
  if (traditional(c)) page.push_back(entry(kPlistTypeTraditional, kTraditionalName));
  if (ime_settings.mode == 1)
    page.push_back(entry(kPlistTypeDoublePinyin, std::string(double_pinyin_keys())));
  return plist::to_xml(plist::Value(std::move(page)));
}
