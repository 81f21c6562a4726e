// The installed schemes of a folder: listing, choosing by name, importing and removing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codetable_fixture.h"
#include "scheme_files.h"

namespace {

using codetable::ImportOutcome;
using codetable_test::build_table;
using codetable_test::folder_names;
using codetable_test::read_file;
using codetable_test::ScratchDir;
using codetable_test::write_file;
namespace fs = std::filesystem;

// A complete table "<name>" in `dir`: scheme line, data and index.
void make_table(const ScratchDir& dir, const std::string& name, const std::string& source,
                const std::string& line = "5|*|1|1|0|0|a-z|a-z") {
  // Builds the data file and index at version 20, then writes `<name>.pct` with the given line, so
  // each test picks its own scheme line whatever the build wrote.
  ASSERT_EQ(build_table(dir, name, source, 20), "");
  write_file(dir / (name + ".pct"), line);
}

// Keeps the listing's order; for a table in a sub-folder `file` is its path from the folder, such
// as sub/c.pct.
std::vector<std::string> names_of(const std::vector<codetable::InstalledScheme>& schemes) {
  std::vector<std::string> names;
  for (const auto& scheme : schemes) names.push_back(scheme.file);
  return names;
}

TEST(SchemeFiles, ListsCompleteSchemesOfTheFolderOnly) {
  ScratchDir dir;
  make_table(dir, "b", "b x\n");
  // A six-field scheme line. Renamed to A.PCT below, it is still listed, so the extension is
  // matched without regard to case, and its header charset is expected to read as a-z.
  make_table(dir, "A", "a x\n", "4|?|0|1|1|0");
  fs::rename(dir / "A.pct", dir / "A.PCT");
  // Tables with only two of their three files are left out, and each is logged as missing its data
  // or its index file.
  write_file(dir / "noidx.pct", "5|*|1|1|0|0");
  write_file(dir / "noidx.qdb", "x");
  write_file(dir / "nodata.pct", "5|*|1|1|0|0");
  write_file(dir / "nodata.idx", "x");
  // A scheme file that does not parse is left out without a log line, even though its data and
  // index are there.
  write_file(dir / "junk.pct", "not a scheme");
  write_file(dir / "junk.qdb", "x");
  write_file(dir / "junk.idx", "x");
  // Tables in sub-folders are schemes of the folder too; hidden files and folders, and links to
  // folders, are not looked into.
  fs::copy_file(dir / "b.pct", dir / ".hidden.pct");
  // The same complete table, named c, goes into three folders; only sub and sub/deeper are
  // expected in the listing.
  for (const char* folder : {"sub", "sub/deeper", ".hidden"}) {
    fs::create_directories(dir.path() / folder);
    for (const char* ext : {".pct", ".qdb", ".idx"}) {
      fs::copy_file(dir / (std::string("b") + ext), dir.path() / folder / (std::string("c") + ext));
    }
  }
  ScratchDir elsewhere;
  make_table(elsewhere, "linked", "a x\n");
  // A complete table reached only through a link to a folder; the listing must not include it.
  fs::create_directory_symlink(elsewhere.path(), dir.path() / "link");

  std::vector<std::string> logged;
  const auto schemes = codetable::ListSchemes(dir.path().string(), [&](const std::string& line) { logged.push_back(line); });
  ASSERT_EQ(names_of(schemes), (std::vector<std::string>{"A.PCT", "b.pct", "sub/c.pct", "sub/deeper/c.pct"}));
  // The name drops both the extension and the sub-folder.
  EXPECT_EQ(schemes[2].name, "c");
  // The settings name a table of a sub-folder by its path.
  EXPECT_EQ(codetable::FindScheme(schemes, "sub/deeper/c.pct"), 3);
  // A path matches without regard to case and without its extension.
  EXPECT_EQ(codetable::FindScheme(schemes, "SUB/c"), 2);
  // A bare name does not reach a sub-folder table; an unmatched name falls back to the first
  // scheme, index 0.
  EXPECT_EQ(codetable::FindScheme(schemes, "c"), 0);
  EXPECT_EQ(schemes[0].name, "A");
  EXPECT_EQ(schemes[0].line.max_key_length, 4);
  EXPECT_EQ(schemes[0].line.wildcard, '?');
  EXPECT_EQ(schemes[0].line.header_charset, "a-z");
  // Log lines come in name order and name the scheme file: nodata before noidx.
  EXPECT_EQ(logged, (std::vector<std::string>{"DB file for nodata.pct not found.", "IDX file for noidx.pct not found."}));
}

TEST(SchemeFiles, FindsTheNamedSchemeWithoutRegardToCase) {
  ScratchDir dir;
  for (const char* name : {"a", "Wubi", "z"}) make_table(dir, name, "a x\n");
  const auto schemes = codetable::ListSchemes(dir.path().string());
  EXPECT_EQ(codetable::FindScheme(schemes, "wubi"), 1);
  EXPECT_EQ(codetable::FindScheme(schemes, "WUBI.pct"), 1);
  EXPECT_EQ(codetable::FindScheme(schemes, "z.PCT"), 2);
  EXPECT_EQ(codetable::FindScheme(schemes, "missing"), 0);
  // Any unmatched name gives 0 while a scheme exists; only an empty list gives -1.
  EXPECT_EQ(codetable::FindScheme({}, "a"), -1);

  make_table(dir, "wubi", "a x\n");
  const auto both = codetable::ListSchemes(dir.path().string());
  // Sorting ignores case, so a.pct comes before Wubi.pct; of two names that differ only in case,
  // Wubi.pct comes before wubi.pct.
  ASSERT_EQ(names_of(both), (std::vector<std::string>{"a.pct", "Wubi.pct", "wubi.pct", "z.pct"}));
  // An exact match wins: wubi picks 2 and Wubi.pct picks 1, while WUBI, exact for neither, takes
  // the first case-blind match, 1.
  EXPECT_EQ(codetable::FindScheme(both, "wubi"), 2);
  EXPECT_EQ(codetable::FindScheme(both, "Wubi.pct"), 1);
  EXPECT_EQ(codetable::FindScheme(both, "WUBI"), 1);
}

TEST(SchemeFiles, ImportReplacesTheThreeFilesTogether) {
  ScratchDir from;
  ScratchDir to;
  // The destination already holds a table t with a frequency file and an extra-codes file beside
  // it.
  make_table(to, "t", "old x\n");
  write_file(to / "t.freq", "counters of the old records");
  write_file(to / "t.ex", "extra codes");
  make_table(from, "t", "new y\nnewer z\n", "3|?|0|0|1|1|a-z|a-z");

  std::string missing, error;
  // The error text is streamed only if the outcome differs.
  ASSERT_EQ(codetable::ImportScheme(from / "t.pct", to.path().string(), &missing, &error),
            ImportOutcome::kImported) << error;
  for (const char* ext : {".pct", ".qdb", ".idx"}) {
    EXPECT_EQ(read_file(to / (std::string("t") + ext)), read_file(from / (std::string("t") + ext))) << ext;
  }
  // The three table files now match the source; t.freq, which held counters of the old records, is
  // gone, while t.ex stays.
  EXPECT_EQ(folder_names(to.path()), (std::vector<std::string>{"t.ex", "t.idx", "t.pct", "t.qdb"}));
}

TEST(SchemeFiles, RefusedImportsCopyNothing) {
  ScratchDir from;
  ScratchDir to;
  make_table(from, "noidx", "a x\n");
  fs::remove(from / "noidx.idx");
  make_table(from, "nodata", "a x\n");
  fs::remove(from / "nodata.qdb");
  // All three files exist, but the leading dot makes the name a bad one.
  for (const char* ext : {".pct", ".qdb", ".idx"}) write_file(from / (std::string(".h") + ext), "5|*|1|1|0|0");
  write_file(from / "junk.pct", "nothing|like|a|scheme");
  write_file(from / "junk.qdb", "x");
  write_file(from / "junk.idx", "x");
  make_table(to, "inside", "a x\n");
  fs::create_directories(to.path() / "sub");
  for (const char* ext : {".pct", ".qdb", ".idx"}) {
    fs::copy_file(to / (std::string("inside") + ext), to.path() / "sub" / (std::string("inner") + ext));
  }
  // A snapshot of the destination, compared at the end to show that no refused import copied a
  // file.
  const auto before = folder_names(to.path());

  struct Case {
    std::string path;
    ImportOutcome outcome;
    std::string missing;
  };
  // Each case gives the expected outcome and, for a missing file, the bare file name reported; a
  // path into the destination is refused even when spelled through .. or when it points into a
  // sub-folder.
  const std::vector<Case> cases = {
      {from / "noidx.pct", ImportOutcome::kMissingIndex, "noidx.idx"},
      {from / "nodata.pct", ImportOutcome::kMissingData, "nodata.qdb"},
      {from / ".h.pct", ImportOutcome::kBadName, ""},
      {from / "junk.pct", ImportOutcome::kNotScheme, ""},
      {to / "inside.pct", ImportOutcome::kInsideFolder, ""},
      {to.path().string() + "/../" + to.path().filename().string() + "/inside.pct", ImportOutcome::kInsideFolder, ""},
      {to / "sub/inner.pct", ImportOutcome::kInsideFolder, ""},
  };
  for (const Case& each : cases) {
    std::string missing, error;
    EXPECT_EQ(codetable::ImportScheme(each.path, to.path().string(), &missing, &error), each.outcome) << each.path;
    EXPECT_EQ(missing, each.missing) << each.path;
  }
  EXPECT_EQ(folder_names(to.path()), before);
}

TEST(SchemeFiles, RemoveLeavesExtraCodesAndCounters) {
  ScratchDir dir;
  make_table(dir, "t", "a x\n");
  // The extension in mixed case; removal must use this exact name.
  fs::rename(dir / "t.pct", dir / "t.Pct");
  write_file(dir / "t.ex", "e");
  write_file(dir / "t.freq", "f");
  // A path that leads out of the folder, and a name that is not a scheme file, both remove
  // nothing.
  EXPECT_FALSE(codetable::RemoveScheme(dir.path().string(), "../t.Pct"));
  EXPECT_FALSE(codetable::RemoveScheme(dir.path().string(), "t.qdb"));
  EXPECT_TRUE(codetable::RemoveScheme(dir.path().string(), "t.Pct"));
  EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"t.ex", "t.freq"}));

  // A table of a sub-folder goes from its own folder; paths that lead elsewhere remove nothing.
  fs::create_directories(dir.path() / "sub");
  make_table(dir, "u", "a x\n");
  for (const char* ext : {".pct", ".qdb", ".idx"}) fs::rename(dir / (std::string("u") + ext), dir.path() / "sub" / (std::string("u") + ext));
  // Refused spellings: a .. step, a leading slash, an empty path part and a hidden folder.
  for (const char* refused : {"sub/../sub/u.pct", "/sub/u.pct", "sub//u.pct", ".h/u.pct"}) {
    EXPECT_FALSE(codetable::RemoveScheme(dir.path().string(), refused)) << refused;
  }
  EXPECT_EQ(folder_names(dir.path() / "sub"), (std::vector<std::string>{"u.idx", "u.pct", "u.qdb"}));
  // The plain relative path removes all three files from sub.
  EXPECT_TRUE(codetable::RemoveScheme(dir.path().string(), "sub/u.pct"));
  EXPECT_TRUE(folder_names(dir.path() / "sub").empty());
}

}  // namespace
