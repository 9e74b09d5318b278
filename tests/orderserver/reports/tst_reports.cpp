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
        const QByteArray pdf = f.repo->reports.reportPdf(report, 0, QStringLiteral("MEHMET ÖZTÜRK"), varo::dateToSerial(QDate(2025, 1, 1)),
                                                 varo::dateToSerial(QDate(2027, 12, 31)));
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.size() > 1000);
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->reports.reportPdf(3, 0, {}, 0, 0));
    }

    void stateCountsCoverEveryOrder()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        const StateCounts c = f.repo->reports.stateCounts(s);
        QCOMPARE(c.Alindi + c.Onaylandi + c.Goruldu + c.ParcaliHazirlandi + c.Hazirlandi + c.SevkEdildi,
                 scalar(f.db->connection(), "SELECT COUNT(*) FROM siparis").toInt());
    }

    // A representative's counts and lists stay within his own customers;
    // a number no button sends is refused rather than answered with nobody.
    void representativeSeesOwnCustomers()
    {
        Session rep;
        rep.MusteriTipi = 1;
        rep.SaticiNo = 1;
        const StateCounts c = f.repo->reports.stateCounts(rep);
        QCOMPARE(c.Alindi + c.Onaylandi + c.Goruldu + c.ParcaliHazirlandi + c.Hazirlandi + c.SevkEdildi,
                 scalar(f.db->connection(), "SELECT COUNT(*) FROM siparis o JOIN cari c ON c.carino = o.carino WHERE c.saticino = 1").toInt());
        const Table received = f.repo->reports.customersByState(rep, 2);
        QVERIFY(received->recordCount() > 0);
        for (int i = 0; i < received->recordCount(); ++i) {
            const int carino = int(received->fieldByName(QStringLiteral("CARINO"))->intAt(i));
            QCOMPARE(scalar(f.db->connection(), "SELECT saticino FROM cari WHERE carino = ?", {carino}).toInt(), 1);
            QVERIFY(received->fieldByName(QStringLiteral("ALINDI"))->intAt(i) > 0);
        }
        for (int n : {0, 8, -1})
            QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->reports.customersByState(rep, n));
        QCOMPARE(f.repo->basket.basketCount(rep),
                 scalar(f.db->connection(), "SELECT COUNT(DISTINCT b.carino) FROM sepet b JOIN cari c ON c.carino = b.carino "
                                            "WHERE c.saticino = 1").toInt());
    }
};

QTEST_MAIN(TestReportData)
#include "tst_reports.moc"
