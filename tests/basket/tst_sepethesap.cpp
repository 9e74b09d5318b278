/*
 * Tests the basket total computation and the order-send checks on in-memory data sets. For each
 * data row a table with SEC, TUTAR, INDIRIMTUTAR and KDV is built, SepetToplamlariHesapla runs
 * over it, and the five amounts are compared as paraYazisi formats them. Other tests cover the
 * delivery preselection by number of modes and the order in which the send checks report. The last
 * test checks the column alignment of the order summary text.
 */
#include "basket/sepethesap.h"
#include "protocol/dataset.h"

#include <QtTest>

using namespace varo;
using namespace varo::sepet;

namespace {

// QVariant fields let a row carry a null flag or null amounts. kdv defaults to 18 so that most
// rows can omit it.
struct Satir {
    QVariant sec;
    QVariant tutar;
    QVariant indirim;
    double kdv = 18;
};

void sepetYaz(DataSet &d, const QList<Satir> &satirlar)
{
    // The field definitions must be set before open; each row is then appended and filled field by
    // field.
    d.setFieldDefs({{QStringLiteral("SEC"), FieldType::Int32},
                    {QStringLiteral("TUTAR"), FieldType::Float},
                    {QStringLiteral("INDIRIMTUTAR"), FieldType::Float},
                    {QStringLiteral("KDV"), FieldType::Float}});
    d.open();
    for (const Satir &s : satirlar) {
        d.appendRecord();
        d.fieldByName(QStringLiteral("SEC"))->setValue(s.sec);
        d.fieldByName(QStringLiteral("TUTAR"))->setValue(s.tutar);
        d.fieldByName(QStringLiteral("INDIRIMTUTAR"))->setValue(s.indirim);
        d.fieldByName(QStringLiteral("KDV"))->setValue(s.kdv);
    }
}

}  // namespace

// QTest data columns need the list type registered with the meta-type system.
Q_DECLARE_METATYPE(QList<Satir>)

class TstSepetHesap : public QObject {
    Q_OBJECT
private slots:
    void toplamlar_data()
    {
        QTest::addColumn<QList<Satir>>("satirlar");
        QTest::addColumn<QStringList>("beklenen");  // Toplam, İndirim, Ara Toplam, Vergi, Genel Toplam
        // Both lines are selected: total 100+50=150, discount 10, subtotal 140, tax
        // 140×0.18=25.20, grand total 165.20.
        QTest::newRow("iki seçili satır") << QList<Satir>{{1, 100.0, 10.0}, {1, 50.0, 0.0}}
                                         << QStringList{"150,00", "10,00", "140,00", "25,20", "165,20"};
        QTest::newRow("seçilmeyen sayılmaz") << QList<Satir>{{1, 100.0, 10.0}, {0, 999.0, 9.0}, {1, 50.0, 0.0}}
                                            << QStringList{"150,00", "10,00", "140,00", "25,20", "165,20"};
        QTest::newRow("seçim yok") << QList<Satir>{{0, 100.0, 10.0}, {0, 50.0, 0.0}}
                                   << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
        QTest::newRow("boş sepet") << QList<Satir>{} << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
        // Only 1 means selected; an empty flag is not a choice.
        QTest::newRow("boş ve 2 seçim değil") << QList<Satir>{{QVariant(), 100.0, 0.0}, {2, 100.0, 0.0}, {1, 10.0, 0.0}}
                                              << QStringList{"10,00", "0,00", "10,00", "1,80", "11,80"};
        // The lines' own rates do not matter: 18 per cent of the net total.
        QTest::newRow("satır KDV'si yok sayılır") << QList<Satir>{{1, 1000.0, 0.0, 8}, {1, 1000.0, 0.0, 20}}
                                                  << QStringList{"2.000,00", "0,00", "2.000,00", "360,00", "2.360,00"};
        // Null amounts count as zero: total 20, discount 5, subtotal 15, tax 2.70, grand total
        // 17.70.
        QTest::newRow("boş tutar sıfır sayılır") << QList<Satir>{{1, QVariant(), QVariant()}, {1, 20.0, 5.0}}
                                                 << QStringList{"20,00", "5,00", "15,00", "2,70", "17,70"};
        // Each step rounds: 0.005 halves go up.
        QTest::newRow("yuvarlama") << QList<Satir>{{1, 10.005, 0.0}, {1, 0.125, 0.0}}
                                   << QStringList{"10,14", "0,00", "10,14", "1,83", "11,97"};
        // Returned goods: the halves go away from zero, and a total that
        // rounds to nothing is no negative zero.
        QTest::newRow("eksi tutarlar") << QList<Satir>{{1, -10.005, 0.0}, {1, -0.125, -0.004}}
                                       << QStringList{"-10,14", "0,00", "-10,14", "-1,83", "-11,97"};
        // -0.004 rounds to zero and must print as "0,00", never "-0,00".
        QTest::newRow("sıfıra yuvarlanan eksi") << QList<Satir>{{1, -0.004, 0.0}}
                                                << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
        // Past the sizes the rounding does on whole numbers.
        QTest::newRow("çok büyük tutar") << QList<Satir>{{1, 1234567890123.455, 0.0}, {1, 0.015, 0.0}}
                                         << QStringList{"1.234.567.890.123,47", "0,00", "1.234.567.890.123,47", "222.222.220.222,22", "1.456.790.110.345,69"};
    }
    void toplamlar()
    {
        QFETCH(QList<Satir>, satirlar);
        QFETCH(QStringList, beklenen);
        DataSet d;
        sepetYaz(d, satirlar);
        // A focused record is set before the computation so the test can check it has not moved
        // afterwards.
        d.moveTo(0);
        const SepetToplami t = SepetToplamlariHesapla(d);
        const QStringList gorunen = {paraYazisi(t.toplam), paraYazisi(t.indirim), paraYazisi(t.araToplam),
                                     paraYazisi(t.vergi), paraYazisi(t.genelToplam)};
        QCOMPARE(gorunen, beklenen);
        QCOMPARE(d.recNo(), 0);  // the focused line stays
    }

