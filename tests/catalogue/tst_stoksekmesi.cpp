/*
 * Drives the stock search tab inside the small window Pencere builds, whose callbacks record what
 * the tab asks of them. The search callback records the text it gets and can be held on a
 * semaphore or made to throw. Otherwise it fills the result with three stock rows numbered 11 to
 * 13. Each test builds a fresh Pencere, searches by typing, setting text or clicking, and waits
 * for aramaBitti. It then checks the grid, the tab caption and badge, the busy indicator, the
 * basket callbacks and the message requests that init's hook collects.
 */
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "catalogue/stoksekmesi.h"
#include "grid/columnrules.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"

#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include "tests/support/erisimadlari.h"

using namespace varo;
using namespace varo::katalog;

namespace {

// Gives the dataset the four columns the stock tab reads and appends one posted record per number
// n, with barcode "B<n>", code "K<n>" and price 1234.5; for {11, 12, 13} this yields the three
// rows most tests expect.
void stokDoldur(DataSet &d, const QList<int> &numaralar)
{
    d.setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32},
                    {QStringLiteral("BARKOD"), FieldType::WideString},
                    {QStringLiteral("FINISHKOD"), FieldType::WideString},
                    {QStringLiteral("FIYAT"), FieldType::Float}});
    d.open();
    // Each record goes through append, edit, set and post; the price 1234.5 is what basariliArama
    // expects to see displayed as "1.234,50".
    for (int n : numaralar) {
        d.appendRecord();
        d.edit();
        d.fieldByName(QStringLiteral("STOK_STOKNO"))->setValue(n);
        d.fieldByName(QStringLiteral("BARKOD"))->setValue(QStringLiteral("B%1").arg(n));
        d.fieldByName(QStringLiteral("FINISHKOD"))->setValue(QStringLiteral("K%1").arg(n));
        d.fieldByName(QStringLiteral("FIYAT"))->setValue(1234.5);
        d.post();
    }
}

// A small main window: a search bar, two tabs and the busy indicator.
struct Pencere {
    QWidget pencere;
    QWidget cubuk{&pencere};
    // Layout of the search bar, handed to the tab as the place for its search controls;
    // aramaKutusununAdi reads the accessible names under cubuk for that reason.
    QHBoxLayout *duzen = new QHBoxLayout(&cubuk);
    shell::TsPageControl sayfalar{&pencere};
    // The stock page starts with the two-line caption; basligiVeListe checks when it turns to one
    // line and back.
    shell::TsTabSheet *stoklar = sayfalar.sayfaEkle(QStringLiteral("sstoklistesi"), QStringLiteral("Stok\r\nListesi"), {});
    shell::TsTabSheet *diger = sayfalar.sayfaEkle(QStringLiteral("ssepet"), QStringLiteral("Sepet"), {});
    // Busy indicator handed to the tab; mesgulHalkasiGecikmeli watches whether it is hidden.
    shell::TMesgulAnimasyonu gif{&pencere};

    QStringList gelenler;  // texts the server received
    bool sunucuHatasi = false;
    QSemaphore *bekle = nullptr;  // holds the server's answer back until released
    // Basket dataset the tab reaches through is.sepet; it stays empty until sepetiYenile fills it.
    DataSet sepet;
    // Stock numbers passed to the add callback and basket line numbers passed to the change
    // callback, in call order.
    QList<int> eklenen, degisen;
    // Counts basket reloads; ciftTiklama expects exactly one.
    int yenileme = 0;
    // Created last in the constructor, after every callback is set and the layouts exist.
    std::unique_ptr<StokSekmesi> sekme;

