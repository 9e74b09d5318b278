/*
 * Runs the account queries of the order-server repository against a fixture database, once for
 * each engine row that initTestCase_data adds. Each test opens the database named
 * varo_tst_accounts in init and closes it in cleanup. Statement balances are checked on movements
 * inserted by the test itself. Documents, customer lists and cards use sessions and data the
 * fixture provides.
 */
#include "tests/orderserver/repofixture.h"

using namespace varo::orderserver;

// Statements, the documents behind them and the customer cards.
class TestAccountData : public QObject {
    Q_OBJECT

    varo::testsupport::RepoFixture f;

private slots:
    // Every slot below runs once per engine row.
    void initTestCase_data() { varo::testsupport::addEngineRows(); }
    void init() { f.open(QStringLiteral("varo_tst_accounts")); }
    void cleanup() { f.close(); }

    void statementRunningBalance_data()
    {
        // Movements as "date debit credit" in the order they are entered;
        // the balances and marks as listed (by date).
        QTest::addColumn<QStringList>("movements");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QList<double>>("balances");
        QTest::addColumn<QStringList>("marks");
        // The balance is the running debit minus credit: 100, then 100−40 = 60, both positive and
        // marked B.
        QTest::newRow("invoice, then part paid") << QStringList{"2026-01-05 100 0", "2026-01-10 0 40"} << QString()
                                                << QList<double>{100, 60} << QStringList{"B", "B"};
        // Paying 150 against 100 gives −50, marked A.
        QTest::newRow("paid over") << QStringList{"2026-01-05 100 0", "2026-01-10 0 150"} << QString()
                                   << QList<double>{100, -50} << QStringList{"B", "A"};
        // A balance of exactly zero is marked with a blank.
        QTest::newRow("settled exactly") << QStringList{"2026-01-05 100.10 0", "2026-01-10 0 100.10"} << QString()
                                         << QList<double>{100.1, 0} << QStringList{"B", " "};
        // Entered out of order but listed by date: 50 first, then 50−30 = 20.
        QTest::newRow("by date, not by entry") << QStringList{"2026-02-01 0 30", "2026-01-01 50 0"} << QString()
                                               << QList<double>{50, 20} << QStringList{"B", "B"};
        // Compared with == below; plain double sums give 0.30000000000000004 for 0.1 + 0.2, so the
        // statement must keep cents exact.
        QTest::newRow("cents do not drift") << QStringList{"2026-01-01 0.1 0", "2026-01-02 0.2 0", "2026-01-03 0.3 0"} << QString()
                                            << QList<double>{0.1, 0.3, 0.6} << QStringList{"B", "B", "B"};
        // A start date after the first movement leaves it out and starts at zero: −20, then −20+10
        // = −10, both marked A.
        QTest::newRow("dated statement starts at zero") << QStringList{"2026-01-01 500 0", "2026-03-01 0 20", "2026-03-02 10 0"}
                                                        << QStringLiteral("2026-02-01") << QList<double>{-20, -10}
                                                        << QStringList{"A", "A"};
    }
    void statementRunningBalance()
    {
        QFETCH(QStringList, movements);
        QFETCH(QString, from);
        QFETCH(QList<double>, balances);
        QFETCH(QStringList, marks);
        QSqlDatabase db = f.db->connection();
        exec(db, "INSERT INTO cari (carino, carikod, cariadi) VALUES (9001, '120.99.001', 'EKSTRE DENEME')");
        for (const QString &m : movements) {
            const QStringList f = m.split(QLatin1Char(' '));
            exec(db, "INSERT INTO hareket (carino, tarih, vade, evrakno, turadi, borc, alacak) VALUES (9001, ?, ?, 'E1', 'Tahsilat', ?, ?)",
                 {f[0], f[0], f[1].toDouble(), f[2].toDouble()});
        }
        // An empty from gives serial 0, and those rows expect every movement listed.
        const double fromSerial = from.isEmpty() ? 0 : varo::dateToSerial(QDate::fromString(from, Qt::ISODate));
        auto t = f.repo->accounts.statement(9001, fromSerial);
        QCOMPARE(t->recordCount(), balances.size());
        for (int r = 0; r < balances.size(); ++r) {
            const double got = t->fieldByName(QStringLiteral("BAKIYE"))->doubleAt(r);
            QVERIFY2(got == balances[r], qPrintable(QString::number(got, 'g', 17)));  // to the cent, not nearly
            QCOMPARE(t->fieldByName(QStringLiteral("D"))->stringAt(r), marks[r]);
        }
    }

    void statementDocuments()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto ekstre = f.repo->accounts.statement(s.CARINO);
        QVERIFY(ekstre->recordCount() > 0);
        bool sawInvoice = false, sawCollection = false;
        for (ekstre->first(); !ekstre->eof(); ekstre->next()) {
            const QString kind = ekstre->fieldByName("TURADI")->asString();
            const int id = int(ekstre->fieldByName("IDNO")->asInteger());
            if (kind.contains(QLatin1String("Fatura")) && !sawInvoice) {
                sawInvoice = true;
                // Only the first invoice and the first collection met are checked.
                auto lines = f.repo->accounts.invoiceLines(s.CARINO, id);
                QVERIFY(lines->recordCount() > 0);
                auto foot = f.repo->accounts.invoiceFooter(id);
                QCOMPARE(foot->recordCount(), 1);
                QVERIFY(foot->fieldByName("KDVDAHIL")->asFloat() > foot->fieldByName("MATRAH")->asFloat());
                // The same invoice id asked for with another account number returns no lines.
                QCOMPARE(f.repo->accounts.invoiceLines(s.CARINO + 1, id)->recordCount(), 0);  // not another account's invoice
            }
            if (kind == QLatin1String("Tahsilat") && !sawCollection) {
                sawCollection = true;
                QCOMPARE(f.repo->accounts.collection(id)->recordCount(), 1);
            }
        }
        QVERIFY(sawInvoice);
        QVERIFY(sawCollection);
    }

    void customerSearch()
    {
        const Session rep = f.sessionFor(QStringLiteral("YONETICI"));
        // With an empty filter, the YONETICI session sees 20 customers in the fixture data.
        QCOMPARE(f.repo->accounts.customers(rep, QString())->recordCount(), 20);
        auto raz = f.repo->accounts.customers(rep, QStringLiteral("RAZ"));
        QCOMPARE(raz->recordCount(), 1);
        // A search text with a quote and SQL comment characters must find no customer.
        QCOMPARE(f.repo->accounts.customers(rep, QStringLiteral("' OR 1=1 --"))->recordCount(), 0);
    }

    void customerCard()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        // The card is looked up by sirano 0 and a computer name, and must carry a customer name.
        QVERIFY(f.repo->accounts.customerInfo(0, QStringLiteral("PC-BAYI")).value("CARIADI").toString().size() > 0);
        // The account state text starts with "carino=".
        QVERIFY(f.repo->accounts.accountState(s.CARINO).startsWith(QLatin1String("carino=")));
    }
};

QTEST_MAIN(TestAccountData)
#include "tst_accounts.moc"
