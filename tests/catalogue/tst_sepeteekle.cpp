/*
 * Checks the catalogue module's basket-add arithmetic and form filling without any GUI. It covers
 * two-place rounding, turning a cost text into a price, reading typed money text, line totals on
 * FiyatSatiri, quantity clamping, and which customer types may edit prices. The stock, new-items,
 * campaign and basket fillers each turn a one-record DataSet plus an Oturum session into a
 * SepeteEkleGorunum. The helpers at the top build those one-record sets, and each test feeds one
 * to a filler and calls goster() before reading totals where the opening total matters. The last
 * test checks the argument sets built for adding and for updating a basket line.
 */
#include "catalogue/para.h"
#include "catalogue/sepeteekle.h"
#include "protocol/dataset.h"

#include <QtTest>

using namespace varo;
using namespace varo::katalog;

namespace {

// One stock row as the search, new-items and campaign lists deliver it.
void stokSatiri(DataSet &d, int k, double fiyat, double indirim, double net, double kdvdahil,
                const QString &maliyet = QStringLiteral("12.50 $"))
{
    // These are the column names the stock fillers and SepetSatiriEkleArgumanlari read: FIYAT,
    // INDIRIM, NETFIYAT and KDVDAHIL are the amounts, K is the campaign flag the doldurma rows
    // switch between 0 and 1, and MALIYET is the cost text.
    d.setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32},
                    {QStringLiteral("BARKOD"), FieldType::WideString},
                    {QStringLiteral("ADI"), FieldType::WideString},
                    {QStringLiteral("MARKA"), FieldType::WideString},
                    {QStringLiteral("FINISHKOD"), FieldType::WideString},
                    {QStringLiteral("MODEL"), FieldType::WideString},
                    {QStringLiteral("KDV"), FieldType::Float},
                    {QStringLiteral("FIYAT"), FieldType::Float},
                    {QStringLiteral("INDIRIM"), FieldType::Float},
                    {QStringLiteral("NETFIYAT"), FieldType::Float},
                    {QStringLiteral("KDVDAHIL"), FieldType::Float},
                    {QStringLiteral("K"), FieldType::Int32},
                    {QStringLiteral("MALIYET"), FieldType::WideString}});
    // The four amount fields get a grouped, two-decimal display pattern before the set is opened.
    for (const char *n : {"FIYAT", "INDIRIM", "NETFIYAT", "KDVDAHIL"})
        d.fieldByName(QLatin1String(n))->setDisplayFormat(QStringLiteral("#,###,##0.00"));
    d.open();
    // One record is appended, edited and posted; it is the row every filler and argument builder
    // reads.
    d.appendRecord();
    d.edit();
    // Stock number 4711 and barcode 8690001 are what doldurma and argumanlar expect to get back.
    d.fieldByName(QStringLiteral("STOK_STOKNO"))->setValue(4711);
    d.fieldByName(QStringLiteral("BARKOD"))->setValue(QStringLiteral("8690001"));
    d.fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("FREN BALATASI"));
    d.fieldByName(QStringLiteral("MARKA"))->setValue(QStringLiteral("MRK"));
    d.fieldByName(QStringLiteral("FINISHKOD"))->setValue(QStringLiteral("FB-1"));
    d.fieldByName(QStringLiteral("MODEL"))->setValue(QStringLiteral("M1"));
    d.fieldByName(QStringLiteral("KDV"))->setValue(18.0);
    d.fieldByName(QStringLiteral("FIYAT"))->setValue(fiyat);
    d.fieldByName(QStringLiteral("INDIRIM"))->setValue(indirim);
    d.fieldByName(QStringLiteral("NETFIYAT"))->setValue(net);
    d.fieldByName(QStringLiteral("KDVDAHIL"))->setValue(kdvdahil);
    d.fieldByName(QStringLiteral("K"))->setValue(k);
    // MALIYET defaults to 12.50 $; with usdKur 30 the RAZ rows turn it into a price of 317.80.
    d.fieldByName(QStringLiteral("MALIYET"))->setValue(maliyet);
    d.post();
}

