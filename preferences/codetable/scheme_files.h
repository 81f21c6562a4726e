// The installed schemes of the code-table folder: listing them, importing one built elsewhere
// and removing one. A scheme is "<name>.pct" with "<name>.qdb" and "<name>.idx" beside it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scheme_line.h"

namespace codetable {

struct InstalledScheme {
  std::string file;  // "<name>.pct" as it is spelled, with the sub-folders it lies in ("a/b.pct")
  std::string name;  // the file name without its extension or folders
  SchemeLine line;
};

using SchemeLog = std::function<void(const std::string& line)>;

// The schemes in `folder` and its sub-folders (hidden entries and links to folders passed
// over), by path without regard to case: files whose extension is "pct" in any case, whose name
// is a table name, that read as a scheme line and whose data and index files exist beside them
// (a missing one is logged as "IDX file for %s not found." or "DB file for %s not found.").
std::vector<InstalledScheme> ListSchemes(const std::string& folder, const SchemeLog& log = {});

// Whether `file` is a path a scheme of the folder can have: relative, each part a table name.
bool IsSchemePath(std::string_view file);

// The index of the scheme whose file is `wanted` + ".pct" (a `wanted` already ending in ".pct"
// is taken without it; sub-folders included): spelled alike, else alike but for case; 0 when
// none is, -1 for no schemes.
int FindScheme(const std::vector<InstalledScheme>& schemes, std::string_view wanted);

enum class ImportOutcome {
  kImported,
  kInsideFolder,  // the file already lies in the code-table folder
  kBadName,       // its name is no table name
  kNotScheme,     // it does not read as a scheme line
  kMissingIndex,  // no "<name>.idx" beside it
  kMissingData,   // no "<name>.qdb" beside it
  kFailed,        // reading or writing failed; `error` says why
};

// Copies a scheme file and its index and data files into `folder`, each written aside first
// and moved in only when all three are complete; an older table of the same name is replaced
// whole and its counters, which numbered the old records, are dropped. Nothing is copied unless
// every check passes. `missing` gets the missing file's name.
ImportOutcome ImportScheme(const std::string& scheme_path, const std::string& folder,
                           std::string* missing, std::string* error);

// Deletes the scheme file `file` ("<name>.pct" as listed, sub-folders included), "<name>.idx"
// and "<name>.qdb" beside it; the extra codes and the counters stay. Errors are ignored; false
// when `file` names no scheme of the folder.
bool RemoveScheme(const std::string& folder, const std::string& file);

}  // namespace codetable
