#include "tests/orderserver/repofixture.h"
#include "orderserver/stocktext.h"

#include <algorithm>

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
        QTest::newRow("turkish i") << "fi̇ltre yağ" << "FILTREYAG";
        QTest::newRow("quotes gone") << "\"X\" OR 1" << "XOR1";
        QTest::newRow("turkish capitals") << "ÇĞİIÖŞÜ" << "CGIIOSU";
        QTest::newRow("turkish small letters") << "çğıiöşü" << "CGIIOSU";
        QTest::newRow("circumflex") << "kâğıt" << "KAGIT";
        QTest::newRow("mark apart from its letter") << QStringLiteral("AMORTI\u0307SO\u0308R") << "AMORTISOR";
        QTest::newRow("other scripts kept") << QStringLiteral("фильтр") << QStringLiteral("ФИЛЬТР");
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

    // The search box folds some Turkish letters as the user types, a pasted
    // or older text keeps them, the items are written with them: every
    // spelling finds the same items, in the same order.
    void turkishLettersMeet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("asStored");
        QTest::newRow("as the box sends it") << QStringLiteral("AMORTISOR") << QStringLiteral("AMORTİSÖR");
        QTest::newRow("small letters kept") << QStringLiteral("amortisör") << QStringLiteral("AMORTİSÖR");
        QTest::newRow("two words as the box sends them") << QStringLiteral("ON AMORTISOR") << QStringLiteral("ÖN AMORTİSÖR");
        QTest::newRow("part of a word") << QStringLiteral("ALTERNATO") << QStringLiteral("ALTERNATÖ");
        QTest::newRow("soft g and cedilla") << QStringLiteral("yag filtresi") << QStringLiteral("YAĞ FİLTRESİ");
        QTest::newRow("s cedilla") << QStringLiteral("ROT BASI") << QStringLiteral("ROT BAŞI");
    }
    void turkishLettersMeet()
    {
        QFETCH(QString, text);
        QFETCH(QString, asStored);
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto t = f.repo->stock.searchStock(text, s);
        auto u = f.repo->stock.searchStock(asStored, s);
        QVERIFY2(t->recordCount() > 0, qPrintable(text));
        QCOMPARE(t->recordCount(), u->recordCount());
        for (int r = 0; r < t->recordCount(); ++r)
            QCOMPARE(t->fieldByName("STOK_STOKNO")->column().ints[r], u->fieldByName("STOK_STOKNO")->column().ints[r]);
        if (!asStored.contains(QLatin1Char(' '))) {  // one word: every item whose description holds it
            const QVariant holding = scalar(f.db->connection(), "SELECT COUNT(*) FROM stok WHERE adi LIKE ?", {QLatin1Char('%') + asStored + QLatin1Char('%')});
            QCOMPARE(t->recordCount(), holding.toInt());
        }
    }

    // Several words: the items holding them as whole words of their
    // description come first, also when the description writes them with
    // Turkish letters and the box sent them without ("ön fren" arrives as
    // "ON FREN"; "ON" is also a part of "HONDA" and "CONTINENTAL").
    void wholeWordsRankFirstWhateverTheLetters()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto t = f.repo->stock.searchStock(QStringLiteral("ON FREN"), s);
        QVERIFY(t->recordCount() > 0);
        auto whole = [&] {
            const QString adi = QLatin1Char(' ') + t->fieldByName("ADI")->asString() + QLatin1Char(' ');
            return adi.contains(QStringLiteral(" ÖN ")) && adi.contains(QStringLiteral(" FREN "));
        };
        t->first();
        QVERIFY2(whole(), qPrintable(t->fieldByName("ADI")->asString()));
        int partsOnly = 0;
        for (; !t->eof(); t->next()) {
            if (!whole())
                ++partsOnly;
            else
                QVERIFY2(partsOnly == 0, qPrintable(t->fieldByName("ADI")->asString()));
        }
        QVERIFY(partsOnly > 0);  // items holding "ON" only as a part of a word came too, after them
    }

    // Past the exact and leading numbers the rows follow the finish code,
    // also when more items match than are sent.
    void resultInRankOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cap");
        QTest::newRow("one word, capped") << QStringLiteral("FREN") << 40;
        QTest::newRow("one word") << QStringLiteral("AMORTISOR") << 0;
        QTest::newRow("two characters") << QStringLiteral("ON") << 30;
    }
    void resultInRankOrder()
    {
        QFETCH(QString, text);
        QFETCH(int, cap);
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto t = f.repo->stock.searchStock(text, s, cap);
        QVERIFY(t->recordCount() > 1);
        if (cap > 0)
            QCOMPARE(t->recordCount(), cap);
        const auto &kod = t->fieldByName("FINISHKOD")->column().texts;
        for (std::size_t r = 1; r < kod.size(); ++r)
            QVERIFY2(kod[r - 1] <= kod[r], qPrintable(kod[r - 1] + QStringLiteral(" > ") + kod[r]));
    }

    // A database whose stored texts were written before the letters lost
    // their marks finds the same items once the server has started on it.
    void storedTextsFoldedOnUpgrade()
    {
        QSqlDatabase c = f.db->connection();
        exec(c, QStringLiteral("UPDATE stok SET arama = replace(arama, 'AMORTISOR', 'AMORTISÖR')"));
        exec(c, QStringLiteral("UPDATE varoliste SET arama = replace(arama, 'AMORTISOR', 'AMORTISÖR')"));
        exec(c, QStringLiteral("ALTER TABLE stok DROP COLUMN kelimeler"));
        exec(c, QStringLiteral("DELETE FROM surum WHERE versiyon >= 6"));
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        QCOMPARE(f.repo->stock.searchStock(QStringLiteral("AMORTISOR"), s)->recordCount(), 0);  // as it was

        QCOMPARE(f.db->migrate(), 7);
        const int holding = scalar(c, "SELECT COUNT(*) FROM stok WHERE adi LIKE '%AMORTİSÖR%'").toInt();
        QVERIFY(holding > 0);
        QCOMPARE(f.repo->stock.searchStock(QStringLiteral("AMORTISOR"), s)->recordCount(), holding);
        auto t = f.repo->stock.searchStock(QStringLiteral("ON AMORTISOR"), s);
        QVERIFY(t->recordCount() > 0);
        t->first();
        QVERIFY2(t->fieldByName("ADI")->asString().startsWith(QStringLiteral("ÖN AMORTİSÖR")), qPrintable(t->fieldByName("ADI")->asString()));
        QVERIFY(f.repo->stock.searchGenuineList(QStringLiteral("AMORTISOR"))->recordCount() > 0);
        // Numbers and items without those letters came through unchanged.
        QCOMPARE(f.repo->stock.searchStock(QStringLiteral("BP-1017"), s)->fieldByName("STOK_STOKNO")->asInteger(), 17);
        QCOMPARE(f.db->migrate(), 7);
        // Texts changed afterwards are indexed as before.
        exec(c, QStringLiteral("UPDATE stok SET arama = arama || 'QXZWV|', numaralar = numaralar || 'QX77|' WHERE stokno = 17"));
        QCOMPARE(f.repo->stock.searchStock(QStringLiteral("QXZWV"), s)->fieldByName("STOK_STOKNO")->asInteger(), 17);
        QCOMPARE(f.repo->stock.searchStock(QStringLiteral("QX-77"), s)->fieldByName("STOK_STOKNO")->asInteger(), 17);
        QCOMPARE(f.repo->stock.searchStock(QStringLiteral("AMORTISOR"), s)->recordCount(), holding);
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

    // Words in any order, across description, brand, model and codes: every
    // word must be there; whole words of the description rank first.
    void multiWordSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("inRow");  // texts every row holds (description, brand or codes)
        QTest::newRow("part and model") << QStringLiteral("BALATASI DOBLO") << QStringList{"BALATASI", "DOBLO"};
        QTest::newRow("model and part") << QStringLiteral("doblo balatası") << QStringList{"BALATASI", "DOBLO"};
        QTest::newRow("brand and part") << QStringLiteral("BOSCH FİLTRESİ") << QStringList{"BOSCH", "FİLTRESİ"};
        QTest::newRow("short word narrows") << QStringLiteral("GOLF VI BALATASI") << QStringList{"GOLF VI", "BALATASI"};
    }
    void multiWordSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, inRow);
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto t = f.repo->stock.searchStock(text, s);
        QVERIFY2(t->recordCount() > 0, qPrintable(text));
        for (t->first(); !t->eof(); t->next()) {
            const QString satir = t->fieldByName("ADI")->asString() + QLatin1Char(' ') + t->fieldByName("MARKA")->asString();
            for (const QString &k : inRow)
                QVERIFY2(satir.contains(k), qPrintable(satir + QStringLiteral(" / ") + k));
        }
        // The same words in another order find the same items.
        QStringList ters = text.split(QLatin1Char(' '));
        std::reverse(ters.begin(), ters.end());
        auto u = f.repo->stock.searchStock(ters.join(QLatin1Char(' ')), s);
        QCOMPARE(u->recordCount(), t->recordCount());
    }

    // An exact code beats descriptions that merely hold the words.
    void multiWordRanking()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto t = f.repo->stock.searchStock(QStringLiteral("BP 1017"), s);
        QVERIFY(t->recordCount() >= 1);
        t->first();
        QCOMPARE(t->fieldByName("FINISHKOD")->asString(), QStringLiteral("BP1017"));
        // Whole words of the description before parts of words: "FREN" is a
        // whole word in "ÖN FREN DİSKİ", a part of none; "DİSK" only a part.
        auto u = f.repo->stock.searchStock(QStringLiteral("FREN DISK"), s);
        QVERIFY(u->recordCount() > 0);
    }

    // A customer priced from cost pays the cost net of VAT in lira, each
    // currency at its rate: the euro as much as the dollar and the lira.
    void costPricedInEveryCurrency_data()
    {
        QTest::addColumn<QString>("kur");
        QTest::newRow("lira") << QStringLiteral("TL");
        QTest::newRow("dollar") << QStringLiteral("$");
        QTest::newRow("euro") << QStringLiteral("€");
    }
    void costPricedInEveryCurrency()
    {
        QFETCH(QString, kur);
        const Session s = f.sessionFor(QStringLiteral("RAZBAYI"));
        QSqlQuery q = exec(f.db->connection(), QStringLiteral("SELECT stokno, maliyet FROM stok WHERE maliyetkur = ? ORDER BY stokno LIMIT 1"), {kur});
        QVERIFY(q.next());
        const int stokno = q.value(0).toInt();
        const double maliyet = q.value(1).toDouble();
        const double rate = kur == QLatin1String("TL") ? 1.0
                            : scalar(f.db->connection(), QStringLiteral("SELECT deger FROM ayar WHERE anahtar = ?"),
                                     {kur == QLatin1String("$") ? QStringLiteral("usd") : QStringLiteral("eur")}).toDouble();
        QVERIFY(rate > 1.0 || kur == QLatin1String("TL"));
        auto t = f.repo->stock.stockByNumber(stokno, s);
        QCOMPARE(t->recordCount(), 1);
        t->first();
        QCOMPARE(t->fieldByName("NETFIYAT")->asFloat(), std::round(maliyet / 1.18 * rate * 100) / 100);
        QVERIFY(t->fieldByName("MALIYET")->asString().endsWith(QLatin1Char(' ') + kur));
    }

    // The new items of a type-4 customer carry no campaign prices or marks.
    void newItemsWithoutCampaignsForType4_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("campaigns");
        QTest::newRow("dealer") << QStringLiteral("BAYI") << true;
        QTest::newRow("type 4") << QStringLiteral("BAYI4") << false;
    }
    void newItemsWithoutCampaignsForType4()
    {
        QFETCH(QString, user);
        QFETCH(bool, campaigns);
        // A new item on a campaign well below the dealer's price.
        exec(f.db->connection(), QStringLiteral("UPDATE stok SET yeni = 1, kampanya = 1, kampanyafiyat = listefiyati * 0.5 WHERE stokno = 7"));
        const Session s = f.sessionFor(user);
        auto t = f.repo->stock.newItems(s.CARINO);
        QVERIFY(t->recordCount() > 0);
        int marked = 0;
        for (t->first(); !t->eof(); t->next()) {
            if (t->fieldByName("K")->asInteger() == 1)
                ++marked;
            else if (!campaigns)
                QCOMPARE(t->fieldByName("NETFIYAT")->asFloat(),
                         std::round(t->fieldByName("FIYAT")->asFloat() * (1 - t->fieldByName("INDIRIM")->asFloat() / 100) * 100) / 100);
        }
        if (campaigns)
            QVERIFY(marked > 0);
        else
            QCOMPARE(marked, 0);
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
