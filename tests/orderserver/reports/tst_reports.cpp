/*
 * Tests the representatives' reports on a freshly seeded database. It checks that reports 6 and 7
 * come back as PDF bytes, that report number 3 is refused, and that the order state counts add up
 * to every row of siparis.
 */
#include "tests/orderserver/repofixture.h"

using namespace varo::orderserver;

// The representatives' summaries and printed reports.
class TestReportData : public QObject {
    Q_OBJECT

    varo::testsupport::RepoFixture f;

private slots:
    void initTestCase_data() { varo::testsupport::addEngineRows(); }
    void init() { f.open(QStringLiteral("varo_tst_reports")); }
    void cleanup() { f.close(); }

    void reportsArePdf_data()
    {
        QTest::addColumn<int>("report");
        QTest::newRow("receivables") << 6;
        QTest::newRow("purchase-sales") << 7;
    }
    void reportsArePdf()
    {
        QFETCH(int, report);
        // Both dates are passed through dateToSerial, and the span from 2025 to 2027 brackets the
        // seeded data.
        const QByteArray pdf = f.repo->reports.reportPdf(report, 0, QStringLiteral("MEHMET ÖZTÜRK"), varo::dateToSerial(QDate(2025, 1, 1)),
                                                 varo::dateToSerial(QDate(2027, 12, 31)));
        QVERIFY(pdf.startsWith("%PDF-"));
        // A body of at least 1000 bytes rules out an empty PDF shell.
        QVERIFY(pdf.size() > 1000);
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->reports.reportPdf(3, 0, {}, 0, 0));
    }

    void stateCountsCoverEveryOrder()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        const StateCounts c = f.repo->reports.stateCounts(s);
        // The six state counts for a dealer session must equal the count of all orders.
        QCOMPARE(c.Alindi + c.Onaylandi + c.Goruldu + c.ParcaliHazirlandi + c.Hazirlandi + c.SevkEdildi,
                 scalar(f.db->connection(), "SELECT COUNT(*) FROM siparis").toInt());
    }
};

QTEST_MAIN(TestReportData)
#include "tst_reports.moc"
