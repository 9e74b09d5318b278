/*
 * Drives the basket tab against a scripted fake server placed in a page control. It checks
 * loading, totals, delivery and cargo choices, line selection, deletion, sending an order and
 * export. SahteSunucu holds the basket lines, answers each SepetSunucusu hook and logs the calls
 * in cagrilar, which the tests search. Duzen builds the window, the tab and the store on that
 * server and captures the confirmation dialog's summary instead of showing it. init routes every
 * message box into mesajlar and answers questions from cevaplar, or Yes when the list runs out.
 * The pool tests hold their workers on a semaphore, then wait with QTRY for the results delivered
 * on the UI thread.
 */
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "basket/sepetdeposu.h"
#include "basket/sepetsekmesi.h"
#include "basket/siparisonay.h"
#include "grid/columnrules.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "server/connection.h"
#include "server/methodclientbase.h"
#include "shell/arkaplan.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

using namespace varo;
using namespace varo::sepet;

namespace {

// A basket line as the fake server stores it; sirano identifies the line in deletion and selection
// calls.
struct Satir {
    int sirano;
    int sec;
    QString barkod;
    QString adi;
    double tutar;
    double indirim;
};

// The order server as the tab sees it: a basket, three delivery modes, two
// cargo types with their carriers, and what was asked of it.
struct SahteSunucu {
    QList<Satir> sepet;
    // Caps how many of the three delivery modes are returned; 0 gives an empty list.
    int teslimSayisi = 3;
    QStringList cagrilar;
    // The default answers "saved". A test may return false or nullopt, or throw, to drive the
    // failure paths of sending.
    std::function<std::optional<bool>()> siparisCevabi = [] { return std::optional<bool>(true); };
    // When set, it runs inside every selection update, so a test can make that call throw.
    std::function<void()> secimHatasi;
    SiparisArgumanlari sonSiparis;
    // Counts full basket loads, so a test can tell how many times the tab reloaded.
    int sepetYuklemesi = 0;

    void sepetVer(DataSet &d)
    {
        ++sepetYuklemesi;
        d.setFieldDefs({{QStringLiteral("SEC"), FieldType::Int32}, {QStringLiteral("SIRANO"), FieldType::Int32},
                        {QStringLiteral("STOKNO"), FieldType::Int32}, {QStringLiteral("BARKOD"), FieldType::WideString},
                        {QStringLiteral("STOKADI"), FieldType::WideString}, {QStringLiteral("MIKTAR"), FieldType::Float},
                        {QStringLiteral("TUTAR"), FieldType::Float}, {QStringLiteral("INDIRIMTUTAR"), FieldType::Float},
                        {QStringLiteral("NETTUTAR"), FieldType::Float}});
        d.open();
        for (const Satir &s : sepet) {
            d.appendRecord();
            d.fieldByName(QStringLiteral("SEC"))->setValue(s.sec);
            d.fieldByName(QStringLiteral("SIRANO"))->setValue(s.sirano);
            // STOKNO is derived from sirano, for example 11→1011, so every line has a distinct
            // stock number without listing one.
            d.fieldByName(QStringLiteral("STOKNO"))->setValue(s.sirano + 1000);
            d.fieldByName(QStringLiteral("BARKOD"))->setValue(s.barkod);
            d.fieldByName(QStringLiteral("STOKADI"))->setValue(s.adi);
            d.fieldByName(QStringLiteral("MIKTAR"))->setValue(1.0);
            d.fieldByName(QStringLiteral("TUTAR"))->setValue(s.tutar);
            d.fieldByName(QStringLiteral("INDIRIMTUTAR"))->setValue(s.indirim);
            // NETTUTAR is kept as tutar minus indirim, for example 100−10=90.
            d.fieldByName(QStringLiteral("NETTUTAR"))->setValue(s.tutar - s.indirim);
        }
    }

    static void ikiKolon(DataSet &d, const QList<QPair<int, QString>> &satirlar)
    {
        // Both lists share the shape ID and ADI; ID is what a choice sends to the server.
        d.setFieldDefs({{QStringLiteral("ID"), FieldType::Int32}, {QStringLiteral("ADI"), FieldType::AnsiString}});
        d.open();
        for (const auto &[id, ad] : satirlar) {
            d.appendRecord();
            d.field(0)->setValue(id);
            d.field(1)->setValue(ad);
        }
    }

