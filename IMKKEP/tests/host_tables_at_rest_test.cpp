#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreSource/dict/dictpool.h"
#include "IMKKEP/engine/KEPEngineTablesAtRest.h"
#include "IMKKEP/tests/host_engine_fixture.h"
#include "platform/testing/resident_pages.h"

namespace {

using platform::testing_support::resident_kb_of_mapping;

class TablesAtRestTest : public host_test::StagedEngine {
 protected:
  // The candidates of the page after typing `keys` into a fresh conversation.
  std::vector<std::string> candidates_of(const std::string& keys) {
    ime_convs_reset(convs_);
    type(keys);
    std::vector<std::string> texts;
    for (int i = 0; i < convs_->ncand && i < 10; ++i) {
      texts.emplace_back(reinterpret_cast<const char*>(convs_->cands[i].hz));
    }
    return texts;
  }
};

// Typing maps pages of the system dictionary's records; at rest the server holds none of them,
// and the same keys then find the same candidates.
TEST_F(TablesAtRestTest, TheDictionaryPagesLeaveTheServerAndTypingFindsTheSameWords) {
  const std::vector<std::string> typed = candidates_of("zhongguorenmin");
  ASSERT_FALSE(typed.empty());
  ASSERT_GT(ime_dict_count, 0);
  const unsigned char* records = ime_dict_pool[0]->db;
  ASSERT_NE(records, nullptr);
  ASSERT_GT(resident_kb_of_mapping(records).value_or(0), 0u);

  imkkep::KEPReleaseEngineTables();
  EXPECT_EQ(resident_kb_of_mapping(records), 0u);
  EXPECT_EQ(candidates_of("zhongguorenmin"), typed);
}

}  // namespace
