// The candidate part of message 106, read from the page the engine cut.
#include <algorithm>
#include <cstring>
#include <string>

#include "CoreSource/base/settings_keys.h"
#include "CoreSource/record/conversation.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/record/qrdb.h"
#include "CoreSource/split/imesp.h"
#include "CoreSource/text/candidate_text.h"
#include "IMKKEP/companions/KEPMessageReceive.h"

namespace imkkep {

namespace {

// Joins candidates in CANDIDATES: with lead "?" and candidates A and B the string is "?",
// separator, "A", separator, "B"; with marked text the lead is empty, so no separator precedes the
// first candidate.
constexpr char kCandidateSeparator = '\x01';
// Leads the candidate string when nothing is marked, so the window never takes the list for a
// composition.
constexpr const char* kNoMarkedTextLead = "?";
constexpr int kDoublePinyinScheme = 1;
constexpr std::uint32_t kDoublePinyinHiddenModes = IME_MODE_I | IME_MODE_U | IME_MODE_V;
constexpr const char* kHiddenDoublePinyinKeys = "-";

bool server_setting(const char* key) {
  return ime_setting_bool(key, ImeSettingReader::Server) != 0;
}

// The smallest of the candidate count, IME_MAX_PAGE_CANDIDATES and the page size, floored at 0: 3
// candidates with a page size of 5 show 3, and a negative count shows none.
int shown_count(const ime_conversation_t* convs) {
  return std::max(0, std::min<int>({convs->ncand, IME_MAX_PAGE_CANDIDATES, ime_settings.page_size}));
}

// Each candidate is written as its text followed directly by its code hint.
std::string page_candidates(const ime_conversation_t* convs, std::string candidates) {
  const int shown = shown_count(convs);
  for (int i = 0; i < shown; ++i) {
    const ime_query_result_t& cand = convs->cands[i];
    if (!candidates.empty()) candidates += kCandidateSeparator;
    candidates += ime_candidate_text(convs, cand);
    candidates += ime_candidate_code_hint(convs, cand);
  }
  return candidates;
}

int candidate_list_size(const ime_conversation_t* convs) {
  // Counting only reads the list; the list API takes no const record.
  int count = ime_qrdb_count(const_cast<ime_conversation_t*>(convs), IME_LIST_CANDIDATES);
  // A negative count is read as 0, so the total page count is computed from 0.
  return std::max(count, 0);
}

std::string double_pinyin_display(const ime_conversation_t* convs) {
  // The keys are hidden while the conversation is in I, U or V mode or HideDPDisplay is set.
  if ((convs->mode & kDoublePinyinHiddenModes) != 0 || server_setting("HideDPDisplay")) {
    return kHiddenDoublePinyinKeys;
  }
  // Copies ime_sp_buffer up to its first NUL, bounded by the buffer's size.
  return std::string(ime_sp_buffer, strnlen(ime_sp_buffer, sizeof ime_sp_buffer));
}

}  // namespace

platform::imk::CandidatePage ShownCandidatePage(const ime_conversation_t* convs) {
  platform::imk::CandidatePage page;
  // A null conversation yields an empty page; candidate labels are numbered from 1.
  if (convs == nullptr) return page;
  const int shown = shown_count(convs);
  for (int i = 0; i < shown; ++i) {
    const ime_query_result_t& cand = convs->cands[i];
    page.candidates.push_back({std::string(ime_candidate_text(convs, cand)),
                               std::to_string(i + 1),
                               std::string(ime_candidate_code_hint(convs, cand))});
  }
  // The position goes where the window would show it: with the user's page numbers on.
  if (server_setting("ShowPage")) {
    // The conversation counts pages from 0 and the window from 1.
    page.page = convs->page + 1;
    page.total = ime_page_count(candidate_list_size(convs), ime_settings.page_size);
  }
  return page;
}

void CandidateBuffer(const ime_conversation_t* convs, platform::plist::Dictionary& payload) {
  if (convs == nullptr) return;
  int caret = 0;
  std::optional<std::string> marked = ime_marked_buffer2(convs, &caret);
  std::string lead;
  if (marked && !marked->empty()) {
    payload.set("PY", *marked);
  } else {
    // With no marked text PY stays unset, the caret is forced to 0 and the lead goes before the
    // list.
    caret = 0;
    lead = kNoMarkedTextLead;
  }
  payload.set("CARET", caret);
  payload.set("CANDIDATES", page_candidates(convs, std::move(lead)));
  // The tone is read only while pyoff indexes within IME_MAX_SYLLABLES; otherwise 0 is sent.
  int tone = convs->pyoff < IME_MAX_SYLLABLES ? convs->tones[convs->pyoff] : 0;
  payload.set("TONE", tone);
  payload.set("SHOW_PAGE", server_setting("ShowPage"));
  // Unlike ShownCandidatePage, PAGE and TOTAL_PAGE are always set, and SHOW_PAGE tells the window
  // whether to show them.
  payload.set("PAGE", convs->page + 1);
  payload.set("TOTAL_PAGE", ime_page_count(candidate_list_size(convs), ime_settings.page_size));
  bool traditional = (convs->mode & IME_MODE_TRADITIONAL) != 0;
  // The traditional tip is sent only in traditional mode and while HideTraditionalTip is off.
  payload.set("TRADITIONAL", traditional && !server_setting("HideTraditionalTip"));
  // SP is set only while the double pinyin scheme is in use.
  if (ime_settings.mode == kDoublePinyinScheme) payload.set("SP", double_pinyin_display(convs));
}

}  // namespace imkkep
