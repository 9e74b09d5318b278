/*
 * Checks the column lists that stokKolonlari() returns for the three stock grids: stock list, new
 * items and campaign items. It covers their order and visibility, the per-grid captions, width
 * weights, cell kinds and alignment, the icon sets of the flag columns, and how a GridView shows
 * the cost text. dizilis() flattens a column list into one string so the whole order can be
 * compared at once, and bul() finds a single column by field name. The last test binds the
 * stock-list columns to an unbound one-field data set and compares the text shown with the value
 * stored.
 */
#include "catalogue/stokkolonlari.h"
#include "grid/gridview.h"

#include <QtTest>

using namespace varo;
using namespace varo::katalog;
using namespace Qt::StringLiterals;

// Lets the grid enum be stored in QtTest data columns through addColumn<StokIzgarasi> and read
// back with QFETCH.
Q_DECLARE_METATYPE(varo::katalog::StokIzgarasi)

namespace {

// One word a column: the field, then "~" when hidden but offered in the
// column customization, "-" when hidden and not offered.
QString dizilis(const QList<GridColumn> &kolonlar)
{
    QStringList s;
    for (const GridColumn &c : kolonlar)
        s << c.field + (c.visible ? QString() : c.customizable ? QStringLiteral("~") : QStringLiteral("-"));
    return s.join(QLatin1Char(' '));
}

// Returns a pointer into kolonlar that is valid only while that list lives, or nullptr when no
// column has the field; if a field appears twice, the first match wins.
const GridColumn *bul(const QList<GridColumn> &kolonlar, const QString &alan)
{
    for (const GridColumn &c : kolonlar)
        if (c.field == alan)
            return &c;
    return nullptr;
}

}  // namespace

class TstStokKolonlari : public QObject {
    Q_OBJECT
private slots:
    // Order and visibility of every column, as each grid declares them.
    void dizilisler_data()
    {
        QTest::addColumn<StokIzgarasi>("izgara");
        QTest::addColumn<QString>("beklenen");
        // Compared with the other two grids, the stock list hides OEM1 to OEM4 without offering
        // them, hides BIRIM but offers it, and has LISTEFIYATI where the campaign grid has
        // ESKIFIYAT.
        QTest::newRow("stock list") << StokIzgarasi::StokListesi
                                    << QStringLiteral(
                                           "BARKOD FINISHKOD OEM1- OEM2- OEM3- ADI OEM4- STOK_STOKNO- URETICIKODU~ "
                                           "BARKOD_BARKODNO- DIGERADI~ DPKOD- OEMNO~ BIRIM~ MARKA MODEL ANAGRUP OZELKOD "
                                           "KALAN- PKOD- KDV~ ALINANSIPARIS- VERILENSIPARIS- LISTEFIYATI MALIYET- FIYAT "
                                           "Y K INDIRIM NETFIYAT KDVDAHIL DURUM");
        // The new-items grid has no Y, K or DURUM columns, and its BIRIM column is visible.
        QTest::newRow("new items") << StokIzgarasi::Yeniler
                                   << QStringLiteral(
                                          "BARKOD FINISHKOD OEM1~ OEM2~ OEM3~ ADI OEM4~ STOK_STOKNO- URETICIKODU~ "
                                          "BARKOD_BARKODNO- DIGERADI~ DPKOD- OEMNO~ BIRIM MARKA MODEL ANAGRUP OZELKOD "
                                          "KALAN- PKOD- KDV~ ALINANSIPARIS- VERILENSIPARIS- LISTEFIYATI MALIYET- FIYAT "
                                          "INDIRIM NETFIYAT KDVDAHIL");
        // The campaign grid has ESKIFIYAT in place of LISTEFIYATI and keeps Y, K and DURUM.
        QTest::newRow("campaign items") << StokIzgarasi::Kampanya
                                        << QStringLiteral(
                                               "BARKOD FINISHKOD OEM1~ OEM2~ OEM3~ ADI OEM4~ STOK_STOKNO- URETICIKODU~ "
                                               "BARKOD_BARKODNO- DIGERADI~ DPKOD- OEMNO~ BIRIM MARKA MODEL ANAGRUP "
                                               "OZELKOD KALAN- PKOD- KDV~ ALINANSIPARIS- VERILENSIPARIS- ESKIFIYAT "
                                               "MALIYET- FIYAT Y K INDIRIM NETFIYAT KDVDAHIL DURUM");
    }
    void dizilisler()
    {
        QFETCH(StokIzgarasi, izgara);
        QTEST(dizilis(stokKolonlari(izgara)), "beklenen");
    }

