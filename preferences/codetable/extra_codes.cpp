/*
 * Keeps extra codes in an SQLite file with one table of (key, val, freq) rows indexed on (key,
 * val). CreateExtraCodes makes the file and its schema once. ReplaceExtraCodes relies on it, then
 * swaps the whole contents in a single transaction. ReadExtraCodes lists every row. Failures leave
 * a message in `error` as the step's text followed by SQLite's message in brackets.
 */
#include "extra_codes.h"

#include <sys/stat.h>

#include "platform/sqlite_handle.h"

namespace codetable {

namespace {

namespace sqlite = platform::sqlite;

// `error` may be null, in which case failures are only reported through the result.
bool run(sqlite3* db, const char* sql, const char* what, std::string* error) {
  std::string message;
  if (sqlite::exec(db, sql, &message)) return true;
  if (error != nullptr) *error = std::string(what) + "[" + message + "]";
  return false;
}

// Any kind of entry at the path counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// One prepared statement is reused: each row binds, steps and resets. It stops at the first
// failing row and leaves the rollback to the caller.
bool insert_all(sqlite3* db, const std::vector<ExtraCode>& codes, std::string* error) {
  const sqlite::Statement insert = sqlite::prepare(db, "insert into exdb values(?1, ?2, ?3)");
  if (insert == nullptr) {
    if (error != nullptr) *error = std::string("Insert extra code failed![") + sqlite3_errmsg(db) + "]";
    return false;
  }
  for (const ExtraCode& code : codes) {
    // SQLITE_STATIC needs the bound bytes to stay valid until the step. `code` lives in the
    // caller's vector throughout.
    sqlite3_bind_text(insert.get(), 1, code.key.data(), static_cast<int>(code.key.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert.get(), 2, code.value.data(), static_cast<int>(code.value.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert.get(), 3, code.count);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
      if (error != nullptr) *error = "Insert '" + code.key + "' failed![" + sqlite3_errmsg(db) + "]";
      return false;
    }
    sqlite3_reset(insert.get());
  }
  return true;
}

}  // namespace

bool CreateExtraCodes(const std::string& path, std::string* error) {
  // An existing file is used as it is; the table and index are made only in a new file.
  if (exists(path)) return true;
  const sqlite::Database db = sqlite::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (db == nullptr) {
    if (error != nullptr) *error = "Open extra code database " + path + " failed!";
    return false;
  }
  // The && chain creates the index only after the table exists.
  return run(db.get(), "create table exdb (key char(12), val char(64), freq integer)",
             "Create extra code table failed!", error) &&
         run(db.get(), "create index ix_exdb on exdb(key,val)", "Create extra code index failed!", error);
}

bool ReplaceExtraCodes(const std::string& path, const std::vector<ExtraCode>& codes, std::string* error) {
  if (!CreateExtraCodes(path, error)) return false;
  const sqlite::Database db = sqlite::open(path, SQLITE_OPEN_READWRITE);
  if (db == nullptr) {
    if (error != nullptr) *error = "Open extra code database " + path + " failed!";
    return false;
  }
  // "begin immediate" takes the write lock at once, so a competing writer fails here before any
  // row is deleted.
  if (!run(db.get(), "begin immediate", "Save extra codes failed!", error)) return false;
  if (run(db.get(), "delete from exdb where 1=1", "Clear extra codes failed!", error) &&
      insert_all(db.get(), codes, error) &&
      run(db.get(), "commit", "Save extra codes failed!", error)) {
    return true;
  }
  // The rollback's own failure is not reported, so `error` keeps the message of the step that
  // failed.
  run(db.get(), "rollback", "Save extra codes failed!", nullptr);
  return false;
}

bool ReadExtraCodes(const std::string& path, std::vector<ExtraCode>* codes, std::string* error) {
  codes->clear();
  const sqlite::Database db = sqlite::open(path, SQLITE_OPEN_READONLY);
  // The statement is prepared only when the open succeeded. Both failures give the same message.
  const sqlite::Statement select =
      db != nullptr ? sqlite::prepare(db.get(), "select key, val, freq from exdb") : nullptr;
  if (select == nullptr) {
    if (error != nullptr) *error = "List extra codes of " + path + " failed!";
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    // A NULL column becomes an empty string. The byte count keeps any embedded zero bytes.
    auto text = [&](int column) {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), column));
      return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(select.get(), column)))
                              : std::string();
    };
    codes->push_back({text(0), text(1), sqlite3_column_int64(select.get(), 2)});
  }
  // The loop ends on SQLITE_DONE or an error. On error, rows read before it remain in `codes`.
  if (rc != SQLITE_DONE) {
    if (error != nullptr) *error = "List extra codes of " + path + " failed!";
    return false;
  }
  return true;
}

}  // namespace codetable
