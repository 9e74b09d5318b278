/*
 * Tests logins and the showcase data on a freshly seeded database. The login test checks the
 * session built for each seeded user type. The showcase tests check the opening screens, rates,
 * ticker and badges. The badge test first rewrites the new and campaign flags of the stock table,
 * then compares the badge counts with the expected values and with the length of the new-items
 * list.
 */
#include "tests/orderserver/repofixture.h"
#include "orderserver/stocktext.h"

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
        // Each seeded user name maps to a customer type from 0 to 4.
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
        // A computer that was never registered yields a session whose Varmi is false.
        QVERIFY(!f.repo->identity.sessionForComputer(QStringLiteral("UNKNOWN-PC")).Varmi);
        const Session s = f.sessionFor(user);
        QVERIFY(s.Varmi);
        QCOMPARE(s.ADI, user);
        QCOMPARE(s.MusteriTipi, type);
        QCOMPARE(s.AKTIF, 1);
        QCOMPARE(s.Version, 5);
        QVERIFY(s.CARINO > 0);
        QVERIFY(!s.SaticiAdi.isEmpty());
        // Registering a computer for a user that does not exist throws.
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
        // The opening screens include the two search keys that stand for the campaign and new-item
        // lists.
        QVERIFY(searches.contains(QStringLiteral("#KAMPANYA#")));
        QVERIFY(searches.contains(QStringLiteral("#YENİ#")));
        QVERIFY(f.repo->site.rates().first > 0);
        QVERIFY(!f.repo->site.tickerText().isEmpty());
        // The badges table carries 5 fields; badgeCounts reads field 1 as the new-item badge and
        // field 2 as the campaign badge.
        QCOMPARE(f.repo->site.badges(s)->fieldCount(), 5);
    }

    // The new and campaign badges count the flagged items as far as their
    // lists go; dealers of type 4 see no campaigns.
    void badgeCounts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("newItems");
        QTest::addColumn<int>("campaignItems");
        QTest::addColumn<int>("newBadge");
        QTest::addColumn<int>("campaignBadge");
        QTest::newRow("none flagged") << "BAYI" << 0 << 0 << 0 << 0;
        QTest::newRow("a few") << "BAYI" << 3 << 7 << 3 << 7;
        QTest::newRow("at the cap") << "BAYI" << kSearchRowCap << kSearchRowCap << kSearchRowCap << kSearchRowCap;
        // Badges stop at kSearchRowCap, so 100 or even a single item past the cap still show the
        // cap.
        QTest::newRow("over the cap") << "BAYI" << kSearchRowCap + 100 << kSearchRowCap + 1 << kSearchRowCap << kSearchRowCap;
        // A type 4 dealer's campaign badge stays 0 however many items carry the flag.
        QTest::newRow("type 4") << "BAYI4" << 5 << 9 << 5 << 0;
    }
    void badgeCounts()
    {
        QFETCH(QString, user);
        QFETCH(int, newItems);
        QFETCH(int, campaignItems);
        QFETCH(int, newBadge);
        QFETCH(int, campaignBadge);
        // Flagged from the other end as well, so the counts do not ride on the numbering.
        exec(f.db->connection(),
             QStringLiteral("UPDATE stok SET yeni = CASE WHEN stokno > (SELECT MAX(stokno) FROM stok) - ? THEN 1 ELSE 0 END, "
                            "kampanya = CASE WHEN stokno <= ? THEN 1 ELSE 0 END"),
             {newItems, campaignItems});
        const auto t = f.repo->site.badges(f.sessionFor(user));
        QCOMPARE(int(t->field(1)->intAt(0)), newBadge);
        QCOMPARE(int(t->field(2)->intAt(0)), campaignBadge);
        // The lists agree with their badges.
        QCOMPARE(f.repo->stock.newItems(f.sessionFor(user).CARINO)->recordCount(), newBadge);
    }
};

QTEST_MAIN(TestSiteData)
#include "tst_site.moc"