    Pencere()
    {
        auto *dikey = new QVBoxLayout(&pencere);
        dikey->addWidget(&cubuk);
        dikey->addWidget(&sayfalar);
        StokSekmesiIslemleri is;
        // The search callback returns a job for the given text; the test thread releases bekle
        // only after keyClick has returned, so the job runs away from the GUI thread, which is
        // what lets a test hold a search open.
        is.stokAraVaro = [this](const QString &kod) {
            // The text is recorded first, so held and failing searches still show up in gelenler;
            // then the job may block on bekle, throw when sunucuHatasi is set, or fill hedef with
            // rows 11 to 13.
            return [this, kod](DataSet &hedef) {
                gelenler << kod;
                if (bekle)
                    bekle->acquire();
                if (sunucuHatasi)
                    throw std::runtime_error("connection refused");
                stokDoldur(hedef, {11, 12, 13});
            };
        };
        is.sepet = [this] { return &sepet; };
        // A basket reload puts one line in the basket: stock 12 with line number 901. So in
        // ciftTiklama row 1 (stock 12) counts as already in the basket and reports 901, while row
        // 0 (stock 11) goes to the add callback.
        is.sepetiYenile = [this] {
            ++yenileme;
            sepet.setFieldDefs({{QStringLiteral("STOKNO"), FieldType::Int32}, {QStringLiteral("SIRANO"), FieldType::Int32}});
            sepet.open();
            sepet.appendRecord();
            sepet.edit();
            sepet.fieldByName(QStringLiteral("STOKNO"))->setValue(12);
            sepet.fieldByName(QStringLiteral("SIRANO"))->setValue(901);
            sepet.post();
        };
        is.stoktanSepeteEkle = [this](int n) { eklenen << n; };
        is.sepetSatiriDegistir = [this](int s) { degisen << s; };
        // Placement for the tab: search bar layout, page control, stock page and busy indicator.
        sekme = std::make_unique<StokSekmesi>(
            StokSekmesiYeri{duzen, &sayfalar, stoklar, &gif}, is);
        // Shown so that isVisible checks, such as on the limit notice, reflect real on-screen
        // state.
        pencere.resize(1200, 700);
        pencere.show();
    }

    // Runs one search the way a user would: set the text, press Return and wait up to 3 seconds
    // for aramaBitti. The spy exists before the key press so a signal sent during it is not
    // missed; a QVERIFY failure here returns only from this helper, so the caller carries on.
    void ara(const QString &metin)
    {
        QSignalSpy bitti(sekme.get(), &StokSekmesi::aramaBitti);
        sekme->araedit->setText(metin);
        QTest::keyClick(sekme->araedit, Qt::Key_Return);
        QVERIFY(bitti.wait(3000));
    }
};

}  // namespace

// Each slot builds its own Pencere, so no widget state carries over between tests; m_mesajlar
// collects the message box requests of the current test.
class TstStokSekmesi : public QObject {
    Q_OBJECT
    QList<shell::MesajIstegi> m_mesajlar;

private slots:
    // Runs before each test: empties the collected messages and installs a hook that records each
    // request and answers OK, so no real box appears and tests can count warnings and errors.
    void init()
    {
        m_mesajlar.clear();
        shell::setMesajSunucu([this](const shell::MesajIstegi &m) {
            m_mesajlar << m;
            return int(shell::mrOk);
        });
    }