    // Where the grids word, weigh or draw the same column differently.
    void kolonlar_data()
    {
        QTest::addColumn<StokIzgarasi>("izgara");
        QTest::addColumn<QString>("alan");
        QTest::addColumn<QString>("baslik");
        // The weight is checked against GridColumn::tag, and the rows here use 1, 2 or 3.
        QTest::addColumn<int>("agirlik");
        QTest::addColumn<int>("hucre");
        QTest::addColumn<bool>("sagda");
        const auto yazi = int(CellKind::Label), simge = int(CellKind::Icon);
        QTest::newRow("stock: code") << StokIzgarasi::StokListesi << u"FINISHKOD"_s << u"Kod"_s << 2 << yazi << false;
        QTest::newRow("new: code") << StokIzgarasi::Yeniler << u"FINISHKOD"_s << u"Kod"_s << 2 << yazi << false;
        QTest::newRow("campaign: code") << StokIzgarasi::Kampanya << u"FINISHKOD"_s << u"Stok Kod"_s << 2 << yazi << false;
        // Of the rows checked, only the LISTEFIYATI price is right-aligned; the campaign grid's
        // ESKIFIYAT and every FIYAT column are not.
        QTest::newRow("stock: price") << StokIzgarasi::StokListesi << u"LISTEFIYATI"_s << u"Fiyatı"_s << 2 << yazi << true;
        QTest::newRow("new: price") << StokIzgarasi::Yeniler << u"LISTEFIYATI"_s << u"Fiyat"_s << 2 << yazi << true;
        QTest::newRow("campaign: old price") << StokIzgarasi::Kampanya << u"ESKIFIYAT"_s << u"Eski Fiyat"_s << 2 << yazi << false;
        QTest::newRow("stock: list price") << StokIzgarasi::StokListesi << u"FIYAT"_s << u"Liste Fiyatı"_s << 2 << yazi << false;
        QTest::newRow("new: list price") << StokIzgarasi::Yeniler << u"FIYAT"_s << u"Liste Fiyatı"_s << 2 << yazi << false;
        QTest::newRow("campaign: new price") << StokIzgarasi::Kampanya << u"FIYAT"_s << u"Yeni Fiyat"_s << 2 << yazi << false;
        QTest::newRow("stock: VAT") << StokIzgarasi::StokListesi << u"KDV"_s << u"KDV"_s << 1 << yazi << false;
        // KALAN, MALIYET and ALINANSIPARIS keep their field names as captions.
        QTest::newRow("stock: remaining, for staff") << StokIzgarasi::StokListesi << u"KALAN"_s << u"KALAN"_s << 1 << yazi << false;
        QTest::newRow("stock: cost, for staff") << StokIzgarasi::StokListesi << u"MALIYET"_s << u"MALIYET"_s << 1 << yazi << false;
        QTest::newRow("new: orders taken, for staff") << StokIzgarasi::Yeniler << u"ALINANSIPARIS"_s << u"ALINANSIPARIS"_s << 1 << yazi << false;
        QTest::newRow("new: VAT") << StokIzgarasi::Yeniler << u"KDV"_s << u"KDV"_s << 1 << yazi << false;
        QTest::newRow("campaign: VAT") << StokIzgarasi::Kampanya << u"KDV"_s << u"KDV"_s << 1 << yazi << false;
        QTest::newRow("stock: description") << StokIzgarasi::StokListesi << u"ADI"_s << u"Açıklama"_s << 3 << yazi << false;
        QTest::newRow("stock: other name") << StokIzgarasi::StokListesi << u"DIGERADI"_s << u"Diğer Adı"_s << 3 << yazi << false;
        QTest::newRow("stock: discount") << StokIzgarasi::StokListesi << u"INDIRIM"_s << u"İndirim Oran"_s << 1 << yazi << false;
        // Y, K and DURUM are drawn as icons, and every other checked column as a text label.
        QTest::newRow("stock: new flag") << StokIzgarasi::StokListesi << u"Y"_s << u"Yeni"_s << 1 << simge << false;
        QTest::newRow("campaign: campaign flag") << StokIzgarasi::Kampanya << u"K"_s << u"Kampanyalı"_s << 1 << simge << false;
        QTest::newRow("campaign: state") << StokIzgarasi::Kampanya << u"DURUM"_s << u"Durum"_s << 1 << simge << false;
        QTest::newRow("stock: unit") << StokIzgarasi::StokListesi << u"BIRIM"_s << u"Birim"_s << 1 << yazi << false;
        QTest::newRow("new: unit") << StokIzgarasi::Yeniler << u"BIRIM"_s << u"Birim"_s << 1 << yazi << false;
    }
    void kolonlar()
    {
        QFETCH(StokIzgarasi, izgara);
        QFETCH(QString, alan);
        // The list is kept in a local so that the pointer bul returns stays valid for the checks
        // below.
        const QList<GridColumn> kolonlar = stokKolonlari(izgara);
        const GridColumn *c = bul(kolonlar, alan);
        // A missing field fails here instead of leading to a null dereference.
        QVERIFY(c);
        QTEST(c->caption, "baslik");
        QTEST(c->tag, "agirlik");
        QTEST(int(c->kind), "hucre");
        QTEST(bool(c->alignment & Qt::AlignRight), "sagda");
    }