    SepetSunucusu sunucu()
    {
        SepetSunucusu s;
        // One call serves both lists and logs both names. The modes are cut to teslimSayisi, so 1
        // leaves only the first mode.
        s.teslimKargoVer = [this](DataSet &t, DataSet &k) {
            cagrilar << QStringLiteral("TeslimVer") << QStringLiteral("KargoVer");
            const QList<QPair<int, QString>> modlar = {{1, "Gelip Alacak"}, {2, "Gönderilsin"}, {3, "Servis"}};
            ikiKolon(t, modlar.mid(0, teslimSayisi));
            ikiKolon(k, {{10, "Kargo"}, {20, "Ambar"}});
            return true;
        };
        s.kargolarVer = [this](int gn, DataSet &d) {
            cagrilar << QStringLiteral("KargolarVer %1").arg(gn);
            d.setFieldDefs({{QStringLiteral("SIRANO"), FieldType::Int32}, {QStringLiteral("ADI"), FieldType::WideString},
                            {QStringLiteral("UYARI"), FieldType::WideString}});
            d.open();
            // Cargo type 10 has two carriers and any other type has one. Ids are gn*10+i, so type
            // 10 gives 100 and 101, and 101 is the MNG id that the send test expects.
            const QStringList adlar = gn == 10 ? QStringList{"ARAS", "MNG"} : QStringList{"ANADOLU AMBAR"};
            for (int i = 0; i < adlar.size(); ++i) {
                d.appendRecord();
                d.field(0)->setValue(gn * 10 + i);
                d.field(1)->setValue(adlar[i]);
                d.field(2)->setValue(QStringLiteral("%1 uyarısı").arg(adlar[i]));
            }
            return true;
        };
        s.sepetSatirSil = [this](int satir, const QString &aciklama) {
            cagrilar << QStringLiteral("SepetSatirSil %1 %2").arg(satir).arg(aciklama);
            // Removes the line as the server would, so the reload that follows shows one line
            // fewer.
            sepet.erase(std::remove_if(sepet.begin(), sepet.end(), [satir](const Satir &s) { return s.sirano == satir; }),
                        sepet.end());
            return true;
        };
        s.sepetHepsiniSil = [this] {
            cagrilar << QStringLiteral("SepetHepsiniSil");
            sepet.clear();
            return true;
        };
        s.sepetSecimGuncelle = [this](int sirano, int secim) {
            cagrilar << QStringLiteral("SepetSecimGuncelle %1 %2").arg(sirano).arg(secim);
            if (secimHatasi)
                secimHatasi();
            return true;
        };
        s.siparisKaydet = [this](const SiparisArgumanlari &a) {
            cagrilar << QStringLiteral("SiparisKaydet");
            sonSiparis = a;
            const auto r = siparisCevabi();
            // Only a true answer removes the selected lines. nullopt or false leaves the basket
            // whole, so the tab is expected to keep its lines.
            if (r && *r)
                sepet.erase(std::remove_if(sepet.begin(), sepet.end(), [](const Satir &s) { return s.sec == 1; }),
                            sepet.end());
            return r;
        };
        return s;
    }
};

// A message box request as captured: text, type and focused button, the last two as plain ints.
struct Mesaj {
    QString metin;
    int tur;
    int odak;
};

// Members are built in declaration order: pencere, then sayfalar, then ssepet inside it, then the
// store, then the tab. They are destroyed in reverse, so the tab goes before the store and the
// window it uses.
struct Duzen {
    SahteSunucu sunucu;
    QWidget pencere;
    // The page control is a child of pencere, which deletes it.
    shell::TsPageControl *sayfalar = new shell::TsPageControl(&pencere);
    shell::TsTabSheet *ssepet = sayfalar->sayfaEkle(QStringLiteral("ssepet"), QStringLiteral("Sepet"), {});
    SepetDeposu depo;
    std::unique_ptr<SepetSekmesi> sekme;
    QList<int> degistirilen;
    QString ozet;
    int onayCevabi = QDialog::Accepted;

    explicit Duzen(QList<Satir> satirlar)
    {
        sunucu.sepet = std::move(satirlar);
        // The store loads synchronously through the fake server, so a show fills the grid at once.
        depo.sepetVer = [this](DataSet &d) { sunucu.sepetVer(d); };
        SepetIslemleri is;
        // A fixed session. carino 42 and sirano 5 reach the order as carino and verenid.
        is.oturum = [] {
            SepetOturumu o;
            o.kullanici = QStringLiteral("BAYI");
            o.cariAdi = QStringLiteral("DEMO OTO");
            o.carino = 42;
            o.sirano = 5;
            return o;
        };
        // Records the sirano of each line the change dialog was asked for, instead of opening the
        // dialog.
        is.sepetSatiriDegistir = [this](int s) { degistirilen << s; };
        sekme = std::make_unique<SepetSekmesi>(ssepet, &depo, sunucu.sunucu(), is);
        // Replaces the modal confirmation. It keeps the summary label's text in ozet and answers
        // with onayCevabi, so a rejection can be tested.
        sekme->onayCalistir = [this](TONAYSIP &d) {
            ozet = d.Label2->text();
            return onayCevabi;
        };
        pencere.resize(1400, 800);
    }

    // Tab shown, delivery and cargo chosen: ready to send.
    void hazirla(int kargoIndex = 1)
    {
        // Cargo type index 0 is id 10, which lists a blank entry and then ARAS and MNG; kargoIndex
        // 1 picks ARAS and 2 picks MNG.
        sekme->ssepetShow();
        sekme->boxkargo->setItemIndex(0);
        sekme->boxkargoClick();
        sekme->kargocombo->setCurrentIndex(kargoIndex);
    }
};

QList<Satir> ikiSatir()
{
    // Both lines are selected: total 150, discount 10, subtotal 140, tax 25.20, grand total
    // 165.20.
    return {{11, 1, QStringLiteral("B1"), QStringLiteral("FREN DISKI"), 100.0, 10.0},
            {12, 1, QStringLiteral("B2"), QStringLiteral("BALATA"), 50.0, 0.0}};
}

}  // namespace

class TstSepetSekmesi : public QObject {
    Q_OBJECT

