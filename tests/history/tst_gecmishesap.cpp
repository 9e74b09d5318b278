/*
 * Tests the history module's plain calculations on hand-built data sets, with no server involved.
 * It covers the running balance and debit/credit mark of a statement, the footer difference and
 * its mark, how a document kind text maps to a kind number, order totals and their money text, net
 * and tax-included prices, and how the seller's note is joined to our message or hidden by
 * customer type. Every case is table-driven through a _data function.
 */
#include "history/hesaplar.h"
#include "protocol/dataset.h"

#include <QtTest>

using namespace varo;
using namespace varo::gecmis;

using Satirlar = QList<QPair<double, double>>;

namespace {

// Builds an open statement owned by parent, one record per (debit, credit) pair. BAKIYE starts at
// 999 and D at X, so a test can see whether BakiyeHesapla overwrote them.
DataSet *ekstre(QObject *parent, const Satirlar &satirlar)
{
    auto *ds = new DataSet(parent);
    ds->setFieldDefs({{QStringLiteral("BORC"), FieldType::Float},
                      {QStringLiteral("ALACAK"), FieldType::Float},
                      {QStringLiteral("BAKIYE"), FieldType::Float},
                      {QStringLiteral("D"), FieldType::WideString}});
    for (const auto &s : satirlar) {
        const int r = ds->appendRecord();
        ds->fieldByName(QStringLiteral("BORC"))->setValue(r, s.first);
        ds->fieldByName(QStringLiteral("ALACAK"))->setValue(r, s.second);
        // What the server put there is overwritten.
        ds->fieldByName(QStringLiteral("BAKIYE"))->setValue(r, 999.0);
        ds->fieldByName(QStringLiteral("D"))->setValue(r, QStringLiteral("X"));
    }
    ds->open();
    return ds;
}

}  // namespace

class TstGecmisHesap : public QObject {
    Q_OBJECT

private slots:
    void runningBalance_data()
    {
        QTest::addColumn<Satirlar>("satirlar");
        QTest::addColumn<QList<double>>("bakiyeler");
        QTest::addColumn<QStringList>("isaretler");
        // The balance is a running sum of debit minus credit: 100, then 100 - 150 = -50. A
        // positive balance is marked B, a negative one A, and zero a blank.
        QTest::newRow("debit then larger credit")
            << Satirlar{{100, 0}, {0, 150}} << QList<double>{100, -50}
            << QStringList{QStringLiteral("B"), QStringLiteral("A")};
        QTest::newRow("settled to zero")
            << Satirlar{{80.5, 0}, {0, 80.5}} << QList<double>{80.5, 0}
            << QStringList{QStringLiteral("B"), QStringLiteral(" ")};
        // First row: 0 - 20 = -20, marked A. Second row: -20 + 30 - 10 = 0, marked blank.
        QTest::newRow("first row is its own balance")
            << Satirlar{{0, 20}, {30, 10}} << QList<double>{-20, 0}
            << QStringList{QStringLiteral("A"), QStringLiteral(" ")};
    }
    void runningBalance()
    {
        QFETCH(Satirlar, satirlar);
        QFETCH(QList<double>, bakiyeler);
        QFETCH(QStringList, isaretler);
        DataSet *ds = ekstre(this, satirlar);
        BakiyeHesapla(*ds);
        for (int r = 0; r < bakiyeler.size(); ++r) {
            QCOMPARE(ds->fieldByName(QStringLiteral("BAKIYE"))->doubleAt(r), bakiyeler[r]);
            QCOMPARE(ds->fieldByName(QStringLiteral("D"))->stringAt(r), isaretler[r]);
        }
        // After walking the rows, BakiyeHesapla must leave the cursor on record 0.
        QCOMPARE(ds->recNo(), 0);
    }

