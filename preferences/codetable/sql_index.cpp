// The version-20 key index. Every value reaches SQLite as a bound parameter, and all rows go in
// one transaction (one statement prepared once), so a large table is indexed in seconds.
#include "platform/sqlite_handle.h"
#include "table_index.h"

namespace codetable {

namespace {

namespace sqlite = platform::sqlite;

// One prepared statement is reused for every row. SQLITE_STATIC is valid because each key string
// outlives its step, and the reset lets the statement run again with the next row's bindings.
bool insert_runs(sqlite3* db, const std::vector<KeyOffset>& runs, std::string* error) {
  const sqlite::Statement insert = sqlite::prepare(db, "insert into plugdb values(?1, ?2)");
  if (insert == nullptr) {
    *error = std::string("Create index table failed![") + sqlite3_errmsg(db) + "]";
    return false;
  }
  for (const KeyOffset& run : runs) {
    sqlite3_bind_text(insert.get(), 1, run.key.data(), static_cast<int>(run.key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert.get(), 2, run.offset);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
      *error = "Insert '" + run.key + "' to plug index failed![" + sqlite3_errmsg(db) + "]";
      return false;
    }
    sqlite3_reset(insert.get());
  }
  return true;
}

}  // namespace

// Creates the table and its key index, then inserts all rows inside one begin/commit. A failure at
// any step returns before the commit. Because "create table" fails if plugdb already exists,
// `path` must name a new or empty database.
bool WriteSqlIndex(const std::string& path, const std::vector<KeyOffset>& runs, std::string* error) {
  const sqlite::Database db = sqlite::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (db == nullptr) {
    *error = "Open index database failed!";
    return false;
  }
  std::string message;
  if (!sqlite::exec(db.get(), "create table plugdb(key char(12), loc INTEGER)", &message)) {
    *error = "Create index table failed![" + message + "]";
    return false;
  }
  if (!sqlite::exec(db.get(), "create index ix_plugdb on plugdb(key)", &message)) {
    *error = "Create index table ix object failed![" + message + "]";
    return false;
  }
  if (!sqlite::exec(db.get(), "begin", &message)) {
    *error = "Create index table failed![" + message + "]";
    return false;
  }
  if (!insert_runs(db.get(), runs, error)) return false;
  if (!sqlite::exec(db.get(), "commit", &message)) {
    *error = "Create index table failed![" + message + "]";
    return false;
  }
  return true;
}

}  // namespace codetable
