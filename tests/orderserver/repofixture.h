#pragma once

// A freshly seeded database and a Repository on it, for the tests of the
// server's data access areas. Runs on SQLite, and on PostgreSQL as well when
// VARO_TEST_POSTGRES_URL names a throw-away database (the test cluster of
// ./varo test): use varo::testsupport::addEngineRows() as initTestCase_data.

#include "orderserver/database.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "tests/support/dbfixture.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace varo::testsupport {

class RepoFixture {
public:
    // `name`: the test's own PostgreSQL database, so tests running at the
    // same time do not share tables. Call from init(); check
    // QTest::currentTestFailed() after it.
    void open(const QString &name)
    {
        using namespace varo::orderserver;
        QFETCH_GLOBAL(QString, postgres);
        DbConfig cfg;
        cfg.postgresUrl = postgres.isEmpty() ? postgres : ownPostgresDatabase(postgres, name);
        cfg.sqliteFile = m_dir.filePath(QStringLiteral("t%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
        db = std::make_unique<Database>(cfg);
        QCOMPARE(db->migrate(), 7);
        QCOMPARE(db->migrate(), 7);  // a second start changes nothing
        QVERIFY(db->isEmpty());
        seedDatabase(*db, SeedOptions{2000, 20, 60});
        repo = std::make_unique<Repository>(*db);
    }

    void close()
    {
        repo.reset();
        db.reset();
    }

    // The session of `user` logged in from a computer of its own.
    varo::orderserver::Session sessionFor(const QString &user)
    {
        const QString id = QStringLiteral("PC-") + user;
        repo->identity.registerComputer(id, user);
        return repo->identity.sessionForComputer(id);
    }

    std::unique_ptr<varo::orderserver::Database> db;
    std::unique_ptr<varo::orderserver::Repository> repo;

private:
    QTemporaryDir m_dir;
};

}  // namespace varo::testsupport
