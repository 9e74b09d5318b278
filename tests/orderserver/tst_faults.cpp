#include "orderserver/database.h"
#include "orderserver/methods.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "tests/support/dbfixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <map>

using namespace varo::orderserver;

namespace {

// A disk that fills up on demand: the engine's own file layer, except that
// while `diskFull` is set every write fails as it does on a full disk
// (SQLite's unix layer turns ENOSPC into SQLITE_FULL just so). Registered as
// the default before the database is opened, so the server's connections use
// it without knowing.
std::atomic<bool> diskFull{false};
sqlite3_vfs g_fullVfs;
sqlite3_vfs *g_realVfs = nullptr;
// The real layer's file methods with writing replaced, one copy per set of
// methods the real layer hands out.
std::map<const sqlite3_io_methods *, sqlite3_io_methods> g_methods;
std::map<const sqlite3_io_methods *, const sqlite3_io_methods *> g_realMethods;

int fullWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    if (diskFull)
        return SQLITE_FULL;
    return g_realMethods.at(f->pMethods)->xWrite(f, data, amount, offset);
}

int fullOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    const int rc = g_realVfs->xOpen(g_realVfs, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !f->pMethods)
        return rc;
    auto [it, fresh] = g_methods.try_emplace(f->pMethods, *f->pMethods);
    if (fresh) {
        it->second.xWrite = fullWrite;
        g_realMethods[&it->second] = it->first;
    }
    f->pMethods = &it->second;
    return rc;
}

void installFullDisk()
{
    g_realVfs = sqlite3_vfs_find(nullptr);
    g_fullVfs = *g_realVfs;
    g_fullVfs.zName = "varo-full-disk";
    g_fullVfs.pNext = nullptr;
    g_fullVfs.xOpen = fullOpen;
    sqlite3_vfs_register(&g_fullVfs, 1);
}

}  // namespace

// A database that takes no writes (a read-only file, a full disk): every
// change is refused with a message the operator can act on, and baskets and
// orders stay as they were; reading goes on.
class TestFaults : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Repository> m_repo;
    std::unique_ptr<ServerMethods> m_methods;

    int number(const QString &sql) const
    {
        QSqlQuery q = exec(m_db->connection(), sql);
        return q.next() ? q.value(0).toInt() : 0;
    }
    QString state() const
    {
        return varo::testsupport::tableState(m_db->connection(), {"SELECT COUNT(*), COALESCE(SUM(miktar), 0), COALESCE(SUM(sec), 0) FROM sepet",
                                "SELECT COUNT(*), COALESCE(MAX(sirano), 0) FROM siparis",
                                "SELECT COUNT(*), COALESCE(SUM(miktar), 0), COALESCE(SUM(fiyat), 0) FROM siparissatir",
                                "SELECT COUNT(*) FROM postakutusu"});
    }
    static QJsonValue session(int carino)
    {
        return QJsonObject{{"type", "baglantiu.TSonucBilgisi"}, {"fields", QJsonObject{{"FCARINO", carino}, {"FSirano", 1}}}};
    }

private slots:
    void initTestCase()
    {
        installFullDisk();
        m_db = std::make_unique<Database>(DbConfig{m_dir.filePath("f.db"), {}});
        m_db->migrate();
        seedDatabase(*m_db, SeedOptions{300, 5, 20});
        m_repo = std::make_unique<Repository>(*m_db);
        m_methods = std::make_unique<ServerMethods>(*m_repo);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(m_methods->call("SepetEkle", {session(1), 1, i, "", "", 2, 18, 10, 0, 0, 0}).value("result").toInt(), 1);
    }

    void writeRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("params");
        const int line = number("SELECT MAX(sirano) FROM sepet WHERE carino = 1");
        const int orderLine = number("SELECT MAX(l.sirano) FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno WHERE o.carino = 1");
        QVERIFY(line && orderLine);
        for (const char *fault : {"read-only", "disk full"}) {
            auto row = [fault](const char *m, QJsonArray p) {
                QTest::addRow("%s: %s", fault, m) << QString::fromLatin1(fault) << QString::fromLatin1(m) << p;
            };
            row("SepetEkle", {session(1), 1, 7, "", "", 1, 18, 10, 0, 0, 0});
            row("SepetGuncelle", {session(1), 1, 1, "", "", 9, 18, 10, 0, 0, line});
            row("SepetSatirSil", {session(1), line, ""});
            row("SepetHepsiniSil", {session(1)});
            row("SepetSecimGuncelle", {line, 0});
            row("SiparisKaydet", {session(1), 1, 1, 1, "", 0, 1});
            row("BakiyeDegistir", {session(1), 0, 0, orderLine, 0, 0.5, ""});
            row("MailGonserCari", {"PC", "Yeni", "F", "A1", "A2", "I", "S", "T", "F", "V", "N", "Y", "K", "S", "M", "K"});
        }
    }
    void writeRefused()
    {
        QFETCH(QString, fault);
        QFETCH(QString, method);
        QFETCH(QJsonArray, params);
        const QString before = state();
        // Read-only: the engine refuses every write on this connection, as
        // it does for a file it may not write. Disk full: the writes reach
        // the file layer and fail there, at the commit at the latest.
        const bool readOnly = fault == "read-only";
        if (readOnly)
            exec(m_db->connection(), "PRAGMA query_only=ON");
        else
            diskFull = true;
        QString error;
        try {
            m_methods->call(method, params);
        } catch (const DbError &e) {
            error = QString::fromUtf8(e.what());
        }
        // Reading goes on meanwhile.
        const int lines = m_methods->run("SepetVer", {1}).table->recordCount();
        if (readOnly)
            exec(m_db->connection(), "PRAGMA query_only=OFF");
        diskFull = false;
        QVERIFY2(error.startsWith(readOnly ? QStringLiteral("Veritabanına yazılamıyor (salt okunur)")
                                           : QStringLiteral("Veritabanına yazılamıyor (disk dolu)")),
                 qPrintable(error));
        QCOMPARE(state(), before);
        QCOMPARE(lines, number("SELECT COUNT(*) FROM sepet WHERE carino = 1"));
    }

    // Once writable again the same order goes through whole; the commit
    // left the connection at its usual pace.
    void orderAfterwards()
    {
        const int lines = number("SELECT COUNT(*) FROM sepet WHERE carino = 1 AND sec = 1");
        QVERIFY(lines > 0);
        QVERIFY(m_methods->call("SiparisKaydet", {session(1), 1, 1, 1, "", 0, 1}).value("result").toBool());
        QCOMPARE(number("SELECT COUNT(*) FROM siparissatir WHERE siparisno = (SELECT MAX(sirano) FROM siparis)"), lines);
        QCOMPARE(number("PRAGMA synchronous"), 1);  // NORMAL
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
