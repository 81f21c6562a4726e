/*
 * Walks each slot of the dictionary pool, then the two pinyin tables, handing each mapped region
 * that is present and has a length to the platform's page release; nothing is unmapped or freed.
 */
#include "IMKKEP/engine/KEPEngineTablesAtRest.h"

#include "CoreSource/dict/dictpool.h"
#include "CoreSource/tables/pytable.h"
#include "platform/idle_release.h"

namespace imkkep {

void KEPReleaseEngineTables() {
  for (int i = 0; i < ime_dict_count; ++i) {
    const ImeDict* dict = ime_dict_pool[i];
    // Empty pool slots and dictionaries without records are skipped.
    if (dict != nullptr && dict->db != nullptr) platform::release_mapped_pages(dict->db, dict->db_length);
  }
  for (const ime_mmap_t* table : {&ime_py_info, &ime_pyext_info}) {
    if (table->address != nullptr && table->length > 0) {
      platform::release_mapped_pages(table->address, static_cast<std::size_t>(table->length));
    }
  }
}

}  // namespace imkkep
