// An SQLite connection and a prepared statement, each closed (finalized) by the one object that
// owns it. Header only: the programs that use SQLite link it, the platform library does not.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace platform::sqlite {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Opens `path` with the sqlite3_open_v2 `flags`; empty when it cannot, with SQLite's reason in
// `message` when given. SQLite hands back a connection even when opening fails: it is closed here.
inline Database open(const std::string& path, int flags, std::string* message = nullptr) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Database db(raw);
  if (rc == SQLITE_OK) return db;
  if (message != nullptr) *message = db != nullptr ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
  return nullptr;
}

// Prepares `sql` on `db`; empty when it does not compile (sqlite3_errmsg tells why).
inline Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return nullptr;
  }
  return Statement(raw);
}

// Runs statements without parameters; false with SQLite's message in `message` when given.
inline bool exec(sqlite3* db, const char* sql, std::string* message = nullptr) {
  char* text = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &text) == SQLITE_OK) return true;
  if (message != nullptr) *message = text != nullptr ? text : sqlite3_errmsg(db);
  sqlite3_free(text);
  return false;
}

}  // namespace platform::sqlite