    void statementFooter_data()
    {
        QTest::addColumn<QString>("borc");
        QTest::addColumn<QString>("alacak");
        QTest::addColumn<QString>("fark");
        QTest::addColumn<QString>("isaret");
        // Inputs are money texts with a comma decimal and a dot for thousands. The difference is
        // debit minus credit, 100 - 150 = -50, written without forced decimals.
        QTest::newRow("owed") << QStringLiteral("100,00") << QStringLiteral("150,00") << QStringLiteral("-50")
                              << QStringLiteral("A");
        // 1250.50 - 250.25 = 1000.25, written with a dot for thousands.
        QTest::newRow("owes, thousands") << QStringLiteral("1.250,50") << QStringLiteral("250,25")
                                         << QStringLiteral("1.000,25") << QStringLiteral("B");
        QTest::newRow("even") << QStringLiteral("10,00") << QStringLiteral("10,00") << QStringLiteral("0")
                              << QStringLiteral(" ");
        // An empty credit text counts as 0, so 5 - 0 = 5, marked B.
        QTest::newRow("unreadable credit counts 0") << QStringLiteral("5,00") << QStringLiteral("")
                                                    << QStringLiteral("5") << QStringLiteral("B");
    }
    void statementFooter()
    {
        QFETCH(QString, borc);
        QFETCH(QString, alacak);
        const QString fark = farkYazisi(ekstreFarki(borc, alacak));
        QTEST(fark, "fark");
        QTEST(farkIsareti(fark), "isaret");
    }

    void unreadableFooterShowsDebitMark() { QCOMPARE(farkIsareti(QStringLiteral("yok")), QStringLiteral("B")); }

    void documentKind_data()
    {
        QTest::addColumn<QString>("tur");
        QTest::addColumn<int>("cins");
        // Only the exact texts Tahsilat and Tediye map to 1; a longer text or a different case
        // gives 0.
        QTest::newRow("collection") << QStringLiteral("Tahsilat") << 1;
        QTest::newRow("payment") << QStringLiteral("Tediye") << 1;
        QTest::newRow("collection with more words") << QStringLiteral("Tahsilat Makbuzu") << 0;
        QTest::newRow("collection lower case") << QStringLiteral("tahsilat") << 0;
        // Both texts containing Faturası map to 2, including one where it is joined to another
        // word.
        QTest::newRow("sales invoice") << QStringLiteral("Satış Faturası") << 2;
        QTest::newRow("word inside") << QStringLiteral("İadeFaturası") << 2;
        QTest::newRow("other") << QStringLiteral("Virman") << 0;
        QTest::newRow("empty") << QString() << 0;
    }
    void documentKind()
    {
        QFETCH(QString, tur);
        QTEST(EvrakTuru(tur), "cins");
    }

    void totals_data()
    {
        QTest::addColumn<Satirlar>("satirlar");
        QTest::addColumn<QStringList>("yazilar");  // gross, discount, net, tax, grand
        // A single line of 100 with a discount of 10 gives net 90, tax 16.20 (18% of 90) and a
        // grand total of 106.20.
        QTest::newRow("one line") << Satirlar{{100, 10}}
                                  << QStringList{"100,00", "10,00", "90,00", "16,20", "106,20"};
        // genelToplamYazisi pads the integer part to two digits, so zero reads 00,00, while
        // paraYazisi gives 0,00.
        QTest::newRow("empty") << Satirlar{}
                               << QStringList{"0,00", "0,00", "0,00", "0,00", "00,00"};
        // 3 + 1.41 = 4.41. Tax of 0.7938 shows as 0,79, and the grand total of 5.20 is padded to
        // 05,20.
        QTest::newRow("grand total below ten") << Satirlar{{3, 0}, {1.41, 0}}
                                               << QStringList{"4,41", "0,00", "4,41", "0,79", "05,20"};
        // Gross 1250.005 shows as 1.250,01 and the 0.005 discount as 0,01, while net is 1250.005 -
        // 0.005 = 1250, with tax 225 and a grand total of 1475.
        QTest::newRow("thousands") << Satirlar{{1000, 0}, {250.005, 0.005}}
                                   << QStringList{"1.250,01", "0,01", "1.250,00", "225,00", "1.475,00"};
    }
    void totals()
    {
        QFETCH(Satirlar, satirlar);
        QFETCH(QStringList, yazilar);
        DataSet ds;
        ds.setFieldDefs({{QStringLiteral("TUTAR"), FieldType::Float}, {QStringLiteral("INDIRIMTUTAR"), FieldType::Float}});
        for (const auto &s : satirlar) {
            const int r = ds.appendRecord();
            // Fields 0 and 1 are TUTAR and INDIRIMTUTAR, in the order they were declared.
            ds.field(0)->setValue(r, s.first);
            ds.field(1)->setValue(r, s.second);
        }
        ds.open();
        const Toplamlar t = ToplamlariHesapla(ds);
        QCOMPARE(paraYazisi(t.aratoplam), yazilar[0]);
        QCOMPARE(paraYazisi(t.indirim), yazilar[1]);
        QCOMPARE(paraYazisi(t.net), yazilar[2]);
        QCOMPARE(paraYazisi(t.vergi), yazilar[3]);
        QCOMPARE(genelToplamYazisi(t.genel), yazilar[4]);
    }