// Builds a one-record basket line from list price birim, discounted unit price net, discount rate
// indirim and quantity miktar, using the same stock identity as stokSatiri.
void sepetSatiri(DataSet &d, double birim, double net, double indirim, double miktar)
{
    d.setFieldDefs({{QStringLiteral("STOKNO"), FieldType::Int32},
                    {QStringLiteral("SIRANO"), FieldType::Int32},
                    {QStringLiteral("BARKOD"), FieldType::WideString},
                    {QStringLiteral("STOKADI"), FieldType::WideString},
                    {QStringLiteral("MARKA"), FieldType::WideString},
                    {QStringLiteral("FINISHKOD"), FieldType::WideString},
                    {QStringLiteral("MODEL"), FieldType::WideString},
                    {QStringLiteral("KDV"), FieldType::Float},
                    {QStringLiteral("BIRIMFIYAT"), FieldType::Float},
                    {QStringLiteral("NETBIRIMFIYAT"), FieldType::Float},
                    {QStringLiteral("INDIRIMORANI1"), FieldType::Float},
                    {QStringLiteral("MIKTAR"), FieldType::Float}});
    d.open();
    d.appendRecord();
    d.edit();
    d.fieldByName(QStringLiteral("STOKNO"))->setValue(4711);
    // SIRANO 77 comes back as g.sirano, and the same 77 is passed as sepetsirano in argumanlar.
    d.fieldByName(QStringLiteral("SIRANO"))->setValue(77);
    d.fieldByName(QStringLiteral("BARKOD"))->setValue(QStringLiteral("8690001"));
    d.fieldByName(QStringLiteral("STOKADI"))->setValue(QStringLiteral("FREN BALATASI"));
    d.fieldByName(QStringLiteral("MARKA"))->setValue(QStringLiteral("MRK"));
    d.fieldByName(QStringLiteral("FINISHKOD"))->setValue(QStringLiteral("FB-1"));
    d.fieldByName(QStringLiteral("MODEL"))->setValue(QStringLiteral("M1"));
    d.fieldByName(QStringLiteral("KDV"))->setValue(18.0);
    d.fieldByName(QStringLiteral("BIRIMFIYAT"))->setValue(birim);
    d.fieldByName(QStringLiteral("NETBIRIMFIYAT"))->setValue(net);
    d.fieldByName(QStringLiteral("INDIRIMORANI1"))->setValue(indirim);
    d.fieldByName(QStringLiteral("MIKTAR"))->setValue(miktar);
    d.post();
}

}  // namespace