    // The flag columns draw the yes/no marks, the state column the stock states.
    void simgeler()
    {
        const QList<GridColumn> kolonlar = stokKolonlari(StokIzgarasi::StokListesi);
        // K draws the yes/no set and DURUM the stock-state set, compared by icon count; DURUM also
        // has its images flag set.
        QCOMPARE(bul(kolonlar, QStringLiteral("K"))->icons.size(), yesNoIcons().size());
        QCOMPARE(bul(kolonlar, QStringLiteral("DURUM"))->icons.size(), stockStateIcons().size());
        QVERIFY(bul(kolonlar, QStringLiteral("DURUM"))->images);
    }

    // The staff's cost column reads like the other amounts (decimal comma),
    // whatever form the server wrote it in; the value itself is left as sent.
    void maliyetYazisi_data()
    {
        QTest::addColumn<QString>("sunucu");
        QTest::addColumn<QString>("gorunen");
        QTest::newRow("euro") << QStringLiteral("14.99 €") << QStringLiteral("14,99 €");
        QTest::newRow("dollar") << QStringLiteral("8 $") << QStringLiteral("8,00 $");
        QTest::newRow("lira, thousands") << QStringLiteral("1250.5 TL") << QStringLiteral("1.250,50 TL");
        QTest::newRow("not a figure") << QStringLiteral("YOK") << QStringLiteral("YOK");
    }
    void maliyetYazisi()
    {
        QFETCH(QString, sunucu);
        QFETCH(QString, gorunen);
        GridView g;
        g.setColumns(stokKolonlari(StokIzgarasi::StokListesi));
        // In the stock list MALIYET is hidden and not offered, so it is shown explicitly before
        // its text is read.
        g.showColumn(QStringLiteral("MALIYET"), true);
        // The grid gets its own data set with one wide-string MALIYET field of size 40.
        DataSet *d = g.makeUnbound({{QStringLiteral("MALIYET"), FieldType::WideString, 40}});
        d->appendRecord();
        d->edit();
        d->field(0)->setValue(sunucu);
        d->post();
        // The shown text reformats the figure: 1250.5 TL becomes 1.250,50 TL and 8 $ becomes 8,00
        // $, while text that is not a figure, such as YOK, is shown unchanged.
        QCOMPARE(g.displayText(0, QStringLiteral("MALIYET")), gorunen);
        // The model's display data matches displayText, so anything reading the model sees the
        // same text.
        QCOMPARE(g.model()->index(0, g.columnIndex(QStringLiteral("MALIYET"))).data().toString(), gorunen);
        // The stored field keeps the server's text; only the display changes.
        QCOMPARE(d->field(0)->value(0).toString(), sunucu);
    }
};

// QTEST_MAIN provides the application object that GridView needs.
QTEST_MAIN(TstStokKolonlari)
#include "tst_stokkolonlari.moc"
