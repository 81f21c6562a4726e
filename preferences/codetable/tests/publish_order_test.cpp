// A table is put in place part by part: after each move the folder is looked at as the pane and
// the input method look at it. Nobody lists or opens a table with a part missing, whoever reads
// the new scheme file finds the new data file and index, and every answer the engine gives on
// the way is a text the old or the new table holds for that code.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "plug_fixture.h"
#include "scheme_files.h"

namespace plug_test {
namespace {

using codetable_test::read_file;
using codetable_test::ScratchDir;
using codetable_test::write_file;

using Texts = std::map<std::string, std::set<std::string>>;

// Codes shared by both tables with other texts and at other offsets, and codes of one only.
constexpr const char* kOldSource = "a 甲\nb 乙 丙\nc 丁\nold 旧\n";
constexpr const char* kNewSource = "zz 新\nc 戊 己\nb 庚\na 辛 壬 癸\n";

Texts texts_of(const std::string& source) {
  Texts texts;
  std::size_t at = 0;
  while (at < source.size()) {
    const std::size_t end = source.find('\n', at);
    const std::string line = source.substr(at, end - at);
    at = end + 1;
    const std::size_t blank = line.find(' ');
    std::size_t from = blank + 1;
    while (from <= line.size()) {
      const std::size_t next = std::min(line.find(' ', from), line.size());
      texts[line.substr(0, blank)].insert(line.substr(from, next - from));
      from = next + 1;
    }
  }
  return texts;
}

struct PublishCase {
  int version;
  bool rebuild;
};

class PublishOrder : public PlugTest, public testing::WithParamInterface<PublishCase> {
 protected:
  int build(const std::string& source, const std::string& name, const std::string& folder,
            codetable::BuildObserver* observer, const codetable::SchemeLine& scheme) {
    std::string error;
    const int rc = GetParam().version == 10
                       ? codetable::BuildCMPHPlug(source, name, folder, observer, &error, scheme)
                       : codetable::BuildSQLPlug(source, name, folder, observer, &error, scheme);
    EXPECT_EQ(rc, 0) << error;
    return rc;
  }
};

TEST_P(PublishOrder, NoReaderSeesATableHalfReplaced) {
  const Texts old_texts = texts_of(kOldSource);
  const Texts new_texts = texts_of(kNewSource);
  write_file(dir_ / "old.txt", kOldSource);
  write_file(dir_ / "new.txt", kNewSource);
  codetable::SchemeLine old_scheme;
  old_scheme.max_key_length = 3;
  codetable::SchemeLine new_scheme = old_scheme;
  new_scheme.wildcard = '?';
  ScratchDir tables;
  if (GetParam().rebuild) ASSERT_EQ(build(dir_ / "old.txt", "t", tables.path().string(), nullptr, old_scheme), 0);

  struct Looker : codetable::BuildObserver {
    std::function<void(const std::string&)> look;
    void published(const std::string& path) override { look(path); }
  } looker;
  std::vector<std::string> moved;
  struct Seen {
    std::string line, data, index;
  };
  std::vector<Seen> seen;
  looker.look = [&](const std::string& path) {
    moved.push_back(path.substr(path.rfind('/') + 1));
    SCOPED_TRACE("after moving " + moved.back());
    // The pane lists the table only whole: always when it was there before, else only once its
    // scheme file has come.
    const auto listed = codetable::ListSchemes(tables.path().string());
    const bool scheme_moved = moved.back() == "t.pct";
    EXPECT_EQ(listed.size(), GetParam().rebuild || scheme_moved ? 1u : 0u);
    seen.push_back({read_file(tables / "t.pct"), read_file(tables / "t.qdb"), read_file(tables / "t.idx")});
    // The engine opens what is there; each text it gives is one of that code's.
    if (ime_plug_open((tables / "t.pct").c_str(), '*', 3) != 0) {
      EXPECT_FALSE(GetParam().rebuild || scheme_moved) << "a listed table failed to open";
      return;
    }
    for (const auto* each : {&old_texts, &new_texts}) {
      for (const auto& [code, unused] : *each) {
        for (const std::string& text : texts(code)) {
          const bool known = old_texts.count(code) > 0 && old_texts.at(code).count(text) > 0;
          const bool fresh = new_texts.count(code) > 0 && new_texts.at(code).count(text) > 0;
          EXPECT_TRUE(known || fresh) << code << " gave " << text;
        }
      }
    }
    ime_plug_close();
  };
  ASSERT_EQ(build(dir_ / "new.txt", "t", tables.path().string(), &looker, new_scheme), 0);
  // The scheme file last.
  EXPECT_EQ(moved, (std::vector<std::string>{"t.qdb", "t.idx", "t.pct"}));
  // Who reads the new scheme file reads the new data file and index after it.
  const Seen now{read_file(tables / "t.pct"), read_file(tables / "t.qdb"), read_file(tables / "t.idx")};
  EXPECT_EQ(now.line, "3|?|0|0|0|0|a-z|a-z");
  for (std::size_t step = 0; step < seen.size(); ++step) {
    if (seen[step].line != now.line) continue;
    EXPECT_EQ(seen[step].data, now.data) << step;
    EXPECT_EQ(seen[step].index, now.index) << step;
  }
  ASSERT_EQ(ime_plug_open((tables / "t.pct").c_str(), '*', 3), 0);
  EXPECT_EQ(sorted(texts("a")), (std::vector<std::string>{"壬", "癸", "辛"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PublishOrder,
                         testing::Values(PublishCase{20, false}, PublishCase{20, true}, PublishCase{10, false},
                                         PublishCase{10, true}),
                         [](const testing::TestParamInfo<PublishCase>& info) {
                           return "version" + std::to_string(info.param.version) +
                                  (info.param.rebuild ? "_rebuild" : "_first");
                         });

}  // namespace
}  // namespace plug_test
