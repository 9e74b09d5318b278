/*
 * Tests the representative rules as free functions, with no window: the basket caption, copying a
 * chosen row into the session, the info panel texts, building report requests and file names, and
 * reading and accepting report bytes. Each test fills a DataSet with the shared caritablosu
 * helpers or builds a session with oturum, and compares return values. No server or event loop is
 * involved, so it runs without a GUI.
 */
#include "protocol/dataset.h"
#include "protocol/transferobjects.h"
#include "salesrep/temsilcikurallari.h"
#include "tests/salesrep/caritablosu.h"

#include <QBuffer>
#include <QtTest>

using namespace varo;
using namespace varo::temsilci;
using varo::testsupport::cariAlanlari;
using varo::testsupport::cariEkle;

namespace {

// ADI and SaticiAdi differ on purpose, so raporIstekleri can tell which of the two names a
// representative's request uses.
TSonucBilgisi oturum(int tip)
{
    TSonucBilgisi s;
    s.setMusteriTipi(tip);
    s.setADI(QStringLiteral("AHMET TEMSİLCİ"));
    s.setSirano(42);
    s.setCARINO(7);
    s.setcarikod(QStringLiteral("T-7"));
    s.setCariAdi(QStringLiteral("TEMSİLCİNİN CARİSİ"));
    s.setSaticiAdi(QStringLiteral("AHMET"));
    return s;
}

}  // namespace

class TstTemsilciKurallari : public QObject {
    Q_OBJECT
private slots:
    void sepetBasligi_data()
    {
        QTest::addColumn<int>("sayi");
        QTest::addColumn<QString>("baslik");
        QTest::newRow("none") << 0 << QString();
        // Negative counts are treated like zero and give no caption.
        QTest::newRow("negative") << -1 << QString();
        QTest::newRow("three") << 3 << QStringLiteral("3");
    }
    void sepetBasligi()
    {
        QFETCH(int, sayi);
        QFETCH(QString, baslik);
        QCOMPARE(sepetSayisiMetni(sayi), baslik);
    }

    // Choosing writes the number, code and name and nothing else.
    void secimUcAlaniYazar()
    {
        DataSet d;
        cariAlanlari(d);
        cariEkle(d, {{"CARINO", 1234}, {"CARIKOD", "120.01.1234"}, {"CARIADI", "ÖZ GÜNEŞ OTO"}, {"SATICISI", "VELİ"},
                     {"TLBAKIYE", 10.5}});
        TSonucBilgisi bilgim = oturum(1);
        TSonucBilgisi beklenen = bilgim;
        beklenen.setCARINO(1234);
        beklenen.setcarikod(QStringLiteral("120.01.1234"));
        beklenen.setCariAdi(QStringLiteral("ÖZ GÜNEŞ OTO"));
        // Returns true and writes only CARINO, CARIKOD and CARIADI. SATICISI and TLBAKIYE do not
        // reach the session.
        QVERIFY(cariyiSec(d, 0, bilgim));
        QVERIFY(bilgim == beklenen);
    }

    void secilemeyenSatir_data()
    {
        QTest::addColumn<QVariant>("carino");
        QTest::addColumn<int>("satir");
        // Rows 0 to 2 have an unusable CARINO: zero, negative, or null because the field is never
        // set. Rows 3 and 4 name a row index outside the single row.
        QTest::newRow("zero") << QVariant(0) << 0;
        QTest::newRow("negative") << QVariant(-3) << 0;
        QTest::newRow("null") << QVariant() << 0;
        QTest::newRow("no row") << QVariant(5) << 1;
        QTest::newRow("before first") << QVariant(5) << -1;
    }
    void secilemeyenSatir()
    {
        QFETCH(QVariant, carino);
        QFETCH(int, satir);
        DataSet d;
        cariAlanlari(d);
        QVariantMap m{{"CARIKOD", "X"}, {"CARIADI", "Y"}};
        if (carino.isValid())
            m.insert("CARINO", carino);
        cariEkle(d, m);
        TSonucBilgisi bilgim = oturum(1);
        const TSonucBilgisi once = bilgim;
        QVERIFY(!cariyiSec(d, satir, bilgim));
        // A refused choice leaves every session field untouched.
        QVERIFY(bilgim == once);
    }