    // A new tab on the fixture's basket, with the lists loaded on the pool
    // (by `teslimKargo`, else by the fake server's own call).
    static void yenidenKur(Duzen &d, std::function<std::function<bool(DataSet &, DataSet &)>()> teslimKargo = {})
    {
        // Builds a fresh hook set; the previous tab is destroyed when sekme is reassigned.
        SepetSunucusu s = d.sunucu.sunucu();
        if (teslimKargo) {
            s.teslimKargoHazirla = std::move(teslimKargo);
        } else {
            auto ver = s.teslimKargoVer;
            // Without a supplied preparer, the synchronous teslimKargoVer becomes the worker body.
            s.teslimKargoHazirla = [ver] { return ver; };
        }
        SepetIslemleri is;
        is.oturum = [] { return SepetOturumu{}; };
        d.sekme = std::make_unique<SepetSekmesi>(d.ssepet, &d.depo, s, is);
    }

    QList<Mesaj> mesajlar;
    QList<int> cevaplar;  // answers of questions, in order; Yes when none left

private slots:
    void init()
    {
        mesajlar.clear();
        cevaplar.clear();
        shell::setMesajSunucu([this](const shell::MesajIstegi &m) {
            mesajlar << Mesaj{m.metin, int(m.tur), int(m.odak)};
            if (m.tur == shell::mtConfirmation)
                return cevaplar.isEmpty() ? int(shell::mrYes) : cevaplar.takeFirst();
            return int(shell::mrOk);
        });
    }

