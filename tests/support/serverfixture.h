#pragma once

// The order server program on a seeded database, per engine row, for tests
// that talk to it over the wire. VARO_ORDERSERVER_BIN names the program.

#include "orderserver/seed.h"
#include "tests/support/dbfixture.h"

#include <QTemporaryDir>

#include <csignal>
#include <functional>

namespace varo::testsupport {

// The server program on a seeded database of one engine row, started in
// init() and kept running while the row's cases run; the next row's engine
// gets a server of its own.
class EngineServer {
public:
    struct Options {
        QString name;                    // names the database file and the PostgreSQL database
        varo::orderserver::SeedOptions seed;
        QStringList args;                // added to serve's own, "--compat" for example
        std::function<void(varo::orderserver::Database &)> prepare;  // after seeding, every start
    };
    explicit EngineServer(Options o) : m_o(std::move(o)) {}
    ~EngineServer() { stop(); }

    // For init(): the server for this row (`postgres` as the engine row gives
    // it). False, with the reason in `error`, when it did not come up; true
    // in `started` when it was (re)started now.
    bool ensure(const QString &postgres, QString *error, bool *started = nullptr)
    {
        if (started)
            *started = false;
        if (process.state() != QProcess::NotRunning && postgres == m_source)
            return true;
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(15000);
        }
        m_source = postgres;
        pg = postgres.isEmpty() ? postgres : ownPostgresDatabase(postgres, QStringLiteral("varo_tst_") + m_o.name);
        file = m_dir.filePath(QStringLiteral("%1-%2.db").arg(m_o.name, pg.isEmpty() ? "sqlite" : "pg"));
        {
            varo::orderserver::Database db(varo::orderserver::DbConfig{file, pg});
            db.migrate();
            if (db.isEmpty())
                varo::orderserver::seedDatabase(db, m_o.seed);
            if (m_o.prepare)
                m_o.prepare(db);
        }
        port = startServer(process, QStringLiteral(VARO_ORDERSERVER_BIN),
                           (pg.isEmpty() ? QStringList{"--db", file} : QStringList{"--postgres", pg}) + m_o.args, error,
                           &webPort);
        if (started)
            *started = !port.isEmpty();
        return !port.isEmpty();
    }

    // Ends the server as a service manager would; true when it left cleanly.
    bool stop()
    {
        if (process.state() == QProcess::NotRunning)
            return true;
        ::kill(pid_t(process.processId()), SIGTERM);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    varo::orderserver::DbConfig config() const { return varo::orderserver::DbConfig{file, pg}; }
    QString dir(const QString &name) const { return m_dir.filePath(name); }

    QProcess process;
    QString port, webPort;
    QString file;  // the SQLite file (also made on the PostgreSQL row, unused there)
    QString pg;    // this test's own PostgreSQL database, empty on SQLite

private:
    Options m_o;
    QTemporaryDir m_dir;
    QString m_source;  // the cluster's database `pg` was made from
};

}  // namespace varo::testsupport