    void bilgiPaneli()
    {
        DataSet d;
        cariAlanlari(d);
        cariEkle(d, {{"CARINO", 5}, {"CARIKOD", "K5"}, {"CARIADI", "BEŞ"}, {"ILCE", "KADIKÖY"}, {"IL", "İSTANBUL"},
                     {"VERGIDAIRESI", "GÖZTEPE"}, {"VERGINO", "123"}, {"TLBAKIYE", 1234567.5}, {"DURUM", "B"},
                     {"VADE", 30}, {"INDIRIM", 12.5}});
        // A row with only a CARINO, so every other text field is null.
        cariEkle(d, {{"CARINO", 6}});
        const CariBilgisi b = cariBilgisiOku(d, 0);
        QCOMPARE(b.carikod, QStringLiteral("K5"));
        // District and city are joined with "/", and tax office and tax number are joined the same
        // way.
        QCOMPARE(b.ilce, QStringLiteral("KADIKÖY/İSTANBUL"));
        QCOMPARE(b.vergi, QStringLiteral("GÖZTEPE/123"));
        // The balance uses "." for thousands, "," for decimals and always two decimals, then a
        // space and the DURUM letter.
        QCOMPARE(b.bakiye, QStringLiteral("1.234.567,50 B"));
        QCOMPARE(b.vade, QStringLiteral("30"));
        QCOMPARE(b.indirim, QStringLiteral("12,5"));
        // Empty values give empty texts, not "0" or a stale value.
        const CariBilgisi bos = cariBilgisiOku(d, 1);
        QCOMPARE(bos.yetkili, QString());
        QCOMPARE(bos.vade, QString());
        // The separator stays even when both parts are empty.
        QCOMPARE(bos.ilce, QStringLiteral("/"));
        // A null balance reads as zero, and an empty DURUM leaves the trailing space.
        QCOMPARE(bos.bakiye, QStringLiteral("0,00 "));
    }

    void raporIstekleri()
    {
        const QDate gun(2026, 3, 15);
        const double seri = dateToSerial(gun);
        QCOMPARE(seri, std::floor(seri));  // whole days
        const TSonucBilgisi yonetici = oturum(2);
        // A type 2 session asks for every customer with carino 0 and "." as the name. Report 6
        // uses the same serial day as both the start and the end.
        QCOMPARE(topluAlacakVadeleriIstegi(yonetici, gun), (RaporIstegi{6, 6, 42, 0, QStringLiteral("."), seri, seri}));
        // A representative asks for his own customers by his name.
        QCOMPARE(topluAlacakVadeleriIstegi(oturum(1), gun).saticiadi, QStringLiteral("AHMET TEMSİLCİ"));
        QCOMPARE(cariOzetiIstegi(yonetici, 1234, QStringLiteral("VELİ"), gun),
                 (RaporIstegi{6, 6, 42, 1234, QStringLiteral("VELİ"), seri, seri}));
        const QDate bitis(2026, 4, 1);
        QCOMPARE(alisSatisTablosuIstegi(yonetici, 7, QStringLiteral("VELİ"), gun, bitis),
                 (RaporIstegi{7, 7, 42, 7, QStringLiteral("VELİ"), seri, dateToSerial(bitis)}));
    }

    void dosyaAdi_data()
    {
        QTest::addColumn<int>("raporno");
        QTest::addColumn<int>("carino");
        QTest::addColumn<QString>("ad");
        QTest::newRow("all customers") << 6 << 0 << QStringLiteral("rapor6.pdf");
        QTest::newRow("one customer") << 6 << 1234 << QStringLiteral("rapor1240.pdf");
        // The names fit raporno plus carino: 6 + 0 is 6, 6 + 1234 is 1240, and 7 + 1234 is 1241.
        // The folder is joined with a single "/".
        QTest::newRow("table") << 7 << 1234 << QStringLiteral("rapor1241.pdf");
    }
    void dosyaAdi()
    {
        QFETCH(int, raporno);
        QFETCH(int, carino);
        QFETCH(QString, ad);
        QCOMPARE(raporDosyaAdi(QStringLiteral("/home/u/Belgeler"), raporno, carino),
                 QStringLiteral("/home/u/Belgeler/") + ad);
    }

    // Reading stops at the first short block; the bytes count only when
    // they are all that was announced.
    void raporOkuma_data()
    {
        QTest::addColumn<int>("uzunluk");
        QTest::addColumn<qint64>("duyurulan");
        QTest::addColumn<bool>("tamam");
        QTest::newRow("short") << 700 << qint64(700) << true;
        QTest::newRow("whole blocks") << 2048 << qint64(2048) << true;
        QTest::newRow("several blocks") << 5000 << qint64(5000) << true;
        QTest::newRow("fewer than announced") << 5000 << qint64(5001) << false;
        QTest::newRow("more than announced") << 5000 << qint64(4000) << false;
        // A report with nothing announced is refused even though the zero bytes read match that
        // size.
        QTest::newRow("nothing announced") << 0 << qint64(0) << false;
    }
    void raporOkuma()
    {
        QFETCH(int, uzunluk);
        QFETCH(qint64, duyurulan);
        QFETCH(bool, tamam);
        QByteArray veri(uzunluk, 'x');
        for (int i = 0; i < uzunluk; ++i)
            veri[i] = char(i % 251);
        QBuffer b(&veri);
        b.open(QIODevice::ReadOnly);
        // The read position starts midway, and the bytes returned must still equal the whole
        // buffer.
        b.seek(uzunluk / 2);  // read from the start whatever the position
        const RaporCevabi c{blokBlokOku(b), duyurulan};
        QCOMPARE(c.veri, veri);
        QCOMPARE(raporTamam(c), tamam);
    }
};

QTEST_GUILESS_MAIN(TstTemsilciKurallari)
#include "tst_temsilcikurallari.moc"