    void netPrice_data()
    {
        QTest::addColumn<double>("fiyat");
        QTest::addColumn<double>("iskonto");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("kdvli");
        QTest::newRow("no discount") << 200.0 << 0.0 << QStringLiteral("200,00") << QStringLiteral("236,00");
        QTest::newRow("quarter off") << 200.0 << 25.0 << QStringLiteral("150,00") << QStringLiteral("177,00");
        // Net and tax-included prices use the padded grand-total format, so 5 reads 05,00 and 5.90
        // reads 05,90.
        QTest::newRow("small price") << 5.0 << 0.0 << QStringLiteral("05,00") << QStringLiteral("05,90");
        // A negative discount counts as none: 100 stays 100, or 118 with tax.
        QTest::newRow("negative discount ignored") << 100.0 << -5.0 << QStringLiteral("100,00")
                                                   << QStringLiteral("118,00");
    }
    void netPrice()
    {
        QFETCH(double, fiyat);
        QFETCH(double, iskonto);
        const NetFiyat n = NetFiyatHesapla(fiyat, iskonto);
        QTEST(genelToplamYazisi(n.net), "net");
        QTEST(genelToplamYazisi(n.kdvDahil), "kdvli");
    }

    void sellerNote_data()
    {
        QTest::addColumn<QString>("bizim");
        QTest::addColumn<QString>("satici");
        QTest::addColumn<QString>("sonuc");
        // A missing or blank seller note leaves our text unchanged. Otherwise the note follows a
        // dashed line and a Satıcı Notu: heading, with no leading newline when our text is empty.
        QTest::newRow("none") << QStringLiteral("Hazırlanıyor") << QString() << QStringLiteral("Hazırlanıyor");
        QTest::newRow("blank") << QStringLiteral("Hazırlanıyor") << QStringLiteral("   ") << QStringLiteral("Hazırlanıyor");
        QTest::newRow("added") << QStringLiteral("Hazırlanıyor") << QStringLiteral("Acil")
                               << QStringLiteral("Hazırlanıyor\n----------------------\nSatıcı Notu:\nAcil");
        QTest::newRow("only the note") << QString() << QStringLiteral("Acil")
                                       << QStringLiteral("----------------------\nSatıcı Notu:\nAcil");
    }
    void sellerNote()
    {
        QFETCH(QString, bizim);
        QFETCH(QString, satici);
        QTEST(bizimNotuIle(bizim, satici), "sonuc");
    }

    void sellerNoteHiddenByType()
    {
        // Only types 1 and 2 show the seller's note; types 0, 3 and 4 hide it.
        QCOMPARE(QList<bool>({saticiNotuGizli(0), saticiNotuGizli(1), saticiNotuGizli(2), saticiNotuGizli(3),
                              saticiNotuGizli(4)}),
                 QList<bool>({true, false, false, true, true}));
    }
};

// No widgets are created here, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TstGecmisHesap)
#include "tst_gecmishesap.moc"
