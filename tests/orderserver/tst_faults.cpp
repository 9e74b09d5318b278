#include "orderserver/database.h"
#include "orderserver/methods.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace varo::orderserver;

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
        QStringList parts;
        for (const char *sql : {"SELECT COUNT(*), COALESCE(SUM(miktar), 0), COALESCE(SUM(sec), 0) FROM sepet",
                                "SELECT COUNT(*), COALESCE(MAX(sirano), 0) FROM siparis",
                                "SELECT COUNT(*), COALESCE(SUM(miktar), 0), COALESCE(SUM(fiyat), 0) FROM siparissatir",
                                "SELECT COUNT(*) FROM postakutusu"}) {
            QSqlQuery q = exec(m_db->connection(), QString::fromLatin1(sql));
            q.next();
            for (int i = 0; i < q.record().count(); ++i)
                parts << q.value(i).toString();
        }
        return parts.join(QLatin1Char(' '));
    }
    static QJsonValue session(int carino)
    {
        return QJsonObject{{"type", "baglantiu.TSonucBilgisi"}, {"fields", QJsonObject{{"FCARINO", carino}, {"FSirano", 1}}}};
    }

private slots:
    void initTestCase()
    {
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
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("params");
        const int line = number("SELECT MAX(sirano) FROM sepet WHERE carino = 1");
        const int orderLine = number("SELECT MAX(l.sirano) FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno WHERE o.carino = 1");
        QVERIFY(line && orderLine);
        auto row = [](const char *m, QJsonArray p) { QTest::newRow(m) << QString::fromLatin1(m) << p; };
        row("SepetEkle", {session(1), 1, 7, "", "", 1, 18, 10, 0, 0, 0});
        row("SepetGuncelle", {session(1), 1, 1, "", "", 9, 18, 10, 0, 0, line});
        row("SepetSatirSil", {session(1), line, ""});
        row("SepetHepsiniSil", {session(1)});
        row("SepetSecimGuncelle", {line, 0});
        row("SiparisKaydet", {session(1), 1, 1, 1, "", 0, 1});
        row("BakiyeDegistir", {session(1), 0, 0, orderLine, 0, 0.5, ""});
        row("MailGonserCari", {"PC", "Yeni", "F", "A1", "A2", "I", "S", "T", "F", "V", "N", "Y", "K", "S", "M", "K"});
    }
    void writeRefused()
    {
        QFETCH(QString, method);
        QFETCH(QJsonArray, params);
        const QString before = state();
        // The engine refuses every write on this connection, as it does for
        // a file it may not write.
        exec(m_db->connection(), "PRAGMA query_only=ON");
        QString error;
        try {
            m_methods->call(method, params);
        } catch (const DbError &e) {
            error = QString::fromUtf8(e.what());
        }
        // Reading goes on meanwhile.
        const int lines = m_methods->run("SepetVer", {1}).table->recordCount();
        exec(m_db->connection(), "PRAGMA query_only=OFF");
        QVERIFY2(error.startsWith(QStringLiteral("Veritabanına yazılamıyor (salt okunur)")), qPrintable(error));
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
