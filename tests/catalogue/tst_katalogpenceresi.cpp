/*
 * Tests the catalogue as wired into a real main window, against a fake server held in the test
 * process. The fake server answers any stock search with three rows and a basket request with one
 * line for every ten of the customer number. Each test fills the shared hook set through
 * katalogluPencere before constructing TForm1, so the window's catalogue is built from those
 * hooks. Each test clears the set again at its end. The cases cover switching customer, stock-list
 * column captions at a fixed window size, and campaign markers coming from announcements and the
 * opening advert.
 */
#include "app/mainwindow/form1.h"
#include "shell/mesajkutusu.h"
#include "basket/sepetdeposu.h"
#include "catalogue/katalog.h"
#include "catalogue/stoksekmesi.h"
#include "grid/columnrules.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "tests/support/basliklar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace varo;
using namespace varo::katalog;
using varo::mainwindow::TForm1;

namespace {

// The server as the window sees it: stock rows for any text, a basket per
// customer account.
struct Sunucu {
    int carino = 10;  // the customer the session acts for
    // When set, sepetVer throws after it has logged the request, so a test sees a basket fetch
    // that fails rather than one that returns nothing.
    bool sepetUlasilamaz = false;
    // Holds the customer number of each basket request, in order; tests read last() to learn whose
    // basket the latest refresh asked for.
    QList<int> sepetiIstenen;

    KatalogSunucusu baglar()
    {
        KatalogSunucusu s;
        // Ignores the search text and fills rows numbered 1 to 3, so every search shows three
        // stock rows.
        s.stokAraVaro = [](const QString &) {
            return [](DataSet &d) {
                d.setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32}});
                d.open();
                for (int n : {1, 2, 3}) {
                    d.appendRecord();
                    d.fieldByName(QStringLiteral("STOK_STOKNO"))->setValue(n);
                }
            };
        };
        // The new and campaign tabs both get a set that is opened but has no rows.
        const auto bos = [] {
            return [](DataSet &d) {
                d.setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32}});
                d.open();
            };
        };
        s.varoYenilerVer = bos;
        s.varoKampanyaliVer = bos;
        // Captures this, so the Sunucu must outlive the window that uses it.
        s.sepetVer = [this](DataSet &d) {
            sepetiIstenen << carino;
            if (sepetUlasilamaz)
                throw std::runtime_error("down");
            d.setFieldDefs({{QStringLiteral("STOKNO"), FieldType::Int32}, {QStringLiteral("SIRANO"), FieldType::Int32}});
            d.open();
            // Customer 10 holds one line, customer 20 two.
            for (int i = 0; i < carino / 10; ++i) {
                d.appendRecord();
                d.fieldByName(QStringLiteral("STOKNO"))->setValue(i + 1);
                // For customer 20 this gives SIRANO 2000 and 2001.
                d.fieldByName(QStringLiteral("SIRANO"))->setValue(carino * 100 + i);
            }
        };
        return s;
    }
};

// The program's catalogue wiring on a real main window.
mainwindow::Form1Kancalari &katalogluPencere(Sunucu &sunucu)
{
    // form1Kancalari hands out one shared set; it is emptied here so hooks from an earlier test
    // cannot run on this window.
    auto &kancalar = mainwindow::form1Kancalari();
    kancalar = {};
    kancalar.kurulumlar.push_back([&sunucu](TForm1 &f) {
        KatalogYeri yer;
        yer.pencere = &f;
        yer.aramaCubugu = f.Panel2Duzeni;
        yer.sayfalar = f.sPageControl1;
        yer.sstoklistesi = f.sstoklistesi;
        yer.syeniler = f.syeniler;
        yer.skampanyali = f.skampanyali;
        yer.sTabSheetduyuru = f.sTabSheetduyuru;
        yer.ssepet = f.ssepet;
        yer.gifstokara = f.gifstokara;
        // The session lambda reads sunucu.carino on each call, so a customer change made by the
        // selection hook reaches later requests.
        auto *k = new Katalog(yer, sunucu.baglar(), [&sunucu] { return Oturum{0, {}, sunucu.carino, 1, 1.0, 1.0}; }, &f);
        // Runs cariDegisti each time the window reports a customer change.
        f.cariDegistigindeCalistir([k] { k->cariDegisti(); });
        // Routes searches started through the window into the catalogue's stock tab.
        f.kancalar.stokAra = [k](shell::AnaPencere &, const QString &t) { k->stokSekmesi->metniAra(t); };
    });
    return kancalar;
}

}  // namespace

