/*
 * Tests the SQLite wrappers: open gives a null Database and fills the message when the file cannot
 * be opened, exec reports SQLite's error text, and prepare gives null for a bad statement. A row
 * written through one connection is read back through a second, read-only one.
 */
#include "platform/sqlite_handle.h"

#include <gtest/gtest.h>

#include "platform/tests/test_support.h"

namespace platform::sqlite {
namespace {

using testing_support::TempDir;

TEST(SqliteHandle, AFileThatCannotBeOpenedGivesNoConnectionAndSaysWhy) {
  TempDir dir;
  std::string message;
  EXPECT_EQ(open((dir.path() / "missing.db").string(), SQLITE_OPEN_READONLY, &message), nullptr);
  EXPECT_EQ(message, "unable to open database file");
}

TEST(SqliteHandle, StatementsRunOnAnOpenedDatabaseAndItsErrorsAreReported) {
  TempDir dir;
  const std::string path = (dir.path() / "t.db").string();
  {
    // The block ends this connection before the read-only reopen.
    const Database db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_NE(db, nullptr);
    std::string message;
    EXPECT_TRUE(exec(db.get(), "create table t(v integer); insert into t values(7)", &message));
    EXPECT_FALSE(exec(db.get(), "insert into nowhere values(1)", &message));
    EXPECT_EQ(message, "no such table: nowhere");
    EXPECT_EQ(prepare(db.get(), "select v from nowhere"), nullptr);
  }
  // Reopened read-only, the row written before the first connection closed is there.
  const Database db = open(path, SQLITE_OPEN_READONLY);
  ASSERT_NE(db, nullptr);
  const Statement select = prepare(db.get(), "select v from t");
  ASSERT_NE(select, nullptr);
  // The single row is returned once, and the next step reports SQLITE_DONE.
  ASSERT_EQ(sqlite3_step(select.get()), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(select.get(), 0), 7);
  EXPECT_EQ(sqlite3_step(select.get()), SQLITE_DONE);
}

}  // namespace
}  // namespace platform::sqlite
