#include "tests/orderserver/repofixture.h"

using namespace varo::orderserver;

// Logins, and the showcase around the lists.
class TestSiteData : public QObject {
    Q_OBJECT

    varo::testsupport::RepoFixture f;

private slots:
    void initTestCase_data() { varo::testsupport::addEngineRows(); }
    void init() { f.open(QStringLiteral("varo_tst_site")); }
    void cleanup() { f.close(); }

    void loginRecord_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("type");
        QTest::newRow("dealer") << "BAYI" << 0;
        QTest::newRow("representative") << "TEMSILCI" << 1;
        QTest::newRow("type 2") << "YONETICI" << 2;
        QTest::newRow("type 3") << "BAYI3" << 3;
        QTest::newRow("type 4") << "BAYI4" << 4;
    }
    void loginRecord()
    {
        QFETCH(QString, user);
        QFETCH(int, type);
        QVERIFY(!f.repo->identity.sessionForComputer(QStringLiteral("UNKNOWN-PC")).Varmi);
        const Session s = f.sessionFor(user);
        QVERIFY(s.Varmi);
        QCOMPARE(s.ADI, user);
        QCOMPARE(s.MusteriTipi, type);
        QCOMPARE(s.AKTIF, 1);
        QCOMPARE(s.Version, 5);
        QVERIFY(s.CARINO > 0);
        QVERIFY(!s.SaticiAdi.isEmpty());
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->identity.registerComputer(QStringLiteral("X"), QStringLiteral("NOBODY")));
    }

    void showcase()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        const auto screens = f.repo->site.openingScreens(false);
        QVERIFY(screens.size() >= 3);
        QVERIFY(screens.first().Resim.startsWith(QLatin1String("FFD8")));
        QStringList searches;
        for (const auto &o : screens)
            searches << o.Arama;
        QVERIFY(searches.contains(QStringLiteral("#KAMPANYA#")));
        QVERIFY(searches.contains(QStringLiteral("#YENİ#")));
        QVERIFY(f.repo->site.rates().first > 0);
        QVERIFY(!f.repo->site.tickerText().isEmpty());
        QCOMPARE(f.repo->site.badges(s)->fieldCount(), 5);
    }
};

QTEST_MAIN(TestSiteData)
#include "tst_site.moc"
