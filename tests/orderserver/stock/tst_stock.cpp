#include "tests/orderserver/repofixture.h"
#include "orderserver/stocktext.h"

using namespace varo::orderserver;

// Stock search, pricing and the showcase lists.
class TestStockData : public QObject {
    Q_OBJECT

    varo::testsupport::RepoFixture f;

private slots:
    void initTestCase_data() { varo::testsupport::addEngineRows(); }
    void init() { f.open(QStringLiteral("varo_tst_stock")); }
    void cleanup() { f.close(); }

    void normalizedText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("blank") << "BP 1234" << "BP1234";
        QTest::newRow("dash") << "BP-1234" << "BP1234";
        QTest::newRow("dot lower") << "bp.1234" << "BP1234";
        QTest::newRow("slash") << "bp/12 34" << "BP1234";
        QTest::newRow("turkish i") << "fi̇ltre yağ" << "FILTREYAĞ";
        QTest::newRow("quotes gone") << "\"X\" OR 1" << "XOR1";
    }
    void normalizedText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(normalizeSearchText(in).remove(QChar(0x307)), out);
    }

    void stockSearchFindsEverySpelling_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("as stored") << "BP1017";
        QTest::newRow("blank") << "BP 1017";
        QTest::newRow("dash") << "BP-1017";
        QTest::newRow("dot lower") << "bp.1017";
        QTest::newRow("slash") << "BP/10/17";
        QTest::newRow("barcode") << "8691000000629";  // 1000000000 + 17 * 37
        QTest::newRow("internal code") << "VR-000017";
    }
    void stockSearchFindsEverySpelling()
    {
        QFETCH(QString, text);
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto t = f.repo->stock.searchStock(text, s);
        QVERIFY(t->recordCount() >= 1);
        t->first();
        // The exact number comes first even when other items contain it.
        QCOMPARE(t->fieldByName("STOK_STOKNO")->asInteger(), 17);
        QCOMPARE(t->fieldByName("FINISHKOD")->asString(), QStringLiteral("BP1017"));
    }

    void stockSearchRowsAndPrices()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto t = f.repo->stock.searchStock(QStringLiteral("FREN BALATA"), s);
        QVERIFY(t->recordCount() > 10);
        QVERIFY(t->recordCount() <= kSearchRowCap);
        for (t->first(); !t->eof(); t->next()) {
            QVERIFY(t->fieldByName("ADI")->asString().contains(QStringLiteral("FREN BALATA")));
            const double fiyat = t->fieldByName("FIYAT")->asFloat();
            const double net = t->fieldByName("NETFIYAT")->asFloat();
            const double kdv = t->fieldByName("KDV")->asFloat();
            QVERIFY(net <= fiyat);
            QCOMPARE(t->fieldByName("KDVDAHIL")->asFloat(), std::round(net * (1 + kdv / 100) * 100) / 100);
            QVERIFY(t->fieldByName("MALIYET")->asString().contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d (TL|\\$|€)$"))));
        }
        // A three-letter text matching much of the catalogue stops at the cap.
        auto many = f.repo->stock.searchStock(QStringLiteral("ATE"), s, 25);
        QCOMPARE(many->recordCount(), 25);
    }

    void stockSearchHostileText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("sql quote") << "'; DROP TABLE stok; --" << false;
        QTest::newRow("fts syntax") << "FREN* OR NEAR(a b)" << false;
        QTest::newRow("like wildcards") << "%%%___" << false;
        QTest::newRow("one letter") << "B" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("10000 chars") << QString(10000, QLatin1Char('A')) << true;
    }
    void stockSearchHostileText()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->stock.searchStock(text, s));
        } else {
            auto t = f.repo->stock.searchStock(text, s);
            QCOMPARE(t->recordCount(), 0);
        }
        QCOMPARE(scalar(f.db->connection(), "SELECT COUNT(*) FROM stok").toInt(), 2000);
    }

    void costPricedCustomer()
    {
        const Session s = f.sessionFor(QStringLiteral("RAZBAYI"));
        QVERIFY(s.carikod.contains(QLatin1String("RAZ")));
        auto t = f.repo->stock.searchStock(QStringLiteral("BP1017"), s);
        QVERIFY(t->recordCount() >= 1);
        t->first();
        QCOMPARE(t->fieldByName("INDIRIM")->asFloat(), 0.0);
        QVERIFY(t->fieldByName("NETFIYAT")->asFloat() < t->fieldByName("FIYAT")->asFloat());
    }

    void showcaseLists()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        QVERIFY(f.repo->stock.newItems(s.CARINO)->recordCount() > 0);
        QVERIFY(f.repo->stock.campaignItems(s.CARINO, 0)->recordCount() > 0);
        QCOMPARE(f.repo->stock.campaignItems(s.CARINO, 4)->recordCount(), 0);
        QVERIFY(f.repo->stock.itemPicture(5).startsWith("\xFF\xD8"));
        QVERIFY(f.repo->stock.itemPicture(999999).isEmpty());
    }
};

QTEST_MAIN(TestStockData)
#include "tst_stock.moc"