    // Each time the page comes up the basket is loaded once: with the window,
    // on a switch of pages (where the load starts before the page is shown)
    // and on a click on its tab.
    void sayfaAcilinceBirKezYukler()
    {
        Duzen d(ikiSatir());
        // A second page to switch away to; ssepet was added first, so it is the page shown with
        // the window.
        shell::TsTabSheet *diger = d.sayfalar->sayfaEkle(QStringLiteral("sstok"), QStringLiteral("Stok"), {});
        QList<bool> gorunurken;  // whether the page showed as each load began
        d.depo.sepetVer = [&](DataSet &ds) {
            gorunurken << d.ssepet->isVisible();
            d.sunucu.sepetVer(ds);
        };
        d.pencere.resize(600, 400);
        d.pencere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.pencere));
        // Showing the window loads the basket once.
        QCOMPARE(d.sunucu.sepetYuklemesi, 1);
        d.sayfalar->setActivePage(diger);
        // Leaving the page does not load it again.
        QCOMPARE(d.sunucu.sepetYuklemesi, 1);
        d.sayfalar->setActivePage(d.ssepet);
        QCOMPARE(d.sunucu.sepetYuklemesi, 2);
        QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 2);
        d.sayfalar->setActivePage(diger);
        shell::TsTabBar *bar = d.sayfalar->sekmeCubugu();
        // A real click on ssepet's tab in the tab bar, to cover the path a user takes.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(d.sayfalar->indexOf(d.ssepet)).center());
        QCOMPARE(d.sayfalar->activePage(), d.ssepet);
        QCOMPARE(d.sunucu.sepetYuklemesi, 3);
        // Only the first load began with the page visible; a switch starts loading before the page
        // shows.
        QCOMPARE(gorunurken, QList<bool>({true, false, false}));
    }

    // Showing the tab loads the basket, the badge, the totals and the
    // delivery and cargo lists: the second of three modes preselected, no
    // cargo type.
    void sekmeAcilisi()
    {
        Duzen d(ikiSatir());
        d.sekme->ssepetShow();
        QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 2);
        // The badge holds the line count.
        QCOMPARE(d.ssepet->BagTag(), 2);
        QCOMPARE(d.sekme->aratoplaml->text(), QStringLiteral("150,00"));
        QCOMPARE(d.sekme->indiriml->text(), QStringLiteral("10,00"));
        QCOMPARE(d.sekme->nettutarl->text(), QStringLiteral("140,00"));
        QCOMPARE(d.sekme->vergil->text(), QStringLiteral("25,20"));
        QCOMPARE(d.sekme->geneltoplaml->text(), QStringLiteral("165,20"));
        QCOMPARE(d.sekme->teslimbox->sayi(), 3);
        // With three modes the second one is preselected.
        QCOMPARE(d.sekme->teslimbox->ItemIndex(), 1);
        QCOMPARE(d.sekme->teslimbox->secilenMetin(), QStringLiteral("Gönderilsin"));
        QCOMPARE(d.sekme->boxkargo->sayi(), 2);
        QCOMPARE(d.sekme->boxkargo->ItemIndex(), -1);
        QVERIFY(d.sekme->cxGridDBTableView1->isColumnVisible(QStringLiteral("SEC")));
        // panelsec stays hidden after a show.
        QVERIFY(!d.sekme->panelsec->isVisibleTo(&d.pencere));
        // The next visit, with the same lists, starts from the same choices.
        d.sekme->teslimbox->setItemIndex(2);
        d.sekme->boxkargo->setItemIndex(0);
        d.sekme->ssepetShow();
        QCOMPARE(d.sekme->teslimbox->sayi(), 3);
        QCOMPARE(d.sekme->teslimbox->ItemIndex(), 1);
        QCOMPARE(d.sekme->boxkargo->sayi(), 2);
        QCOMPARE(d.sekme->boxkargo->ItemIndex(), -1);
    }

    // With worker hooks the tab's loads run on the pool: showing it returns
    // at once, the rows, badge, totals and choices follow on the UI thread.
    void havuzdaYukleme()
    {
        Duzen d(ikiSatir());
        QSemaphore birak;
        // The preparer runs on the UI thread and returns the worker body. The body blocks on the
        // semaphore, so the test can look at the tab before any data arrives.
        d.depo.sepetVerHazirla = [&d, &birak] {
            return std::function<void(DataSet &)>([&d, &birak](DataSet &h) {
                birak.acquire();
                d.sunucu.sepetVer(h);
            });
        };
        yenidenKur(d);
        d.sekme->ssepetShow();
        // The show has returned while the worker is still held, so the grid is still empty.
        QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 0);
        // Only the cells wait for the lines; the header and scroll bar paint with the page.
        QVERIFY(!d.sekme->cxGridDBTableView1->table()->viewport()->updatesEnabled());
        QVERIFY(d.sekme->cxGridDBTableView1->table()->updatesEnabled());
        birak.release();
        // QTRY runs the event loop until the queued completion fills the grid.
        QTRY_COMPARE(d.sekme->cxGridDBTableView1->rowCount(), 2);
        // As after a reload at once: the first line focused, the grid painted.
        QCOMPARE(d.sekme->cxGridDBTableView1->focusedRow(), 0);
        QVERIFY(d.sekme->cxGridDBTableView1->table()->viewport()->updatesEnabled());
        QCOMPARE(d.ssepet->BagTag(), 2);
        QCOMPARE(d.sekme->geneltoplaml->text(), QStringLiteral("165,20"));
        QTRY_COMPARE(d.sekme->teslimbox->ItemIndex(), 1);
        QCOMPARE(d.sekme->boxkargo->sayi(), 2);
        QVERIFY(mesajlar.isEmpty());
    }

    // An answer that comes after a later reload (a line changed meanwhile)
    // must not bring back the older lines.
    void gecGelenCevapEskiyiGetirmez()
    {
        Duzen d(ikiSatir());
        QSemaphore birak;
        d.depo.sepetVerHazirla = [&d, &birak] {
            // The copy is taken when the load is prepared, so the worker later returns the older
            // two-line basket.
            const QList<Satir> o_anki = d.sunucu.sepet;  // what the server held when asked
            return std::function<void(DataSet &)>([&d, &birak, o_anki](DataSet &h) {
                birak.acquire();
                SahteSunucu eski;
                eski.sepet = o_anki;
                eski.sepetVer(h);
                Q_UNUSED(d);
            });
        };
        yenidenKur(d);
        d.sekme->ssepetShow();
        // A line is removed and a synchronous reload runs while the first load is still held, so
        // the held answer is now stale.
        d.sunucu.sepet.removeLast();
        QVERIFY(d.depo.SepetiYenile());
        QCOMPARE(d.depo.satirSayisi(), 1);
        birak.release();
        // Waits until the pool is idle, then lets the completion's queued call run.
        QTRY_COMPARE(shell::ortakHavuz()->activeThreadCount(), 0);
        QTest::qWait(20);
        // The stale two-line answer must be dropped, leaving the one line of the later reload.
        QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 1);
        QCOMPARE(d.ssepet->BagTag(), 1);
    }

    // A second load with nothing to run does not drop the first one's lists.
    void bosYuklemeOncekiniBirakmaz()
    {
        Duzen d(ikiSatir());
        QSemaphore birak;
        int cagri = 0;
        auto ver = d.sunucu.sunucu().teslimKargoVer;
        yenidenKur(d, [&]() -> std::function<bool(DataSet &, DataSet &)> {
            // The first call returns a held worker and every later call returns an empty function,
            // that is, a load with nothing to run.
            if (cagri++ > 0)
                return {};
            return [&birak, ver](DataSet &teslim, DataSet &kargo) {
                birak.acquire();
                return ver(teslim, kargo);
            };
        });
        d.sekme->TeslimKargoYukleArkaplanda();
        d.sekme->TeslimKargoYukleArkaplanda();
        // Both loads were prepared before the first worker was released.
        QCOMPARE(cagri, 2);
        birak.release();
        // The first load's lists still arrive and take effect after the empty second load.
        QTRY_COMPARE(d.sekme->teslimbox->sayi(), 3);
        QCOMPARE(d.sekme->teslimbox->ItemIndex(), 1);
        QCOMPARE(d.sekme->boxkargo->sayi(), 2);
    }

    // A worker that fails: the table keeps its lines, the grid is shown
    // again, and the lists' error is told on the UI thread.
    void havuzdaHata()
    {
        Duzen d(ikiSatir());
        d.sekme->ssepetShow();
        QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 2);
        // Both the basket worker and the lists worker throw the same connection error.
        d.depo.sepetVerHazirla = [] {
            return std::function<void(DataSet &)>([](DataSet &) { throw ConnectionError("kopuk"); });
        };
        yenidenKur(d, [] {
            return std::function<bool(DataSet &, DataSet &)>([](DataSet &, DataSet &) -> bool {
                throw ConnectionError("kopuk");
            });
        });
        mesajlar.clear();
        d.sekme->ssepetShow();
        // Waits until a message arrives from the UI thread and checks that the first one is the
        // connection text.
        QTRY_COMPARE(mesajlar.size(), 1);
        QCOMPARE(mesajlar.first().metin, kBaglantiKurulamiyor);
        QTRY_COMPARE(shell::ortakHavuz()->activeThreadCount(), 0);
        QTest::qWait(20);
        // The basket loaded earlier survives the failed reload, with its badge, and the grid is
        // painted again.
        QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 2);
        QCOMPARE(d.ssepet->BagTag(), 2);
        QVERIFY(d.sekme->cxGridDBTableView1->table()->viewport()->updatesEnabled());
    }

    void teslimOnSecimi_data()
    {
        QTest::addColumn<int>("modSayisi");
        QTest::addColumn<int>("secilen");
        QTest::newRow("one mode") << 1 << 0;
        QTest::newRow("three modes") << 3 << 1;
        QTest::newRow("none") << 0 << -1;
    }
    void teslimOnSecimi()
    {
        QFETCH(int, modSayisi);
        Duzen d(ikiSatir());
        d.sunucu.teslimSayisi = modSayisi;
        d.sekme->ssepetShow();
        // QTEST reads the expected index from the current data row.
        QTEST(d.sekme->teslimbox->ItemIndex(), "secilen");
        // Shown again: the choices start over, the cargo type has to be picked again.
        d.sekme->teslimbox->setItemIndex(0);
        d.sekme->boxkargo->setItemIndex(1);
        d.sekme->ssepetShow();
        QTEST(d.sekme->teslimbox->ItemIndex(), "secilen");
        // The cargo type is cleared on every show, whatever was picked before.
        QCOMPARE(d.sekme->boxkargo->ItemIndex(), -1);
        QCOMPARE(d.sekme->teslimbox->sayi(), modSayisi);
    }

    // The choices are copied from pictures of each look: the one picked
    // shows as picked, and a choice looks as a fresh one in that state.
    void secenekResimleri()
    {
        // Rendered pixels are compared, because the look is all that is under test.
        const auto resim = [](TRadioGroup &g) { return g.grab().toImage(); };
        const auto grup = [](TRadioGroup &g, int secili) {
            for (const char *m : {"Adrese", "Şubeden Alım", "Kargo"})
                g.ekle(QString::fromUtf8(m), 1);
            // Lets the groups render without appearing on screen.
            g.setAttribute(Qt::WA_DontShowOnScreen);
            g.resize(180, 120);
            g.show();
            g.setItemIndex(secili);
        };
        TRadioGroup a(QStringLiteral("Teslim")), b(QStringLiteral("Teslim"));
        grup(a, 0);
        grup(b, 1);
        const QImage ilk = resim(a);
        // Different picks must look different.
        QVERIFY(ilk != resim(b));
        a.setItemIndex(1);
        // Picking the same entry must give the same pixels as a group created with that pick.
        QCOMPARE(resim(a), resim(b));
        a.setItemIndex(0);
        QCOMPARE(resim(a), ilk);
        a.setEnabled(false);
        // A disabled group must look different from the enabled one.
        QVERIFY(resim(a) != ilk);
    }

    // Another cargo type clears the warning and the carrier choice; a
    // carrier shows its warning.
    void kargoSecimi()
    {
        Duzen d(ikiSatir());
        d.hazirla(2);
        // A blank entry at 0 and then two carriers; index 2 is MNG, whose warning shows.
        QCOMPARE(d.sekme->kargocombo->count(), 3);
        QCOMPARE(d.sekme->kargocombo->itemText(0), QStringLiteral(" "));
        QCOMPARE(d.sekme->uyarikargo->text(), QStringLiteral("MNG uyarısı"));
        // Type index 1 is id 20, which has one carrier, so the list shrinks to a blank entry plus
        // one, with nothing chosen.
        d.sekme->boxkargo->setItemIndex(1);
        d.sekme->boxkargoClick();
        QCOMPARE(d.sekme->uyarikargo->text(), QString());
        QCOMPARE(d.sekme->kargocombo->currentIndex(), -1);
        QCOMPARE(d.sekme->kargocombo->count(), 2);
        QVERIFY(d.sunucu.cagrilar.contains(QStringLiteral("KargolarVer 20")));
    }

    // Double click: the change dialog for the line, or on "Seç" a toggle
    // sent to the server with the totals following; a failing send is
    // swallowed.
    void ciftTiklama_data()
    {
        QTest::addColumn<QString>("kolon");
        QTest::addColumn<bool>("secimHatasi");
        QTest::newRow("description opens the dialog") << QStringLiteral("STOKADI") << false;
        QTest::newRow("Seç toggles") << QStringLiteral("SEC") << false;
        QTest::newRow("Seç toggles, the server fails") << QStringLiteral("SEC") << true;
    }
    void ciftTiklama()
    {
        QFETCH(QString, kolon);
        QFETCH(bool, secimHatasi);
        Duzen d(ikiSatir());
        if (secimHatasi)
            d.sunucu.secimHatasi = [] { throw ConnectionError("kopuk"); };
        d.pencere.show();
        d.sekme->ssepetShow();
        auto *g = d.sekme->cxGridDBTableView1;
        g->setFocusedRow(1);
        // Moves the current cell to the column under test on the second line, sirano 12.
        g->table()->setCurrentIndex(g->model()->index(1, g->columnIndex(kolon)));
        // The popup item changes the line from any cell, "Seç" included.
        d.sekme->Deitir1Click();
        QCOMPARE(d.degistirilen, QList<int>{12});
        d.degistirilen.clear();
        d.sekme->cxGridDBTableView1DblClick();
        if (kolon != QLatin1String("SEC")) {
            QCOMPARE(d.degistirilen, QList<int>{12});
            return;
        }
        QVERIFY(d.degistirilen.isEmpty());
        // The second line is toggled from 1 to 0 on the server.
        QVERIFY(d.sunucu.cagrilar.contains(QStringLiteral("SepetSecimGuncelle 12 0")));
        QCOMPARE(d.sekme->aratoplaml->text(), QStringLiteral("100,00"));
        // Only the first line remains: 100 with discount 10, net 90, tax 16.20, grand total
        // 106.20.
        QCOMPARE(d.sekme->geneltoplaml->text(), QStringLiteral("106,20"));
        // The case where the server throws shows no message and still updates the totals.
        QVERIFY(mesajlar.isEmpty());
    }

    // A click on the box of a line: sent, totals follow, the other line kept.
    void kutuyaTiklama()
    {
        Duzen d(ikiSatir());
        d.sekme->ssepetShow();
        auto *g = d.sekme->cxGridDBTableView1;
        const QModelIndex kutu = g->model()->index(0, g->columnIndex(QStringLiteral("SEC")));
        QVERIFY(g->model()->flags(kutu) & Qt::ItemIsUserCheckable);
        // Unchecking through the model stands for a click on the check box.
        QVERIFY(g->model()->setData(kutu, Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(d.sunucu.cagrilar.filter(QStringLiteral("SepetSecimGuncelle")), QStringList{"SepetSecimGuncelle 11 0"});
        QCOMPARE(d.sekme->aratoplaml->text(), QStringLiteral("50,00"));
        // The other line keeps its tick.
        QCOMPARE(d.sekme->sepet()->fieldByName(QStringLiteral("SEC"))->intAt(1), 1);
    }

    void hepsiniSecKaldir()
    {
        Duzen d(ikiSatir());
        d.sekme->ssepetShow();
        // Button5 clears every selection and Button4 sets it again.
        d.sekme->Button5Click();
        QCOMPARE(d.sekme->geneltoplaml->text(), QStringLiteral("0,00"));
        d.sekme->Button4Click();
        QCOMPARE(d.sekme->geneltoplaml->text(), QStringLiteral("165,20"));
        // Four updates in all: one for each of the two lines, for each button.
        QCOMPARE(d.sunucu.cagrilar.filter(QStringLiteral("SepetSecimGuncelle")).size(), 4);
    }

    // "Satır Sil": asked with the focus on "Hayır"; on Evet the barcode and
    // description go as the explanation, the basket is reloaded, then told.
    void satirSil_data()
    {
        QTest::addColumn<int>("cevap");
        QTest::newRow("Evet") << int(shell::mrYes);
        QTest::newRow("Hayır") << int(shell::mrNo);
        QTest::newRow("closed") << int(shell::mrCancel);
    }
    void satirSil()
    {
        QFETCH(int, cevap);
        Duzen d(ikiSatir());
        d.pencere.show();
        d.sekme->ssepetShow();
        d.sekme->cxGridDBTableView1->setFocusedRow(0);
        // The queued answer for the delete question.
        cevaplar << cevap;
        d.sekme->SatrSil1Click();
        QCOMPARE(mesajlar.first().metin, QStringLiteral("Satırı silmek istiyor musunuz "));
        // The question's default button is No.
        QCOMPARE(mesajlar.first().odak, int(shell::mbNo));
        if (cevap != shell::mrYes) {
            QCOMPARE(mesajlar.size(), 1);
            QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 2);
            return;
        }
        // The explanation is the barcode and the description joined by a hyphen.
        QVERIFY(d.sunucu.cagrilar.contains(QStringLiteral("SepetSatirSil 11 B1-FREN DISKI")));
        QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 1);
        QCOMPARE(d.ssepet->BagTag(), 1);
        QCOMPARE(mesajlar.last().metin, QStringLiteral("Satır silindi !"));
    }

    void hepsiniSil_data()
    {
        QTest::addColumn<int>("satirSayisi");
        QTest::addColumn<int>("cevap");
        QTest::addColumn<QStringList>("gorulen");
        QTest::newRow("empty basket asks nothing") << 0 << int(shell::mrYes) << QStringList{};
        QTest::newRow("Evet") << 2 << int(shell::mrYes)
                              << QStringList{"Tüm Sepeti Silmek İstiyor musunuz ", "Sepet Silindi !"};
        QTest::newRow("Hayır keeps it") << 2 << int(shell::mrNo) << QStringList{"Tüm Sepeti Silmek İstiyor musunuz "};
        QTest::newRow("closed keeps it") << 2 << int(shell::mrCancel)
                                         << QStringList{"Tüm Sepeti Silmek İstiyor musunuz "};
    }
    void hepsiniSil()
    {
        QFETCH(int, satirSayisi);
        QFETCH(int, cevap);
        QFETCH(QStringList, gorulen);
        // mid(0, 0) gives the empty basket, which must ask nothing.
        Duzen d(ikiSatir().mid(0, satirSayisi));
        d.sekme->ssepetShow();
        cevaplar << cevap;
        d.sekme->HepsiniSil1Click();
        QStringList metinler;
        for (const Mesaj &m : std::as_const(mesajlar))
            metinler << m.metin;
        QCOMPARE(metinler, gorulen);
        // Lines are deleted only when the answer is Yes and there were lines to delete.
        const bool silindi = cevap == shell::mrYes && satirSayisi > 0;
        QCOMPARE(d.sunucu.cagrilar.contains(QStringLiteral("SepetHepsiniSil")), silindi);
        QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), silindi ? 0 : satirSayisi);
    }

    // The four checks stop the send with their warning before anything is
    // asked; the blank carrier focuses the carrier list.
    void gonderKontrolleri_data()
    {
        QTest::addColumn<int>("adim");
        QTest::addColumn<QString>("uyari");
        QTest::newRow("nothing selected") << 0 << "Gönderilecek Parça Yok ";
        QTest::newRow("no delivery mode") << 1 << "Lütfen Teslim Durumu Seçiniz !";
        QTest::newRow("no cargo type") << 2 << "Lütfen Kargo Türünü Seçiniz !";
        QTest::newRow("blank carrier") << 3 << "Lütfen Kargo  Seçiniz !";
    }
    void gonderKontrolleri()
    {
        QFETCH(int, adim);
        QFETCH(QString, uyari);
        Duzen d(ikiSatir());
        d.pencere.show();
        d.sekme->ssepetShow();
        // Step 0 clears every selection; step 2 keeps the show's state, in which no cargo type is
        // chosen.
        if (adim == 0)
            d.sekme->Button5Click();
        if (adim == 1)
            d.sekme->teslimbox->setItemIndex(-1);
        // Step 3 chooses a type but leaves the blank carrier at index 0.
        if (adim == 3) {
            d.sekme->boxkargo->setItemIndex(0);
            d.sekme->boxkargoClick();
            d.sekme->kargocombo->setCurrentIndex(0);
        }
        // Cleared so that only calls made by the send are inspected.
        d.sunucu.cagrilar.clear();
        d.sekme->Button1Click();
        QCOMPARE(mesajlar.size(), 1);
        QCOMPARE(mesajlar[0].metin, uyari);
        QCOMPARE(mesajlar[0].tur, int(shell::mtWarning));
        // An empty summary shows that the confirmation never ran.
        QVERIFY(d.ozet.isEmpty());
        QVERIFY(!d.sunucu.cagrilar.contains(QStringLiteral("SiparisKaydet")));
        if (adim == 3)
            QVERIFY(d.sekme->kargocombo->hasFocus() || QApplication::focusWidget() == nullptr);
    }

    // Sent and saved: told, basket reloaded, message cleared. Refused or not
    // saved: the error, and basket and message stay for another try.
    void gonder_data()
    {
        // The codes map to the fake server's answers in siparisCevabi.
        QTest::addColumn<int>("cevap");  // 1 saved, 0 false, -1 no connection, -2 refused, -3 connection lost
        QTest::addColumn<QStringList>("gorulen");
        QTest::newRow("saved") << 1 << QStringList{"Siparişiniz Gönderildi !"};
        QTest::newRow("server says false") << 0 << QStringList{"Sipariş Göndermede Hata"};
        QTest::newRow("no connection") << -1 << QStringList{"Sipariş Göndermede Hata"};
        QTest::newRow("refused") << -2 << QStringList{"Sepette seçili satır yok", "Sipariş Göndermede Hata"};
        QTest::newRow("connection lost")
            << -3 << QStringList{"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!", "Sipariş Göndermede Hata"};
    }
    void gonder()
    {
        QFETCH(int, cevap);
        QFETCH(QStringList, gorulen);
        QList<Satir> satirlar = ikiSatir();
        // The second line is unticked, so only the first line is sent: grand total 106.20.
        satirlar[1].sec = 0;
        Duzen d(satirlar);
        d.sunucu.siparisCevabi = [cevap]() -> std::optional<bool> {
            if (cevap == -2)
                throw ServerError("Sepette seçili satır yok");
            if (cevap == -3)
                throw ConnectionError("Bağlantı koptu");
            if (cevap == -1)
                return std::nullopt;
            return cevap == 1;
        };
        d.hazirla(2);
        d.sekme->aciklamagir->setPlainText(QStringLiteral("Öğlene kadar\nlütfen"));
        const int yuklemeOnce = d.sunucu.sepetYuklemesi;
        d.sekme->Button1Click();

        const QStringList ozet = d.ozet.split(QStringLiteral("\r\n"));
        QCOMPARE(ozet.value(0), QStringLiteral("Kullanıcı: BAYI"));
        QCOMPARE(ozet.value(1), QStringLiteral("Cari     : DEMO OTO"));
        QCOMPARE(ozet.value(2), QStringLiteral("Teslim   : Gönderilsin"));
        QCOMPARE(ozet.value(3), QStringLiteral("Kargo    : Kargo"));
        // The amount line carries the grand total.
        QCOMPARE(ozet.value(4), QStringLiteral("Tutar    : 106,20"));
        QCOMPARE(ozet.value(5), QStringLiteral("Kargo    : MNG"));
        QCOMPARE(ozet.value(6), QStringLiteral("Açıklama : Öğlene kadar\nlütfen"));

        QCOMPARE(d.sunucu.sonSiparis.carino, 42);
        // teslim 2 is the id of the preselected second mode, kargo 10 the first cargo type,
        // kargoyeni 101 the MNG carrier (10×10+1) and verenid 5 the session's sirano.
        QCOMPARE(d.sunucu.sonSiparis.teslim, 2);
        QCOMPARE(d.sunucu.sonSiparis.kargo, 10);
        QCOMPARE(d.sunucu.sonSiparis.kargoyeni, 101);
        QCOMPARE(d.sunucu.sonSiparis.verenid, 5);
        QCOMPARE(d.sunucu.sonSiparis.aciklama, QStringLiteral("Öğlene kadar\nlütfen"));

        QStringList metinler;
        for (const Mesaj &m : std::as_const(mesajlar))
            metinler << m.metin;
        QCOMPARE(metinler, gorulen);
        if (cevap == 1) {
            // A save reloads once. The fake server removed the ticked line, so one unticked line
            // is left and its totals are zero.
            QCOMPARE(d.sunucu.sepetYuklemesi, yuklemeOnce + 1);
            QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 1);  // the unticked line stays
            QCOMPARE(d.sekme->aciklamagir->toPlainText(), QString());
            QCOMPARE(d.sekme->geneltoplaml->text(), QStringLiteral("0,00"));
        } else {
            QCOMPARE(d.sunucu.sepetYuklemesi, yuklemeOnce);
            QCOMPARE(d.sekme->cxGridDBTableView1->rowCount(), 2);
            QVERIFY(!d.sekme->aciklamagir->toPlainText().isEmpty());
            // Every failure path ends with an error message, and the basket and the message text
            // stay for another try.
            QCOMPARE(mesajlar.last().tur, int(shell::mtError));
        }
    }

    void onaylanmazsaGitmez()
    {
        Duzen d(ikiSatir());
        // The summary is built and then rejected, so nothing is saved and no message appears.
        d.onayCevabi = QDialog::Rejected;
        d.hazirla();
        d.sekme->Button1Click();
        QVERIFY(!d.ozet.isEmpty());
        QVERIFY(!d.sunucu.cagrilar.contains(QStringLiteral("SiparisKaydet")));
        QVERIFY(mesajlar.isEmpty());
    }

    void kolonlarMusteriTipine()
    {
        QFETCH(int, tip);
        QFETCH(QString, carikod);
        QFETCH(bool, kalan);
        QFETCH(bool, durum);
        Duzen d(ikiSatir());
        // The window applies the login rules to every grid by name.
        applyColumnRules(loginColumnRules(), {tip, carikod}, d.sekme->cxGridDBTableView1);
        QCOMPARE(d.sekme->cxGridDBTableView1->isColumnVisible(QStringLiteral("KALAN")), kalan);
        QCOMPARE(d.sekme->cxGridDBTableView1->isColumnCustomizable(QStringLiteral("KALAN")), kalan);
        QCOMPARE(d.sekme->cxGridDBTableView1->isColumnVisible(QStringLiteral("DURUM")), durum);
        QCOMPARE(d.sekme->cxGridDBTableView1->isColumnCustomizable(QStringLiteral("DURUM")), durum);
    }
    void kolonlarMusteriTipine_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("carikod");
        QTest::addColumn<bool>("kalan");
        QTest::addColumn<bool>("durum");
        // Type 0 hides KALAN, and type 3 hides both columns; the RAZBAYI account, also type 0,
        // gets KALAN back.
        QTest::newRow("dealer") << 0 << "BAYI" << false << true;
        QTest::newRow("staff 1") << 1 << "X" << true << true;
        QTest::newRow("staff 2") << 2 << "X" << true << true;
        QTest::newRow("type 3") << 3 << "BAYI3" << false << false;
        QTest::newRow("RAZ account") << 0 << "RAZBAYI" << true << true;
    }

    // The export writes every row under the visible captions; read back.
    void excelKaydet()
    {
        Duzen d(ikiSatir());
        d.sekme->ssepetShow();
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("sepet.xlsx"));
        // Replaces the file dialog with a fixed path in the temporary folder.
        d.sekme->dosyaSec = [yol] { return yol; };
        d.sekme->Button2Click();
        QVERIFY(mesajlar.isEmpty());
        // Texts sit in the shared table or inline in the sheet, as the writer chooses.
        QProcess p;
        // unzip -p prints both archive entries to standard output, one after the other, so one
        // search covers either place a text may sit.
        p.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), yol, QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(p.waitForFinished(10000));
        const QString metin = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(metin.contains(QStringLiteral("<sheetData")), "no sheet in the file");
        // Both the column captions and the cell values must appear.
        for (const char *beklenen : {"Barkod", "Stok Açıklama", "Net Tutar", "B1", "BALATA"})
            QVERIFY2(metin.contains(QString::fromUtf8(beklenen)), beklenen);
    }
};

// Widgets are created, so a full GUI application is needed.
QTEST_MAIN(TstSepetSekmesi)
#include "tst_sepetsekmesi.moc"