    // Raw key press events carrying only text, as a keyboard sends them; the box must upper case
    // them and map Turkish letters, so "şaft ı" becomes "SAFT I".
    void harfEslemesi()
    {
        Pencere p;
        p.sekme->araedit->setFocus();
        // Typed as a keyboard would send them, Turkish letters included.
        for (QChar c : QStringLiteral("şaft ı")) {
            QKeyEvent basma(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(p.sekme->araedit, &basma);
        }
        QCOMPARE(p.sekme->araedit->text(), QStringLiteral("SAFT I"));
    }

    // However the text gets into the box, it is held upper case and mapped.
    void yapistirmaVeYazma_data()
    {
        // Three ways text can arrive in the box: a clipboard paste, setText from code, and insert.
        QTest::addColumn<QString>("yol");
        QTest::newRow("paste") << QStringLiteral("paste");
        QTest::newRow("set by the program") << QStringLiteral("set");
        QTest::newRow("inserted") << QStringLiteral("insert");
    }
    // Each way must give the mapped upper-case text with the cursor at its end, and the search
    // must send that mapped text to the server.
    void yapistirmaVeYazma()
    {
        QFETCH(QString, yol);
        Pencere p;
        QLineEdit *e = p.sekme->araedit;
        const QString metin = QStringLiteral("ön fren balatası gölf");
        if (yol == QLatin1String("paste")) {
            // paste() reads the system clipboard, so the text is put there first and the box is
            // focused.
            QApplication::clipboard()->setText(metin);
            e->setFocus();
            e->paste();
        } else if (yol == QLatin1String("set")) {
            e->setText(metin);
        } else {
            e->insert(metin);
        }
        QCOMPARE(e->text(), QStringLiteral("ON FREN BALATASI GOLF"));
        // The cursor sits after the last character: 21 for "ON FREN BALATASI GOLF".
        QCOMPARE(e->cursorPosition(), int(e->text().size()));
        QSignalSpy bitti(p.sekme.get(), &StokSekmesi::aramaBitti);
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY(bitti.wait(3000));
        QCOMPARE(p.gelenler, QStringList{QStringLiteral("ON FREN BALATASI GOLF")});
    }

    // A list cut at the server's limit says so under the grid; a whole one,
    // a failure and "Temizle" leave no such notice.
    void siniraUlasanArama_data()
    {
        // The search callback always returns 3 rows, so a limit of 3 is reached and shows the
        // notice, while a limit of 4 is not reached.
        QTest::addColumn<int>("sinir");
        QTest::addColumn<bool>("uyari");
        QTest::newRow("cut at the limit") << 3 << true;
        QTest::newRow("below the limit") << 4 << false;
    }
    void siniraUlasanArama()
    {
        QFETCH(int, sinir);
        QFETCH(bool, uyari);
        Pencere p;
        // Set before the search so the tab compares the returned row count against it.
        p.sekme->aramaSiniri = sinir;
        p.ara(QStringLiteral("FREN"));
        QCOMPARE(p.sekme->aramaSiniriYazisi->isVisible(), uyari);
        if (uyari) {
            // The notice text comes from siniriAsanAramaYazisi; for 10000 it must hold the number
            // grouped with a dot, "ilk 10.000 tanesi".
            QCOMPARE(p.sekme->aramaSiniriYazisi->text(), StokSekmesi::siniriAsanAramaYazisi(3));
            QVERIFY(StokSekmesi::siniriAsanAramaYazisi(10000).contains(QStringLiteral("ilk 10.000 tanesi")));
        }
        // Clearing must hide the notice in both rows.
        p.sekme->SpeedButton1Click();
        QVERIFY(!p.sekme->aramaSiniriYazisi->isVisible());
    }

    // The busy ring shows only when a search keeps the user waiting.
    void mesgulHalkasiGecikmeli()
    {
        Pencere p;
        p.gif.hide();  // as the window has it before any search
        QSemaphore tut;
        // Holding the job on tut keeps the search running for as long as the test needs.
        p.bekle = &tut;
        QSignalSpy bitti(p.sekme.get(), &StokSekmesi::aramaBitti);
        p.sekme->araedit->setText(QStringLiteral("FREN"));
        QTest::keyClick(p.sekme->araedit, Qt::Key_Return);
        // Right after the key press the ring is still hidden: it shows only after a delay.
        QVERIFY(p.gif.isHidden());
        // With the search held, the ring must appear within 2 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!p.gif.isHidden(), 2000);
        // Releasing the job lets the search end, after which the ring must be hidden again.
        tut.release();
        QVERIFY(bitti.wait(3000));
        QVERIFY(p.gif.isHidden());
        // A quick answer never shows it.
        p.bekle = nullptr;
        p.ara(QStringLiteral("FREN"));
        QVERIFY(p.gif.isHidden());
    }

    void aramaKutusununAdi()
    {
        Pencere p;
        // Exactly one accessible name is expected under the search bar: the search box, named
        // "Stok arama".
        QCOMPARE(varo::testsupport::erisimAdlari(&p.cubuk), QStringList{QStringLiteral("Stok arama")});
    }

    // " A " is three characters but holds only one letter, so the three-letter minimum is not met:
    // the stock page is brought forward, one warning is shown, nothing is sent and the box stays
    // usable.
    void kisaMetinBaskaSekmede()
    {
        Pencere p;
        // Starting from another tab checks that even a refused search brings the stock page
        // forward.
        p.sayfalar.setActivePage(p.diger);
        p.sekme->araedit->setText(QStringLiteral(" A "));
        QTest::keyClick(p.sekme->araedit, Qt::Key_Return);
        QCOMPARE(p.sayfalar.activePage(), p.stoklar);
        QCOMPARE(m_mesajlar.size(), 1);
        QCOMPARE(m_mesajlar[0].metin, QStringLiteral("Lütfen en az 3 harf giriniz !"));
        QCOMPARE(int(m_mesajlar[0].tur), int(shell::mtWarning));
        QVERIFY(p.gelenler.isEmpty());
        QVERIFY(p.sekme->araedit->isEnabled());
    }

    void basariliArama()
    {
        Pencere p;
        // The leading blank is sent as typed; the three-letter check passes on F, R and E.
        p.ara(QStringLiteral(" FRE"));
        QCOMPARE(p.gelenler, QStringList{QStringLiteral(" FRE")});  // leading blank kept
        QCOMPARE(p.sekme->stok->recordCount(), 3);
        // The page badge carries the row count, 3.
        QCOMPARE(p.stoklar->BagTag(), 3);
        QCOMPARE(p.sekme->cxGrid1DBTableView1->rowCount(), 3);
        // FIYAT 1234.5 is shown with a dot for thousands and a comma with two decimals:
        // "1.234,50".
        QCOMPARE(p.sekme->cxGrid1DBTableView1->displayText(0, QStringLiteral("FIYAT")), QStringLiteral("1.234,50"));
        QVERIFY(p.sekme->araedit->isEnabled());
        QVERIFY(p.gif.isHidden());
        QVERIFY(m_mesajlar.isEmpty());
    }

    // The caption turns to one line when the list is emptied by a failure or
    // "Temizle", and back to two lines with the next search that succeeds.
    void basligiVeListe_data()
    {
        QTest::addColumn<QStringList>("adimlar");  // "ara", "hata" (a failed search), "temizle"
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<int>("kayit");
        QTest::addColumn<int>("hataMesaji");
        // iki is the two-line caption the page starts with; tek is its one-line form.
        const QString iki = QStringLiteral("Stok\r\nListesi"), tek = QStringLiteral("Stok Listesi");
        // A failure empties the list to 0 rows and adds one error message; a later success brings
        // back three rows and the two-line caption, but the error count stays.
        QTest::newRow("found") << QStringList{"ara"} << iki << 3 << 0;
        QTest::newRow("failed after found") << QStringList{"ara", "hata"} << tek << 0 << 1;
        QTest::newRow("failed first") << QStringList{"hata"} << tek << 0 << 1;
        QTest::newRow("found again after a failure") << QStringList{"ara", "hata", "ara"} << iki << 3 << 1;
        QTest::newRow("cleared") << QStringList{"ara", "temizle"} << tek << 0 << 0;
        QTest::newRow("found again after clearing") << QStringList{"ara", "temizle", "ara"} << iki << 3 << 0;
    }
    void basligiVeListe()
    {
        QFETCH(QStringList, adimlar);
        Pencere p;
        for (const QString &adim : adimlar) {
            if (adim == QLatin1String("temizle")) {
                p.sekme->SpeedButton1Click();
                continue;
            }
            // Reset on every search step, so only "hata" steps throw.
            p.sunucuHatasi = adim == QLatin1String("hata");
            p.ara(QStringLiteral("FREN"));
            // The box is enabled again after both a success and a failure.
            QVERIFY(p.sekme->araedit->isEnabled());
        }
        QTEST(p.sayfalar.tabText(p.sayfalar.indexOf(p.stoklar)), "baslik");
        QTEST(p.sekme->stok->recordCount(), "kayit");
        QTEST(int(m_mesajlar.size()), "hataMesaji");
        // Every collected message must be the tab's connection error, shown as an error.
        for (const shell::MesajIstegi &m : std::as_const(m_mesajlar)) {
            QCOMPARE(m.metin, StokSekmesi::kBaglantiHatasi);
            QCOMPARE(int(m.tur), int(shell::mtError));
        }
    }

    // An item already in the basket opens its line for change, others the add dialog.
    void ciftTiklama_data()
    {
        QTest::addColumn<int>("satir");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QList<int>>("eklenen");
        QTest::addColumn<QList<int>>("degisen");
        QTest::newRow("not in basket") << 0 << false << QList<int>{11} << QList<int>{};
        QTest::newRow("in basket") << 1 << false << QList<int>{} << QList<int>{901};
        // A keyboard user's Enter on the row does what the double click does.
        QTest::newRow("Enter, not in basket") << 0 << true << QList<int>{11} << QList<int>{};
        QTest::newRow("Enter, in basket") << 1 << true << QList<int>{} << QList<int>{901};
    }
    void ciftTiklama()
    {
        QFETCH(int, satir);
        QFETCH(bool, enter);
        Pencere p;
        p.ara(QStringLiteral("FREN"));
        // Focusing the row also moves the stock dataset to that record, checked at the end as 11 +
        // satir.
        p.sekme->cxGrid1DBTableView1->setFocusedRow(satir);
        if (enter)
            QTest::keyClick(p.sekme->cxGrid1DBTableView1->table(), Qt::Key_Return);
        else
            p.sekme->cxGrid1DBTableView1DblClick();
        QCOMPARE(p.yenileme, 1);  // the basket is loaded first when it never was
        QTEST(p.eklenen, "eklenen");
        QTEST(p.degisen, "degisen");
        // The dataset stays on the chosen record: stock 11 for row 0, 12 for row 1.
        QCOMPARE(p.sekme->stok->fieldByName(QStringLiteral("STOK_STOKNO"))->asInteger(), qint64(11 + satir));
    }

    // The columns the login rules adjust, on the stock list as built here.
    void musteriTipineGoreKolonlar_data()
    {
        // tip and carikod are the login's customer type and account code; maliyet covers both
        // MALIYET and KALAN, kampanyali both visibility and customizability of K.
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("carikod");
        QTest::addColumn<bool>("maliyet");
        QTest::addColumn<bool>("kampanyali");
        QTest::newRow("dealer") << 0 << QStringLiteral("120.01") << false << true;
        QTest::newRow("staff") << 1 << QStringLiteral("120.01") << true << true;
        QTest::newRow("own account") << 3 << QStringLiteral("120.RAZ") << true << true;
        QTest::newRow("type 4") << 4 << QStringLiteral("120.01") << false << false;
    }
    void musteriTipineGoreKolonlar()
    {
        QFETCH(int, tip);
        QFETCH(QString, carikod);
        Pencere p;
        // The rules are applied to the whole window and reach the tab's grid as one of its
        // children.
        applyColumnRules(loginColumnRules(), {tip, carikod}, &p.pencere);
        auto *g = p.sekme->cxGrid1DBTableView1;
        QTEST(g->isColumnVisible(QStringLiteral("MALIYET")), "maliyet");
        QTEST(g->isColumnVisible(QStringLiteral("KALAN")), "maliyet");
        QTEST(g->isColumnVisible(QStringLiteral("K")), "kampanyali");
        QTEST(g->isColumnCustomizable(QStringLiteral("K")), "kampanyali");
    }

    // The list has its own plain font inside the bold main window.
    void izgaraYazisi()
    {
        Pencere p;
        // A bold font on the window would pass to its children; the grid must still be plain Arial
        // at 13 pixels.
        QFont kalin(QStringLiteral("Tahoma"));
        kalin.setBold(true);
        p.pencere.setFont(kalin);
        const QFont f = p.sekme->cxGrid1DBTableView1->table()->font();
        QVERIFY(!f.bold());
        QCOMPARE(f.family(), QStringLiteral("Arial"));
        QCOMPARE(f.pixelSize(), 13);
    }

    void temizle()
    {
        Pencere p;
        p.ara(QStringLiteral("FREN"));
        // Clearing from another tab must bring the stock page forward again.
        p.sayfalar.setActivePage(p.diger);
        p.sekme->SpeedButton1Click();
        QCOMPARE(p.sekme->stok->recordCount(), 0);
        QCOMPARE(p.sekme->araedit->text(), QString());
        QCOMPARE(p.sayfalar.activePage(), p.stoklar);
        QCOMPARE(p.stoklar->BagTag(), 3);  // the badge keeps the last count
    }

    // Another customer chosen while a search runs: its rows, priced for the
    // previous customer, are not shown when they arrive.
    void aramaSurerkenCariDegisir_data()
    {
        // When the customer changes mid-search, the arriving rows are dropped and both record
        // count and badge are 0; the same customer keeps 3.
        QTest::addColumn<bool>("cariDegisti");
        QTest::addColumn<int>("kayit");
        QTest::newRow("same customer") << false << 3;
        QTest::newRow("customer changed") << true << 0;
    }
    void aramaSurerkenCariDegisir()
    {
        QFETCH(bool, cariDegisti);
        Pencere p;
        QSemaphore sema;
        // The job is held so cariDegisti can be called while the search is still running.
        p.bekle = &sema;
        QSignalSpy bitti(p.sekme.get(), &StokSekmesi::aramaBitti);
        p.sekme->araedit->setText(QStringLiteral("FREN"));
        // SpeedButton2Click starts the search just as Return does.
        p.sekme->SpeedButton2Click();
        if (cariDegisti)
            p.sekme->cariDegisti();
        sema.release();
        QVERIFY(bitti.wait(3000));
        QTEST(p.sekme->stok->recordCount(), "kayit");
        QTEST(p.stoklar->BagTag(), "kayit");
        // Dropped rows are silent: no message, and the box is usable again.
        QVERIFY(m_mesajlar.isEmpty());
        QVERIFY(p.sekme->araedit->isEnabled());
    }

    // Clearing while a search runs is ignored. Nothing holds the job here, so the check rests on
    // the box being disabled as soon as the search starts and staying so until aramaBitti is
    // handled.
    void aramaSurerkenTemizleIslemez()
    {
        Pencere p;
        QSignalSpy bitti(p.sekme.get(), &StokSekmesi::aramaBitti);
        p.sekme->araedit->setText(QStringLiteral("FREN"));
        p.sekme->SpeedButton2Click();
        QVERIFY(!p.sekme->araedit->isEnabled());
        p.sekme->SpeedButton1Click();
        QCOMPARE(p.sekme->araedit->text(), QStringLiteral("FREN"));
        QVERIFY(bitti.wait(3000));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot in turn.
QTEST_MAIN(TstStokSekmesi)
#include "tst_stoksekmesi.moc"