class TstKatalogPenceresi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Answers every message with OK so no dialog waits for a click.
        shell::setMesajSunucu([](const shell::MesajIstegi &) { return int(shell::mrOk); });
    }

    // "Başka Cari Seç": whatever the selection ended with, the header shows
    // the session's customer, the basket is that customer's, and the stock
    // list priced for the previous one is gone.
    void baskaCariSec_data()
    {
        QTest::addColumn<bool>("secildi");
        QTest::addColumn<bool>("sepetUlasilamaz");
        QTest::addColumn<QString>("cariAdi");
        QTest::addColumn<int>("sepetRozeti");
        QTest::addColumn<bool>("sepetAcik");
        QTest::newRow("another customer") << true << false << QStringLiteral("İKİNCİ OTO") << 2 << true;
        QTest::newRow("selection cancelled") << false << false << QStringLiteral("BİRİNCİ OTO") << 1 << true;
        // The old customer's lines must not stay on offer for change.
        QTest::newRow("basket unreachable") << true << true << QStringLiteral("İKİNCİ OTO") << 0 << false;
    }
    void baskaCariSec()
    {
        QFETCH(bool, secildi);
        QFETCH(bool, sepetUlasilamaz);

        Sunucu sunucu;
        auto &kancalar = katalogluPencere(sunucu);
        TForm1 f;
        // A cancelled selection leaves both carino and the header caption as they were.
        f.kancalar.cariSecimi = [&sunucu, secildi](shell::AnaPencere &p) {
            if (!secildi)
                return;
            sunucu.carino = 20;
            p.sbilgi.setCariAdi(QStringLiteral("İKİNCİ OTO"));
        };
        f.sbilgi.setCariAdi(QStringLiteral("BİRİNCİ OTO"));
        f.musteritus->setVisible(true);
        f.show();
        auto *k = f.findChild<Katalog *>();
        QVERIFY(k);
        QSignalSpy bitti(k->stokSekmesi, &StokSekmesi::aramaBitti);
        k->stokSekmesi->metniAra(QStringLiteral("FREN"));
        // The search finishes asynchronously; the counts below are only valid after aramaBitti.
        QVERIFY(bitti.wait(3000));
        k->SepetiYenile();
        // The stock tab's BagTag matches the three search rows, and the basket's BagTag matches
        // customer 10's one line.
        QCOMPARE(f.sstoklistesi->BagTag(), 3);
        QCOMPARE(f.ssepet->BagTag(), 1);
        f.sPageControl1->setActivePage(f.ssepet);

        // Set only after the first basket load, so only the refresh that follows the click fails.
        sunucu.sepetUlasilamaz = sepetUlasilamaz;
        QTest::mouseClick(f.musteritus, Qt::LeftButton);

        QTEST(f.cariadilbl->text(), "cariAdi");
        // A cancelled selection still refetches the basket, for customer 10.
        QCOMPARE(sunucu.sepetiIstenen.last(), secildi ? 20 : 10);
        QTEST(f.ssepet->BagTag(), "sepetRozeti");
        QTEST(k->sepetDeposu->sepet->isActive(), "sepetAcik");
        // In every row the previously priced stock rows are dropped, even when the customer stayed
        // the same.
        QCOMPARE(k->stokSekmesi->stok->recordCount(), 0);
        QCOMPARE(f.sstoklistesi->BagTag(), 0);
        QCOMPARE(f.sPageControl1->activePage(), f.sstoklistesi);
        // The search text is kept and left selected, ready to be typed over.
        QCOMPARE(k->stokSekmesi->araedit->selectedText(), QStringLiteral("FREN"));
        kancalar = {};
    }

    // On a 1600 x 1000 window the stock list's narrow columns ("Kampanyalı",
    // "İndirim Oran", "Durum") get no less room than their captions need,
    // also for the staff, who see four more columns.
    void stokBasliklariKesilmez_data()
    {
        QTest::addColumn<int>("musteriTipi");
        QTest::newRow("dealer") << 0;
        QTest::newRow("staff") << 1;
    }
    void stokBasliklariKesilmez()
    {
        QFETCH(int, musteriTipi);
        Sunucu sunucu;
        auto &kancalar = katalogluPencere(sunucu);
        TForm1 f;
        // Applies the login column rules for this customer type before the window is shown; type 1
        // adds the staff columns.
        applyColumnRules(loginColumnRules(), CustomerProfile{musteriTipi, {}}, &f);
        f.resize(1600, 1000);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *k = f.findChild<Katalog *>();
        QSignalSpy bitti(k->stokSekmesi, &StokSekmesi::aramaBitti);
        k->stokSekmesi->metniAra(QStringLiteral("FREN"));
        QVERIFY(bitti.wait(3000));
        GridView &g = *k->stokSekmesi->cxGrid1DBTableView1;
        QVERIFY(g.isVisible());
        // kesikBasliklar lists the captions that do not fit their column; an empty list means none
        // are cut.
        QCOMPARE(testsupport::kesikBasliklar(g), QStringList{});
        // The columns still fill the grid, not more.
        int toplam = 0;
        // Adds up only the visible columns, since hidden ones take no room.
        for (const GridColumn &c : g.columns())
            if (g.isColumnVisible(c.field))
                toplam += g.columnWidth(c.field);
        // On failure the message shows the summed width.
        QVERIFY2(toplam <= g.width(), qPrintable(QString::number(toplam)));
        kancalar = {};
    }

    // An announcement or opening advert pointing at the campaigns leads
    // there only for users who have the campaign tab.
    void kampanyaIsareti_data()
    {
        QTest::addColumn<bool>("duyurudan");  // announcement, or else opening advert
        QTest::addColumn<bool>("kampanyaGizli");
        QTest::addColumn<QString>("sayfa");
        QTest::newRow("announcement") << true << false << QStringLiteral("skampanyali");
        QTest::newRow("announcement, type 4") << true << true << QStringLiteral("sstoklistesi");
        QTest::newRow("advert") << false << false << QStringLiteral("skampanyali");
        QTest::newRow("advert, type 4") << false << true << QStringLiteral("sstoklistesi");
    }
    void kampanyaIsareti()
    {
        QFETCH(bool, duyurudan);
        QFETCH(bool, kampanyaGizli);
        Sunucu sunucu;
        auto &kancalar = katalogluPencere(sunucu);
        // Column setup is replaced with a no-op, so applying the settings at 216 only affects what
        // the test sets in a.
        kancalar.kolonAyarla = [](TForm1 &, const mainwindow::MusteriAyari &) {};
        TForm1 f;
        f.kancalar.acilisReklami = [](shell::AnaPencere &) -> std::optional<QString> { return QStringLiteral("#KAMPANYA#"); };
        mainwindow::MusteriAyari a;
        a.kampanyaGizli = kampanyaGizli;
        f.musteriAyariUygula(a);
        // Starts on the stock list, so the rows that expect to stay there actually test that
        // nothing moved.
        f.sPageControl1->setActivePage(f.sstoklistesi);
        if (duyurudan) {
            f.findChild<Katalog *>()->duyurular->aramaYonlendir(QStringLiteral("#KAMPANYA#"));
        } else {
            f._acilisadet = 1;
            f.AcilisGoster();
        }
        // Pages are compared by objectName.
        QTEST(f.sPageControl1->activePage()->objectName(), "sayfa");
        kancalar = {};
    }
};

QTEST_MAIN(TstKatalogPenceresi)
#include "tst_katalogpenceresi.moc"
