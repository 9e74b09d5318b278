/*
 * Checks three catalogue pages: the announcement list, the new-items list and the price list. Each
 * test builds a page control with one page and hands the widget callbacks that return loading
 * jobs. It starts a load or search, waits for the widget's finished signal and checks the grid,
 * what a double click triggers and how a thrown error is handled. init keeps the text of each
 * message box request so failures can be counted.
 */
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "catalogue/fiyatlistesi.h"
#include "catalogue/vitrinsekmeleri.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace varo;
using namespace varo::katalog;

class TstVitrin : public QObject {
    Q_OBJECT
    QStringList m_mesajlar;

private slots:
    // Runs before each test: empties the texts and installs a hook that records each message and
    // answers OK, so no real box appears.
    void init()
    {
        m_mesajlar.clear();
        shell::setMesajSunucu([this](const shell::MesajIstegi &m) {
            m_mesajlar << m.metin;
            return int(shell::mrOk);
        });
    }

    void duyuruCiftTiklama_data()
    {
        // arama is the search text stored on the first announcement; sonuc names the callback the
        // double click must reach.
        QTest::addColumn<QString>("arama");
        QTest::addColumn<QString>("sonuc");
        // "#KAMPANYA#" goes to the campaign page, "#YENİ#" to the new items and any other text to
        // a search with that text; blank text calls nothing, leaving sonuc empty.
        QTest::newRow("campaign") << QStringLiteral("#KAMPANYA#") << QStringLiteral("kampanya");
        QTest::newRow("new items") << QStringLiteral("#YENİ#") << QStringLiteral("yeniler");
        QTest::newRow("part code") << QStringLiteral("FREN") << QStringLiteral("ara:FREN");
        QTest::newRow("blank") << QStringLiteral("  ") << QString();
    }
    void duyuruCiftTiklama()
    {
        QFETCH(QString, arama);
        shell::TsPageControl sayfalar;
        auto *sayfa = sayfalar.sayfaEkle(QStringLiteral("sTabSheetduyuru"), QStringLiteral("Duyurular"), {});
        DuyuruVitrini v(sayfa, nullptr);
        QString sonuc;
        v.kampanyayaGit = [&] { sonuc = QStringLiteral("kampanya"); };
        v.yenilereGit = [&] { sonuc = QStringLiteral("yeniler"); };
        v.ara = [&](const QString &t) { sonuc = QStringLiteral("ara:") + t; };
        // The job yields two announcements; only the first carries the row's search text, and the
        // double click is made on it.
        v.yukle = [arama] {
            return [arama] {
                // One announcement without a picture, one with three bytes.
                return QList<Duyuru>{{1, QString(), QStringLiteral("Bir"), arama},
                                     {2, QStringLiteral("FFD8FF"), QStringLiteral("İki"), QStringLiteral("X")}};
            };
        };
        QSignalSpy bitti(&v, &DuyuruVitrini::yuklendi);
        v.Yukle();
        QVERIFY(bitti.wait(3000));
        QCOMPARE(v.izgara->rowCount(), 2);
        // The picture given as the hex text "FFD8FF" is held in the duyuru column as the three raw
        // bytes it writes out.
        QCOMPARE(v.izgara->value(1, QStringLiteral("duyuru")).toByteArray(), QByteArray("\xFF\xD8\xFF"));
        v.izgara->setFocusedRow(0);
        v.CiftTiklama();
        QTEST(sonuc, "sonuc");
    }

    void yenilerYukle()
    {
        shell::TsPageControl sayfalar;
        auto *sayfa = sayfalar.sayfaEkle(QStringLiteral("syeniler"), QStringLiteral("Yeni\r\nStoklar"), {});
        UrunVitrini v(UrunVitrini::Yeniler, sayfa, nullptr);
        bool hata = false;
        // hata is captured by reference so the same job can be made to fail on the second load.
        v.yukle = [&hata] {
            return [&hata](DataSet &d) {
                if (hata)
                    throw std::runtime_error("down");
                d.setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32}});
                d.open();
                for (int i = 0; i < 4; ++i) {
                    d.appendRecord();
                    d.fieldByName(QStringLiteral("STOK_STOKNO"))->setValue(100 + i);
                }
            };
        };
        QList<int> tiklanan;
        v.ciftTiklandi = [&](int n) { tiklanan << n; };
        QSignalSpy bitti(&v, &UrunVitrini::yuklendi);
        v.Yukle();
        QVERIFY(bitti.wait(3000));
        // The page badge shows the four loaded rows.
        QCOMPARE(sayfa->BagTag(), 4);
        QVERIFY(v.izgara->isEnabled());
        v.izgara->setFocusedRow(2);
        v.CiftTiklama();
        // Row 2 holds 100 + 2, which is passed to ciftTiklandi and left as the current record.
        QCOMPARE(tiklanan, QList<int>{102});
        QCOMPARE(v.veri->fieldByName(QStringLiteral("STOK_STOKNO"))->asInteger(), qint64(102));

        // A failed reload keeps the rows and reports the connection error.
        hata = true;
        v.Yukle();
        QVERIFY(bitti.wait(3000));
        // The four earlier rows stay and exactly one connection error is shown.
        QCOMPARE(v.veri->recordCount(), 4);
        QCOMPARE(m_mesajlar, QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
    }

    void fiyatListesi()
    {
        shell::TsPageControl sayfalar;
        auto *sayfa = sayfalar.sayfaEkle(QStringLiteral("sTabSheet2"), QStringLiteral("Orjinal\r\nFiyatlar"), {});
        FiyatListesi f(sayfa, nullptr);
        QStringList gelen;
        bool hata = false;
        // Every text that reaches the job is recorded, failing or not; a successful job fills one
        // row with the code and a price of 1000.0.
        f.varodeAra = [&](const QString &s) {
            return [&, s](DataSet &d) {
                gelen << s;
                if (hata)
                    throw std::runtime_error("down");
                d.setFieldDefs(
                    {{QStringLiteral("KOD"), FieldType::WideString}, {QStringLiteral("KDVHARIC"), FieldType::Float}});
                d.open();
                d.appendRecord();
                d.fieldByName(QStringLiteral("KOD"))->setValue(s);
                d.fieldByName(QStringLiteral("KDVHARIC"))->setValue(1000.0);
            };
        };
        QSignalSpy bitti(&f, &FiyatListesi::aramaBitti);
        f.varoedit->setText(QStringLiteral("   "));
        QTest::keyClick(f.varoedit, Qt::Key_Return);
        QVERIFY(gelen.isEmpty());  // blank text: nothing asked

        f.varoedit->setText(QStringLiteral(" X1"));  // no minimum length, sent as typed
        QTest::keyClick(f.varoedit, Qt::Key_Return);
        QVERIFY(bitti.wait(3000));
        QCOMPARE(gelen, QStringList{QStringLiteral(" X1")});
        // 1000.0 is shown with a dot for thousands and two decimals after a comma: "1.000,00".
        QCOMPARE(f.cxGrid7DBTableView1->displayText(0, QStringLiteral("KDVHARIC")), QStringLiteral("1.000,00"));

        hata = true;
        // The same " X1" is sent again, this time throwing.
        QTest::keyClick(f.varoedit, Qt::Key_Return);
        QVERIFY(bitti.wait(3000));
        QCOMPARE(f.VAROLISTE->recordCount(), 1);  // kept on failure
        // One message for the failed search.
        QCOMPARE(m_mesajlar.size(), 1);
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn.
QTEST_MAIN(TstVitrin)
#include "tst_vitrin.moc"