    void kapaliSepetSifir()
    {
        DataSet d;
        // A set that was never opened gives zero totals, not an error.
        const SepetToplami t = SepetToplamlariHesapla(d);
        QCOMPARE(t.genelToplam, 0.0);
    }

    void teslimOnSecimi_data()
    {
        QTest::addColumn<int>("adet");
        QTest::addColumn<int>("index");
        // No mode gives no choice (-1), one mode gives index 0, and two or more modes give index
        // 1.
        QTest::newRow("hiç") << 0 << -1;
        QTest::newRow("tek") << 1 << 0;
        QTest::newRow("iki") << 2 << 1;
        QTest::newRow("üç") << 3 << 1;
    }
    void teslimOnSecimi()
    {
        QFETCH(int, adet);
        QFETCH(int, index);
        QCOMPARE(sepet::teslimOnSecimi(adet), index);
    }

    void gonderKontrolu_data()
    {
        QTest::addColumn<bool>("secili");
        QTest::addColumn<int>("teslim");
        QTest::addColumn<int>("kargoTuru");
        QTest::addColumn<int>("kargo");
        QTest::addColumn<QString>("mesaj");
        // The checks report in a fixed order, so the first thing missing wins. Messages are
        // compared exactly, spaces included.
        QTest::newRow("hiçbir şey yok: önce parça") << false << -1 << -1 << -1 << "Gönderilecek Parça Yok ";
        QTest::newRow("teslim yok") << true << -1 << -1 << -1 << "Lütfen Teslim Durumu Seçiniz !";
        QTest::newRow("kargo türü yok") << true << 0 << -1 << 3 << "Lütfen Kargo Türünü Seçiniz !";
        QTest::newRow("kargo seçilmemiş") << true << 0 << 0 << -1 << "Lütfen Kargo  Seçiniz !";
        // Carrier index 0 counts as no carrier, even with a delivery mode and a cargo type chosen.
        QTest::newRow("boş ilk kayıt") << true << 1 << 2 << 0 << "Lütfen Kargo  Seçiniz !";
        // An empty message means nothing blocks the send.
        QTest::newRow("tamam") << true << 1 << 0 << 1 << "";
    }
    void gonderKontrolu()
    {
        QFETCH(bool, secili);
        QFETCH(int, teslim);
        QFETCH(int, kargoTuru);
        QFETCH(int, kargo);
        QFETCH(QString, mesaj);
        QCOMPARE(engelMetni(gonderKontrol({secili, teslim, kargoTuru, kargo})), mesaj);
    }

    void ozetSutunlari()
    {
        SiparisOzeti o{QStringLiteral("BAYI"), QStringLiteral("DEMO OTO"), QStringLiteral("Gelip Alacak"),
                       QStringLiteral("Kargo"), QStringLiteral("1.234,50"), QStringLiteral("ARAS"),
                       QStringLiteral("ilk satır\r\nikinci satır")};
        // The lines are split on CRLF; the CRLF inside the message pushes its second half onto an
        // eighth line.
        const QStringList satirlar = siparisOzetiMetni(o).split(QStringLiteral("\r\n"));
        QCOMPARE(satirlar.size(), 8);  // the message continues on a line of its own
        for (int i = 0; i < 7; ++i)
            QCOMPARE(satirlar[i].indexOf(QLatin1Char(':')), 9);
        QCOMPARE(satirlar[4], QStringLiteral("Tutar    : 1.234,50"));
        QCOMPARE(satirlar[5], QStringLiteral("Kargo    : ARAS"));
        QCOMPARE(satirlar[7], QStringLiteral("ikinci satır"));
    }
};

// Nothing here needs widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TstSepetHesap)
#include "tst_sepethesap.moc"
