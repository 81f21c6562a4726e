// A dictionary folder as the engine opens it: the input is dict.info, dict.db and dict_idx.db.
// An opened folder is asked for a few spans of syllables and its words are loaded.
#include <cstdlib>

#include "CoreSource/dict/qdict.h"
#include "CoreSource/record/conversation.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/record/qrdb.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kList = 3;

void query_words(ImeDict* dict) {
  // Allocated and zeroed once, then kept for every later input; each run only rewrites its
  // syllables and resets its result lists.
  static ime_conversation_t* conversation = nullptr;
  if (!conversation) {
    conversation = static_cast<ime_conversation_t*>(std::calloc(1, sizeof(ime_conversation_t)));
    if (!conversation) std::abort();
    ime_qrdb_init_all(conversation);
  }
  const char* syllables[] = {"zhong", "guo", "ren", "wo", "men"};
  for (int i = 0; i < 5; ++i) {
    // Five syllables are written, but pynum below counts only the first four.
    std::snprintf(conversation->py[i], IME_SYLLABLE_BYTES, "%s", syllables[i]);
  }
  conversation->pynum = 4;
  int tones[IME_MAX_SYLLABLES];
  std::fill(std::begin(tones), std::end(tones), 15);
  // Queries start at syllable 0, 1 and 2, so each run tries three different spans.
  for (int first = 0; first < 3; ++first) {
    // Clearing the results first means the count below covers only this query.
    ime_qrdb_reset(conversation, IME_QRDB_ALL);
    ime_match.current_pynum = conversation->pynum;
    // Results go to list kList, the same list that the loop below counts and reads.
    ime_dict_query(dict, 3, conversation, tones, first, 4, kList);
    for (int i = 0; i < ime_qrdb_count(conversation, kList); ++i) {
      ime_qrdb_entry_t* entry = nullptr;
      // An entry that fails to load is skipped, so the other candidates are still loaded.
      if (ime_qrdb_get_lazy(conversation, kList, i, &entry) != 0 || !entry) continue;
      ime_query_result_t candidate{};
      ime_load_cz_lazy(entry, &candidate);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::use_scratch_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is split into three parts, one for each file named below.
  auto parts = fuzz::split_parts(fuzz::as_view(data, size), 3);
  fuzz::TempDir dir;
  std::filesystem::path folder = dir.path() / "words.dict";
  std::filesystem::create_directory(folder);
  const char* names[] = {"dict.info", "dict.db", "dict_idx.db"};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!fuzz::write_file(folder / names[i], parts[i])) return 0;
  }
  ImeDict* dict = ime_dict_open(folder.c_str(), IME_DICT_FREQ_NONE);
  // A folder that will not open is an ordinary outcome and ends the run.
  if (!dict) return 0;
  query_words(dict);
  // The dictionary is closed on every run, while the conversation lives on.
  ime_dict_close(dict);
  return 0;
}
