#pragma once
// SQL run on a file of the tests' own making, to lay out MBTiles files the format allows and
// hostile ones it does not.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace cruscotto::testing {

inline void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Rows without end, and never one that matches.
inline constexpr const char* endless =
    "(WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r WHERE n < 0)";

}  // namespace cruscotto::testing