// Each private slot is a test; a slot named x_data supplies the rows that QtTest runs slot x once
// for, read with QFETCH or compared by column name with QTEST.
class TstSepeteEkle : public QObject {
    Q_OBJECT
private slots:
    void yuvarla_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("sonuc");
        // Half-cent cases: 0.505 → 0.51 and -0.125 → -0.13 rule out rounding half to even, which
        // would give 0.50 and -0.12, and the negative rows show rounding away from zero rather
        // than upward.
        QTest::newRow("half up") << 2.675 << 2.68;
        QTest::newRow("half away from zero, negative") << -2.675 << -2.68;
        QTest::newRow("below one") << 0.505 << 0.51;
        QTest::newRow("below one, negative") << -0.125 << -0.13;
        QTest::newRow("zero") << 0.0 << 0.0;
        // 1234567.895 must become 1234567.90, compared as 1234567.9, so a large magnitude still
        // rounds at the cent.
        QTest::newRow("thousands") << 1234567.895 << 1234567.9;
        QTest::newRow("already two places") << 317.8 << 317.8;
    }
    void yuvarla()
    {
        QFETCH(double, x);
        QFETCH(double, sonuc);
        // QCOMPARE on doubles uses QtTest's fuzzy comparison, so results must agree to that
        // precision, not bit for bit.
        QCOMPARE(IkiHaneyeYuvarla(x), sonuc);
    }

    void maliyet_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("okunur");
        QTest::addColumn<double>("sonuc");
        // The expected costs equal amount × rate ÷ 1.18, rounded to two places: 12.50 × 30 = 375,
        // ÷ 1.18 ≈ 317.80; 8.00 × 32 = 256, ÷ 1.18 ≈ 216.95; lira uses no rate, so 11.80 ÷ 1.18 =
        // 10.00.
        QTest::newRow("dollar at 30") << QStringLiteral("12.50 $") << true << 317.80;
        QTest::newRow("euro at 32") << QStringLiteral("8.00 €") << true << 216.95;
        QTest::newRow("lira") << QStringLiteral("11.80 TL") << true << 10.0;
        // With both marks present the euro rate applies: 11.80 × 32 = 377.60, and ÷ 1.18 = 320.00.
        QTest::newRow("both marks: euro wins") << QStringLiteral("11.80 $ €") << true << 320.0;
        // Text without a readable number gives an empty optional instead of zero.
        QTest::newRow("no number") << QStringLiteral("? $") << false << 0.0;
    }
    void maliyet()
    {
        QFETCH(QString, metin);
        QFETCH(bool, okunur);
        QFETCH(double, sonuc);
        // The second and third arguments are the dollar and euro rates, 30 and 32, as the row
        // names say.
        const auto c = MaliyetFiyatiHesapla(metin, 30.0, 32.0);
        QCOMPARE(c.has_value(), okunur);
        // The value is dereferenced only when a result is expected, because an empty optional has
        // none.
        if (okunur)
            QCOMPARE(*c, sonuc);
    }

    // What a price or discount field reads from the typed text.
    void paraMetni_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("okunur");
        QTest::addColumn<double>("sonuc");
        // A lone dot with digits after it is a decimal point (12.5, 1234.56). When a comma is
        // present it is the decimal mark, and any dots beside it must be thousands groups of
        // three, as in 1.234,56. Several dots without a comma are read as groups (1.234.567).
        QTest::newRow("decimal point") << QStringLiteral("12.5") << true << 12.5;
        QTest::newRow("decimal point, two places") << QStringLiteral("1234.56") << true << 1234.56;
        QTest::newRow("decimal comma") << QStringLiteral("12,5") << true << 12.5;
        QTest::newRow("as shown") << QStringLiteral("1.234,56") << true << 1234.56;
        QTest::newRow("groups only") << QStringLiteral("1.234.567") << true << 1234567.0;
        QTest::newRow("whole") << QStringLiteral(" 250 ") << true << 250.0;
        // Surrounding spaces are ignored, and a missing integer part reads as zero, so ,50 gives
        // 0.5.
        QTest::newRow("leading point") << QStringLiteral(",50") << true << 0.5;
        QTest::newRow("negative") << QStringLiteral("-12.5") << true << -12.5;
        // 12.5,00 fails because, with a comma present, the dot must start a three-digit group.
        // 1.23.4 fails because its groups are not three digits, and a second comma fails too.
        QTest::newRow("bad groups beside comma") << QStringLiteral("12.5,00") << false << 0.0;
        QTest::newRow("two commas") << QStringLiteral("1,2,3") << false << 0.0;
        QTest::newRow("bad groups") << QStringLiteral("1.23.4") << false << 0.0;
        QTest::newRow("letters") << QStringLiteral("12a") << false << 0.0;
        // Empty text and a lone minus give no value, so an empty edit is never read as zero.
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("minus alone") << QStringLiteral("-") << false << 0.0;
    }
    void paraMetni()
    {
        QFETCH(QString, metin);
        QFETCH(bool, okunur);
        QFETCH(double, sonuc);
        const auto v = paraMetniOku(metin);
        QCOMPARE(v.has_value(), okunur);
        if (okunur)
            QCOMPARE(*v, sonuc);
    }

    void tutar_data()
    {
        QTest::addColumn<double>("birim");
        QTest::addColumn<double>("indoran");
        QTest::addColumn<int>("adet");
        QTest::addColumn<double>("indtutar");
        QTest::addColumn<double>("kdvdahil");
        QTest::addColumn<double>("genel");
        // A 0.0001 % discount on 10.005 is about 0.000001, which rounds to 0.00, so the discounted
        // price stays at an unrounded 10.005; with VAT, 10.005 × 1.18 = 11.8059 rounds to 11.81.
        QTest::newRow("tiny discount leaves price unrounded")
            << 10.005 << 0.0001 << 1 << 10.005 << 11.81 << 11.81;
        // 100 × 1.18 = 118 per unit, and two units give 236.
        QTest::newRow("no discount") << 100.0 << 0.0 << 2 << 100.0 << 118.0 << 236.0;
        // 12.5 % of 33.33 is 4.16625, rounded to 4.17 and then subtracted to give 29.16; × 1.18 =
        // 34.4088 → 34.41, and three units give 103.23.
        QTest::newRow("discount rounded before subtracting")
            << 33.33 << 12.5 << 3 << 29.16 << 34.41 << 103.23;
    }
    void tutar()
    {
        QFETCH(double, birim);
        QFETCH(double, indoran);
        QFETCH(int, adet);
        // Only the VAT rate, list price, discount rate and quantity are set; TutarHesapla derives
        // the discounted price, the VAT-inclusive price and the line total from them.
        FiyatSatiri p;
        p.kdvoran = 18;
        p.birimfiyat = birim;
        p.indoran = indoran;
        p.adet = adet;
        p.TutarHesapla();
        // QTEST compares each value against the current row's column of the given name.
        QTEST(p.indtutar, "indtutar");
        QTEST(p.kdvdahiltutar, "kdvdahil");
        QTEST(p.geneltutar, "genel");
    }

    void adetSiniri_data()
    {
        QTest::addColumn<int>("yeni");
        QTest::addColumn<int>("sonuc");
        // adetDegistir clamps the quantity to 1..10000: 0 and -5 become 1, and 10001 becomes
        // 10000.
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("above max") << 10001 << 10000;
        QTest::newRow("inside") << 3 << 3;
    }
    void adetSiniri()
    {
        QFETCH(int, yeni);
        QFETCH(int, sonuc);
        FiyatSatiri p;
        p.adetDegistir(yeni);
        QCOMPARE(p.adet, sonuc);
    }

    // Which edits a customer type can type into.
    void fiyatKilidi_data()
    {
        // Of types 0 to 4, only 1 and 2 open the price edits and only type 4 cannot see campaign
        // items; the third check shows that cost visibility follows the same types as the price
        // lock.
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("acik");
        QTest::addColumn<bool>("kampanya");
        QTest::newRow("0") << 0 << false << true;
        QTest::newRow("1") << 1 << true << true;
        QTest::newRow("2") << 2 << true << true;
        QTest::newRow("3") << 3 << false << true;
        QTest::newRow("4") << 4 << false << false;
    }
    void fiyatKilidi()
    {
        QFETCH(int, tip);
        QFETCH(bool, acik);
        QFETCH(bool, kampanya);
        DataSet d;
        // The prices in this stock row play no part here; only fiyatAcik is read from the filled
        // form.
        stokSatiri(d, 0, 100, 10, 90, 106.2);
        Oturum o;
        o.musteriTipi = tip;
        QCOMPARE(stoktanDoldur(d, o).fiyatAcik, acik);
        QCOMPARE(kampanyaGorur(tip), kampanya);
        QCOMPARE(maliyetGorur(o), acik);
    }

    // An account code containing RAZ is enough to see the cost, with the customer type left at the
    // Oturum default.
    void razMaliyetiGorur()
    {
        Oturum o;
        o.carikod = QStringLiteral("120.RAZ.01");
        QVERIFY(maliyetGorur(o));
    }

    void doldurma_data()
    {
        // kaynak picks the filler (0 stock, 1 new items, 2 campaign list), k is the row's K flag,
        // and carikod is the session's account code.
        QTest::addColumn<int>("kaynak");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("carikod");
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<double>("birim");
        QTest::addColumn<double>("indoran");
        QTest::addColumn<double>("indtutar");
        QTest::addColumn<double>("kdvdahil");
        QTest::addColumn<double>("ilkToplam");
        // FIYAT 100, INDIRIM 10, NETFIYAT 90, KDVDAHIL 106.20, KDV 18.
        QTest::newRow("stock, ordinary") << 0 << 0 << QString() << QStringLiteral("İndirim:  % 10,00")
                                         << 100.0 << 10.0 << 90.0 << 106.2 << 106.2;
        // In the stock filler a campaign row (K=1) gets discount rate 0 and the Kampanyalı
        // caption, while the discounted price still comes from NETFIYAT 90.
        QTest::newRow("stock, campaign keeps discount 0")
            << 0 << 1 << QString() << QStringLiteral("Kampanyalı") << 100.0 << 0.0 << 90.0 << 106.2 << 106.2;
        // For RAZ the price becomes the cost, 12.50 $ × 30 ÷ 1.18 = 317.80, with no discount taken
        // off, so the discounted price is also 317.80 and the caption reads % 0. With VAT that is
        // 317.80 × 1.18 = 375.00, while the stored rate stays at INDIRIM 10.
        QTest::newRow("stock, RAZ takes the cost, keeps the discount rate")
            << 0 << 0 << QStringLiteral("RAZ01") << QStringLiteral("İndirim:  % 0") << 317.8 << 10.0 << 317.8
            << 375.0 << 375.0;
        // Unlike the stock filler, the new-items filler keeps INDIRIM 10 on a campaign row.
        QTest::newRow("new items, campaign keeps INDIRIM")
            << 1 << 1 << QString() << QStringLiteral("Kampanyalı") << 100.0 << 10.0 << 90.0 << 106.2 << 106.2;
        // The new-items filler does not apply the RAZ cost rule, so this row fills like an
        // ordinary one.
        QTest::newRow("new items ignore RAZ") << 1 << 0 << QStringLiteral("RAZ01")
                                              << QStringLiteral("İndirim:  % 10,00") << 100.0 << 10.0 << 90.0
                                              << 106.2 << 106.2;
        // The campaign-list filler leaves the caption as a bare İndirim: with no rate after it.
        QTest::newRow("campaign list leaves the caption")
            << 2 << 1 << QString() << QStringLiteral("İndirim:") << 100.0 << 10.0 << 90.0 << 106.2 << 106.2;
        // The campaign-list filler does apply the RAZ cost rule, giving the same 317.80 and
        // 375.00.
        QTest::newRow("campaign list, RAZ") << 2 << 1 << QStringLiteral("RAZ01") << QStringLiteral("İndirim:  % 0")
                                            << 317.8 << 10.0 << 317.8 << 375.0 << 375.0;
    }
    void doldurma()
    {
        QFETCH(int, kaynak);
        QFETCH(int, k);
        QFETCH(QString, carikod);
        DataSet d;
        stokSatiri(d, k, 100, 10, 90, 106.2);
        Oturum o;
        o.carikod = carikod;
        // usdKur 30 is what turns the default 12.50 $ cost into 317.80 in the RAZ rows.
        o.usdKur = 30;
        SepeteEkleGorunum g = kaynak == 0   ? stoktanDoldur(d, o)
                              : kaynak == 1 ? yenilerdenDoldur(d, o)
                                            : kampanyadanDoldur(d, o);
        // Totals are read after goster(); each filler leaves the quantity at 1, so the opening
        // total equals the VAT-inclusive price here.
        g.goster();
        QCOMPARE(g.stokno, 4711);
        QCOMPARE(g.barkod, QStringLiteral("8690001"));
        QCOMPARE(g.adi, QStringLiteral("FREN BALATASI"));
        QTEST(g.indirimBasligi, "baslik");
        QTEST(g.fiyat.birimfiyat, "birim");
        QTEST(g.fiyat.indoran, "indoran");
        QTEST(g.fiyat.indtutar, "indtutar");
        QTEST(g.fiyat.kdvdahiltutar, "kdvdahil");
        QTEST(g.fiyat.geneltutar, "ilkToplam");
        QCOMPARE(g.fiyat.adet, 1);
    }

    // A basket row opens with the total before discount; the quantity it
    // brings along recomputes the figures from the discounted price first.
    void sepetSatiriIlkToplam()
    {
        DataSet s;
        sepetSatiri(s, 100, 90, 10, 1);
        SepeteEkleGorunum g = sepettenDoldur(s, Oturum{});
        g.goster();
        QCOMPARE(g.sirano, 77);
        QCOMPARE(g.adi, QStringLiteral("FREN BALATASI"));
        // kdvlifiyat is the list price with VAT, 100 × 1.18 = 118, whereas kdvdahiltutar holds the
        // discounted 90 × 1.18 = 106.20.
        QCOMPARE(g.fiyat.kdvlifiyat, 118.0);
        QCOMPARE(g.fiyat.geneltutar, 118.0);  // 1 x 118, before discount
        g.fiyat.TutarHesapla();                // a key released in a price edit
        QCOMPARE(g.fiyat.geneltutar, 106.2);

        DataSet s3;
        sepetSatiri(s3, 100, 90, 10, 3);
        SepeteEkleGorunum g3 = sepettenDoldur(s3, Oturum{});
        QCOMPARE(g3.fiyat.adet, 3);
        // The quantity 3 comes from MIKTAR at filling time, and the discounted VAT price is
        // already 106.20 before goster() runs.
        QCOMPARE(g3.fiyat.kdvdahiltutar, 106.2);
        g3.goster();
        QCOMPARE(g3.fiyat.geneltutar, 354.0);  // 3 x 118
        g3.fiyat.adetDegistir(4);
        QCOMPARE(g3.fiyat.geneltutar, 424.8);  // 4 x 106.20
    }

    // The add arguments take carino from the session and the stock number, barcode, name and K
    // from the stock row. verenid is the session's sirano, quantity, price and discount are the
    // values passed in, and KDV 18.0 arrives as the integer 18.
    void argumanlar()
    {
        Oturum o;
        o.carino = 501;
        o.sirano = 9;
        DataSet d;
        stokSatiri(d, 1, 100, 10, 90, 106.2);
        const auto a = SepetSatiriEkleArgumanlari(d, o, 3.0, 100.0, 10.0);
        QCOMPARE(a.carino, 501);
        QCOMPARE(a.stokno, 4711);
        QCOMPARE(a.barkod, QStringLiteral("8690001"));
        QCOMPARE(a.stokadi, QStringLiteral("FREN BALATASI"));
        QCOMPARE(a.miktar, 3.0);
        QCOMPARE(a.kdv, 18);
        QCOMPARE(a.fiyat, 100.0);
        QCOMPARE(a.indirim, 10.0);
        QCOMPARE(a.verenid, 9);
        QCOMPARE(a.k, 1);

        DataSet s;
        sepetSatiri(s, 100, 90, 10, 2);
        // For an update, line number 77 is passed in, and stokno stays 0 even though the row holds
        // STOKNO 4711.
        const auto g = SepetSatiriGuncelleArgumanlari(s, o, 77, 5.0, 100.0, 10.0);
        QCOMPARE(g.stokno, 0);
        QCOMPARE(g.sepetsirano, 77);
        QCOMPARE(g.stokadi, QStringLiteral("FREN BALATASI"));
        QCOMPARE(g.miktar, 5.0);
        QCOMPARE(g.kdv, 18);
        QCOMPARE(g.verenid, 9);
    }
};

// QTEST_APPLESS_MAIN runs the tests without a QApplication, so nothing here may create widgets.
QTEST_APPLESS_MAIN(TstSepeteEkle)
#include "tst_sepeteekle.moc"
