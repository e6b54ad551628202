#pragma once
// Cases of the target-table deletion, run against every engine: the same
// statements work on SQLite, MariaDB, PostgreSQL and Firebird.
#include "workbench/targetdeletion.h"
#include "db/connection.h"
#include "db/query.h"
#include <gtest/gtest.h>
#include <vector>

namespace movaro::test {

inline void dropTable(db::Connection& con, const QString& table)
{
    try {
        con.session().execute(QStringLiteral("DROP TABLE ") + table);
    } catch (const db::DbError&) {
    }
}

inline qint64 rowsIn(db::Connection& con, const QString& table)
{
    auto c = con.session().query(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    db::Row r;
    return c->fetch(r) ? r[0].toInt64() : -1;
}

// `rows` rows (id, name, qty); names and quantities repeat every 7 rows and
// every third quantity is NULL, so a table without a key holds exact duplicates.
inline void fillTable(db::Connection& con, const QString& table, bool withKey, int rows)
{
    dropTable(con, table);
    con.session().execute(QStringLiteral("CREATE TABLE %1 (id INTEGER%2, name VARCHAR(20), qty INTEGER)")
                              .arg(table, withKey ? QStringLiteral(" NOT NULL PRIMARY KEY") : QString()));
    auto ins = con.session().prepare(QStringLiteral("INSERT INTO %1 (id, name, qty) VALUES (?, ?, ?)").arg(table));
    con.session().beginTransaction();
    for (int i = 1; i <= rows; ++i) {
        const int k = withKey ? i : i % 7;
        ins->execute({db::Value(k), db::Value(QStringLiteral("row %1").arg(k % 7)),
                      k % 3 == 0 ? db::Value() : db::Value(k)});
    }
    con.session().commit();
}

struct DeletionRun {
    std::vector<qint32> updates;  // iPocDel at each report
    qint32 iPocet = 0, iPocDel = 0, iPocDes = 0;
};

inline DeletionRun deleteThrough(db::Connection& con, const QString& sql)
{
    db::Query q(&con);
    q.setSQL(sql);
    q.open();
    TargetDeletion del(q);
    DeletionRun run;
    del.onUpdate = [&run](const TargetDeletion& d) {
        EXPECT_EQ(d.iPocDes, TargetDeletion::kUpdateInterval);
        run.updates.push_back(d.iPocDel);
    };
    del.run();
    run.iPocet = del.iPocet;
    run.iPocDel = del.iPocDel;
    run.iPocDes = del.iPocDes;
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(q.isEmpty());
    return run;
}

// An empty table, 500 keyed rows, 500 rows without a key full of duplicates.
inline void checkDeletionCounts(db::Connection& con, const QString& table)
{
    fillTable(con, table, true, 0);
    DeletionRun r = deleteThrough(con, QStringLiteral("select * from ") + table);
    EXPECT_EQ(r.iPocet, 0);
    EXPECT_EQ(r.iPocDel, 0);
    EXPECT_TRUE(r.updates.empty());

    fillTable(con, table, true, 500);
    r = deleteThrough(con, QStringLiteral("select * from ") + table);
    EXPECT_EQ(r.iPocet, 500);
    EXPECT_EQ(r.iPocDel, 500);
    EXPECT_EQ(r.updates, (std::vector<qint32>{210, 420}));
    EXPECT_EQ(r.iPocDes, 80);
    EXPECT_EQ(rowsIn(con, table), 0);

    // Each step must take exactly one of the identical rows: a step that took
    // all of them would leave later steps with a row that is gone.
    fillTable(con, table, false, 500);
    r = deleteThrough(con, QStringLiteral("select * from ") + table);
    EXPECT_EQ(r.iPocet, 500);
    EXPECT_EQ(r.iPocDel, 500);
    EXPECT_EQ(rowsIn(con, table), 0);
    dropTable(con, table);
}

// A typed statement that filters: only its rows go.
inline void checkFilteredStatement(db::Connection& con, const QString& table)
{
    fillTable(con, table, false, 300);
    DeletionRun r = deleteThrough(con, QStringLiteral("select * from %1 where qty is null").arg(table));
    EXPECT_EQ(r.iPocet, 128);  // i % 7 in {0, 3, 6} for i in 1..300
    EXPECT_EQ(r.iPocDel, 128);
    EXPECT_EQ(rowsIn(con, table), 300 - r.iPocDel);
    auto c = con.session().query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE qty IS NULL").arg(table));
    db::Row row;
    ASSERT_TRUE(c->fetch(row));
    EXPECT_EQ(row[0].toInt64(), 0);
    dropTable(con, table);
}

// A row held by a reference stops the deletion there with the engine's error;
// the rows before it stay deleted.
inline void checkReferencedRowStops(db::Connection& con, const QString& parent, const QString& child)
{
    dropTable(con, child);
    fillTable(con, parent, true, 400);
    con.session().execute(QStringLiteral("CREATE TABLE %1 (pid INTEGER, FOREIGN KEY (pid) REFERENCES %2 (id))").arg(child, parent));
    con.session().execute(QStringLiteral("INSERT INTO %1 (pid) VALUES (250)").arg(child));
    db::Query q(&con);
    q.setSQL(QStringLiteral("select * from %1 order by id").arg(parent));
    q.open();
    TargetDeletion del(q);
    std::vector<qint32> updates;
    del.onUpdate = [&](const TargetDeletion& d) { updates.push_back(d.iPocDel); };
    EXPECT_THROW(del.run(), db::DbError);
    EXPECT_EQ(del.iPocet, 400);
    EXPECT_EQ(del.iPocDel, 249);
    EXPECT_EQ(updates, std::vector<qint32>{210});
    EXPECT_EQ(rowsIn(con, parent), 151);
    q.close();
    dropTable(con, child);
    dropTable(con, parent);
}

} // namespace movaro::test
