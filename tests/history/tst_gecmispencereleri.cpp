/*
 * Drives the history windows (previous orders, customer statement, balances and the tabs that host
 * them) against stub GecmisSunucusu callbacks. It checks what the grids and footers show, which
 * columns and buttons each customer type and opener gets, and exactly which arguments each balance
 * change sends. init replaces the message and general-error hooks with recorders, so a test can
 * answer confirmations through m_cevap and check m_mesajlar and m_hatalar. SahteBakiye serves
 * fixed balance rows, counts reloads and records every change call. Dialogs are never run: tests
 * replace hooks such as dialogCalistir, adetDialogu and fiyatDialogu with lambdas that read or
 * fill the dialog and return an exit code.
 */
#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "grid/gridview.h"
#include "history/bakiyesiparisler.h"
#include "history/cariekstre.h"
#include "history/gecmis.h"
#include "history/oncekisiparisler.h"
#include "history/siparisdip.h"
#include "protocol/dataset.h"
#include "server/connection.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using namespace varo;
using namespace varo::gecmis;

namespace {

// A small table: field list, then rows in field order.
void doldur(DataSet &ds, const QList<FieldDef> &alanlar, const QList<QVariantList> &satirlar)
{
    // Replaces the field list, then appends one record per row and sets its values by column
    // index, so each row must follow field order; a shorter row leaves the later fields unset. The
    // set is opened after filling.
    ds.setFieldDefs(alanlar);
    for (const QVariantList &s : satirlar) {
        const int r = ds.appendRecord();
        for (int c = 0; c < s.size(); ++c)
            ds.field(c)->setValue(r, s[c]);
    }
    ds.open();
}

// Field layout of a balance row; SahteBakiye's default row lists its values in exactly this order.
const QList<FieldDef> kBakiyeAlanlari = {
    {QStringLiteral("IDNO"), FieldType::Int32},        {QStringLiteral("SIRANO"), FieldType::Int32},
    {QStringLiteral("STOK_STOKNO"), FieldType::Int32}, {QStringLiteral("STOKHAR_NO"), FieldType::Int32},
    {QStringLiteral("MIKTAR"), FieldType::Float},      {QStringLiteral("KALAN"), FieldType::Float},
    {QStringLiteral("TESLIMEDILEN"), FieldType::Float}, {QStringLiteral("ELDEKI"), FieldType::Float},
    {QStringLiteral("BARKOD"), FieldType::WideString}, {QStringLiteral("ACIKLAMA"), FieldType::WideString},
    {QStringLiteral("BIRIMFIYAT"), FieldType::Float},  {QStringLiteral("INDIRIMORANI1"), FieldType::Float},
    {QStringLiteral("TUTAR"), FieldType::Float},       {QStringLiteral("INDIRIMTUTAR"), FieldType::Float},
    {QStringLiteral("DURUM"), FieldType::Int32},       {QStringLiteral("STOKADI"), FieldType::WideString},
};

// One recorded change call: the action name, the session's customer type at call time, and the
// arguments sent.
struct Cagri {
    QString ad;
    int musteriTipi = -1;
    BakiyeArgumanlari a;
};

// The balance server of a test: one or two lines, and a record of what the
// changes sent.
struct SahteBakiye {
    // Default row: IDNO 7, SIRANO 11, STOK_STOKNO 501, STOKHAR_NO 9001, MIKTAR 5, KALAN 3,
    // TESLIMEDILEN 2, ELDEKI 12, empty ACIKLAMA, BIRIMFIYAT 200 with INDIRIMORANI1 25, TUTAR 100,
    // INDIRIMTUTAR 10. Tests compare the sent arguments and the footer texts against these
    // numbers.
    QList<QVariantList> satirlar{{7, 11, 501, 9001, 5.0, 3.0, 2.0, 12.0, QStringLiteral("BRK-1"), QString(),
                                  200.0, 25.0, 100.0, 10.0, 1, QStringLiteral("Fren Balatası")}};
    QList<Cagri> cagrilar;
    // Counts bakiyelerVer calls, meaning the first load plus every reload.
    int yukleme = 0;
    // Footer served for any order; an empty value stands for an order with no footer record.
    std::optional<TSiparisDipAyrinti> dip;

    GecmisSunucusu sunucu()
    {
        GecmisSunucusu s;
        // Each load rebuilds the set from the current satirlar, so clearing satirlar makes the
        // next load empty. The stub never changes satirlar itself.
        s.bakiyelerVer = [this](Connection &, int, DataSet &h) {
            ++yukleme;
            doldur(h, kBakiyeAlanlari, satirlar);
        };
        // Footer requests must pass customer number 0; any other number throws, so a window that
        // asks with the session's customer is noticed.
        s.siparisAytintisiDip = [this](Connection &, int carino, int, std::optional<TSiparisDipAyrinti> &h) {
            if (carino != 0)
                throw std::runtime_error("footer asked with a customer");
            h = dip;
            return true;
        };
        // Makes a recorder for one action name. Each call stores the session's MusteriTipi and the
        // arguments, then returns 1.
        auto kaydet = [this](const char *ad) {
            return [this, ad](Connection &, const TSonucBilgisi &k, const BakiyeArgumanlari &a) {
                cagrilar << Cagri{QLatin1String(ad), k.MusteriTipi(), a};
                return 1;
            };
        };
        s.bakiyeDuzenle = kaydet("sil");
        s.bakiyeDegistir = kaydet("degistir");
        s.bakiyeFiyatDegistir = kaydet("fiyat");
        return s;
    }
};

// Session with the given type and, by default, customer 42; tests check that this number reaches
// the server.
TSonucBilgisi oturum(int tip, int carino = 42)
{
    TSonucBilgisi s;
    s.setMusteriTipi(tip);
    s.setCARINO(carino);
    return s;
}

}  // namespace

class TstGecmisPencereleri : public QObject {
    Q_OBJECT
    QStringList m_mesajlar;
    // Texts passed to the general error hook; most tests expect none.
    QStringList m_hatalar;
    // Answer given to confirmation messages; init resets it to Yes before each test.
    int m_cevap = shell::mrYes;
    // Never connected; the stubs ignore it.
    Connection m_bagc;

private slots:
    void init()
    {
        m_mesajlar.clear();
        m_hatalar.clear();
        m_cevap = shell::mrYes;
        // Every message text is recorded; confirmations get m_cevap and all other messages get Ok.
        shell::setMesajSunucu([this](const shell::MesajIstegi &m) {
            m_mesajlar << m.metin;
            return m.tur == shell::mtConfirmation ? m_cevap : int(shell::mrOk);
        });
        shell::setGenelHataGosterici([this](const QString &m) { m_hatalar << m; });
    }

    // ---- previous orders ----

    void previousOrdersSellerNoteColumn_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("gorunur");
        // The SATICINOTU column shows only for types 1 and 2, matching saticiNotuGizli.
        QTest::newRow("dealer") << 0 << false;
        QTest::newRow("representative") << 1 << true;
        QTest::newRow("type 2") << 2 << true;
        QTest::newRow("type 3") << 3 << false;
    }
    void previousOrdersSellerNoteColumn()
    {
        QFETCH(int, tip);
        shell::TsPageControl sayfalar;
        auto *sayfa = sayfalar.sayfaEkle(QStringLiteral("sonceki"), QStringLiteral("Sipariş\r\nDurumları"), {});
        TSonucBilgisi s = oturum(tip);
        GecmisSunucusu sunucu;
        int istenenCari = 0;
        sunucu.oncekiSiparisler2 = [&istenenCari](Connection &, int carino, DataSet &h) {
            istenenCari = carino;
            doldur(h, {{QStringLiteral("IDNO"), FieldType::Int32}, {QStringLiteral("SATICINOTU"), FieldType::WideString},
                       {QStringLiteral("TUTAR"), FieldType::Float}},
                   {{5, QStringLiteral("not"), 12.5}});
        };
        // The third member of the braced argument is the busy animation, left null here.
        OncekiSiparisler o({nullptr, sayfa, nullptr}, sunucu, &m_bagc, &s);
        QSignalSpy bitti(&o, &OncekiSiparisler::yuklendi);
        // Loading is asynchronous, so the test waits up to 3 seconds for yuklendi before reading
        // the grid.
        o.soncekiShow();
        QVERIFY(bitti.wait(3000));
        QCOMPARE(istenenCari, 42);
        QCOMPARE(o.cxGridDBTableView2->rowCount(), 1);
        // Money shows with a comma decimal and two places.
        QCOMPARE(o.cxGridDBTableView2->displayText(0, QStringLiteral("TUTAR")), QStringLiteral("12,50"));
        QTEST(o.cxGridDBTableView2->isColumnVisible(QStringLiteral("SATICINOTU")), "gorunur");
        // VERENINNOTU is absent from the answer, yet its column keeps a width of 200.
        QCOMPARE(o.cxGridDBTableView2->columnWidth(QStringLiteral("VERENINNOTU")), 200);
        QVERIFY(m_mesajlar.isEmpty());
    }

    // A load that fails before the data set was ever filled still gives the
    // tab back: enabled, attached, animation gone, error shown.
    void firstLoadFailureGivesTabsBack()
    {
        shell::TsPageControl sayfalar;
        auto *sonceki = sayfalar.sayfaEkle(QStringLiteral("sonceki"), QStringLiteral("x"), {});
        auto *ekstre = sayfalar.sayfaEkle(QStringLiteral("sccariekstre"), QStringLiteral("y"), {});
        shell::TMesgulAnimasyonu gif1, gif2;
        TSonucBilgisi s = oturum(0);
        GecmisSunucusu sunucu;
        // Both loaders throw ConnectionError before filling anything.
        sunucu.oncekiSiparisler2 = [](Connection &, int, DataSet &) { throw ConnectionError("no server"); };
        sunucu.cariEkstreVer = [](Connection &, int, DataSet &) { throw ConnectionError("no server"); };
        OncekiSiparisler o({nullptr, sonceki, &gif1}, sunucu, &m_bagc, &s);
        CariEkstre e({nullptr, ekstre, &gif2}, sunucu, &m_bagc, &s);
        QSignalSpy b1(&o, &OncekiSiparisler::yuklendi), b2(&e, &CariEkstre::yuklendi);
        o.soncekiShow();
        e.sccariekstreShow();
        QVERIFY(b1.wait(3000));
        // The statement may already have finished while the first wait ran, so its count is
        // checked before waiting again.
        QVERIFY(b2.count() || b2.wait(3000));
        // After the failure, each grid is enabled, not left mid-update, and still attached to a
        // data source.
        for (GridView *g : {o.cxGridDBTableView2, e.cxGridDBTableView4}) {
            QVERIFY(g->isEnabled());
            QVERIFY(!g->isUpdating());
            QVERIFY(g->dataSource());
        }
        QVERIFY(gif1.isHidden() && gif2.isHidden());
        // Each ConnectionError yields one kBaglantiKurulamiyor message, and nothing reaches the
        // general error hook.
        QCOMPARE(m_mesajlar, QStringList({kBaglantiKurulamiyor, kBaglantiKurulamiyor}));
        QVERIFY(m_hatalar.isEmpty());
    }

    void orderDetail_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("bizim");
        // Types 0 and 4 see only our message; type 1 also gets the seller's note appended below
        // it.
        QTest::newRow("dealer never sees the seller's note") << 0 << QStringLiteral("Alındı");
        QTest::newRow("type 4 neither") << 4 << QStringLiteral("Alındı");
        QTest::newRow("representative sees it")
            << 1 << QStringLiteral("Alındı\n----------------------\nSatıcı Notu:\nFiyat özel");
    }
    void orderDetail()
    {
        QFETCH(int, tip);
        TSonucBilgisi s = oturum(tip);
        GecmisSunucusu sunucu;
        sunucu.oncekiSiparisler2 = [](Connection &, int, DataSet &h) {
            doldur(h, {{QStringLiteral("IDNO"), FieldType::Int32}}, {{77}});
        };
        QList<int> istenen;
        // Records the customer and order number of each call, in call order.
        sunucu.siparisAyrintisi = [&](Connection &, int carino, int idno, DataSet &h) {
            istenen << carino << idno;
            doldur(h, {{QStringLiteral("TUTAR"), FieldType::Float}, {QStringLiteral("INDIRIMTUTAR"), FieldType::Float}},
                   {{3.0, 0.0}, {1.41, 0.0}});
            return true;
        };
        sunucu.siparisAytintisiDip = [&](Connection &, int carino, int idno, std::optional<TSiparisDipAyrinti> &h) {
            istenen << carino << idno;
            TSiparisDipAyrinti d;
            d.setDurumu(QStringLiteral("Hazırlanıyor"));
            d.setBizimMesaj(QStringLiteral("Alındı"));
            d.setSaticiNotu(QStringLiteral("Fiyat özel"));
            h = d;
            return true;
        };
        shell::TsPageControl sayfalar;
        auto *sayfa = sayfalar.sayfaEkle(QStringLiteral("sonceki"), QStringLiteral("x"), {});
        OncekiSiparisler o({nullptr, sayfa, nullptr}, sunucu, &m_bagc, &s);
        QSignalSpy bitti(&o, &OncekiSiparisler::yuklendi);
        o.soncekiShow();
        QVERIFY(bitti.wait(3000));
        // Focuses the only order so S1Click opens its detail.
        o.cxGridDBTableView2->setFocusedRow(0);
        QStringList gorulen;
        // Reads the footer labels instead of showing the dialog.
        o.dialogCalistir = [&](Tayrinti_siparis &d) -> int {
            gorulen << d.dip->geneltoplaml->text() << d.dip->aratoplaml->text() << d.dip->vergil->text()
                    << d.dip->_sipdurun->text() << d.dip->_bizim->toPlainText();
            return QDialog::Accepted;
        };
        o.S1Click();
        QCOMPARE(gorulen.size(), 5);
        // Lines of 3 and 1.41 give 4.41 before tax, 0,79 tax and a grand total of 5.20, padded to
        // 05,20.
        QCOMPARE(gorulen.mid(0, 4), QStringList({"05,20", "4,41", "0,79", "Hazırlanıyor"}));
        QTEST(gorulen[4], "bizim");
        // Lines are requested with customer 42 and the footer with customer 0, both for order 77.
        QCOMPARE(istenen, QList<int>({42, 77, 0, 77}));
    }

    // ---- statement ----

    void statementBalanceAndFooter()
    {
        TSonucBilgisi s = oturum(0);
        GecmisSunucusu sunucu;
        // Three rows: an invoice, a collection, and a Tahsilat Makbuzu that EvrakTuru maps to 0,
        // so opening the last one fetches nothing.
        sunucu.cariEkstreVer = [](Connection &, int, DataSet &h) {
            doldur(h,
                   {{QStringLiteral("TURADI"), FieldType::WideString}, {QStringLiteral("BORC"), FieldType::Float},
                    {QStringLiteral("ALACAK"), FieldType::Float}, {QStringLiteral("BAKIYE"), FieldType::Float},
                    {QStringLiteral("D"), FieldType::WideString}, {QStringLiteral("IDNO"), FieldType::Int32}},
                   {{QStringLiteral("Satış Faturası"), 100.0, 0.0, 0.0, QString(), 1},
                    {QStringLiteral("Tahsilat"), 0.0, 150.0, 0.0, QString(), 2},
                    {QStringLiteral("Tahsilat Makbuzu"), 0.0, 0.0, 0.0, QString(), 3}});
        };
        QList<int> faturalar, tahsilatlar;
        sunucu.faturaGetir = [&](Connection &, int, int id, DataSet &) { faturalar << id; return true; };
        sunucu.faturaAltGetir = [](Connection &, int, DataSet &) { return true; };
        sunucu.tahsilat = [&](Connection &, int id, DataSet &) { tahsilatlar << id; return true; };
        shell::TsPageControl sayfalar;
        auto *sayfa = sayfalar.sayfaEkle(QStringLiteral("sccariekstre"), QStringLiteral("Cari Ekstre"), {});
        CariEkstre e({nullptr, sayfa, nullptr}, sunucu, &m_bagc, &s);
        // The dialog runners return 0 without showing anything.
        e.faturaCalistir = [](Tayrinti_fatura &) { return 0; };
        e.tahsilatCalistir = [](Tayrinti_tahsilat &) { return 0; };
        QSignalSpy bitti(&e, &CariEkstre::yuklendi);
        e.sccariekstreShow();
        QVERIFY(bitti.wait(3000));
        GridView *g = e.cxGridDBTableView4;
        // The window recomputes BAKIYE and D over the server's zeros: 100 marked B, then 100 - 150
        // = -50 marked A.
        QCOMPARE(g->displayText(0, QStringLiteral("BAKIYE")), QStringLiteral("100,00"));
        QCOMPARE(g->displayText(0, QStringLiteral("D")), QStringLiteral("B"));
        QCOMPARE(g->displayText(1, QStringLiteral("BAKIYE")), QStringLiteral("-50,00"));
        QCOMPARE(g->displayText(1, QStringLiteral("D")), QStringLiteral("A"));
        // The footer holds the debit and credit sums and their difference of -50 with mark A.
        QCOMPARE(g->footerText(QStringLiteral("BORC")), QStringLiteral("100,00"));
        QCOMPARE(g->footerText(QStringLiteral("ALACAK")), QStringLiteral("150,00"));
        QCOMPARE(g->footerText(QStringLiteral("D")), QStringLiteral("A"));
        QCOMPARE(g->footerText(QStringLiteral("BAKIYE")), QStringLiteral("-50"));
        // The balance follows the server's order: no sorting by header.
        QVERIFY(!g->sortingAllowed());

        // H1Click on each row: the invoice fetches invoice 1, the collection fetches collection 2,
        // and the third row fetches neither.
        for (int r = 0; r < 3; ++r) {
            g->setFocusedRow(r);
            e.H1Click();
        }
        QCOMPARE(faturalar, QList<int>{1});
        QCOMPARE(tahsilatlar, QList<int>{2});
    }

    void invoiceDialogFillsLabels()
    {
        Tayrinti_fatura d;
        // The fatura and alt sets are filled directly, in place of a server answer, before EnIyile
        // copies their first records into the labels.
        doldur(*d.fatura,
               {{QStringLiteral("STOKHAR_HAREKETTIPI2"), FieldType::WideString},
                {QStringLiteral("STOKHAR_VADE"), FieldType::Int32}, {QStringLiteral("EVRAKNO"), FieldType::WideString},
                {QStringLiteral("SATICIADI"), FieldType::WideString}, {QStringLiteral("STOKHAR_TLTUTAR"), FieldType::Float}},
               {{QStringLiteral("Satış Faturası"), 30, QStringLiteral("F-1"), QStringLiteral("Ali"), 1234.5}});
        doldur(*d.alt,
               {{QStringLiteral("TOPLAM"), FieldType::Float}, {QStringLiteral("TOPLAMINDIRIM"), FieldType::Float},
                {QStringLiteral("MATRAH"), FieldType::Float}, {QStringLiteral("KDVTUTAR"), FieldType::Float},
                {QStringLiteral("KDVDAHIL"), FieldType::Float}},
               {{1234.5, 34.5, 1200.0, 216.0, 1416.0}});
        d.EnIyile();
        QCOMPARE(d._evrakcinsi->text(), QStringLiteral("Satış Faturası"));
        QCOMPARE(d._vadegun->text(), QStringLiteral("30"));
        QCOMPARE(d._evrakno->text(), QStringLiteral("F-1"));
        QCOMPARE(d._saticiadi->text(), QStringLiteral("Ali"));
        QCOMPARE(d.aratoplaml->text(), QStringLiteral("1.234,50"));
        QCOMPARE(d.geneltoplaml->text(), QStringLiteral("1.416,00"));
        QCOMPARE(d.cxGridDBTableView1->displayText(0, QStringLiteral("STOKHAR_TLTUTAR")), QStringLiteral("1.234,50"));
    }

    // ---- balances ----

    void balanceTotalsAndFooter()
    {
        SahteBakiye sahte;
        TSonucBilgisi s = oturum(0);
        Tbakiyesiparisler w(sahte.sunucu());
        w.bagim = &m_bagc;
        w.bilgi = &s;
        // The default row's TUTAR 100 and INDIRIMTUTAR 10 give net 90, tax 16.20 and a grand total
        // of 106.20.
        w.BakiyeAlalim();
        QCOMPARE(w.dip->aratoplaml->text(), QStringLiteral("100,00"));
        QCOMPARE(w.dip->indiriml->text(), QStringLiteral("10,00"));
        QCOMPARE(w.dip->nettutarl->text(), QStringLiteral("90,00"));
        QCOMPARE(w.dip->vergil->text(), QStringLiteral("16,20"));
        QCOMPARE(w.dip->geneltoplaml->text(), QStringLiteral("106,20"));

        // No footer record for the focused order: an empty footer, no error.
        sahte.dip.reset();
        // Moving the focus away and back to row 0 makes the window fetch that order's footer
        // again, which now comes back empty.
        w.cxGridDBTableView1->setFocusedRow(-1);
        w.cxGridDBTableView1->setFocusedRow(0);
        QCOMPARE(w.dip->_sipdurun->text(), QString());
        QVERIFY(m_hatalar.isEmpty());

        // A dealer never sees the seller's note, even when it comes.
        TSiparisDipAyrinti d;
        d.setDurumu(QStringLiteral("Onaylandı"));
        d.setSaticiNotu(QStringLiteral("gizli"));
        sahte.dip = d;
        // Fetches and shows the footer directly for order 7, the default row's IDNO.
        w.DipAyrintiAl(7);
        w.AltBilgiGoster();
        QCOMPARE(w.dip->_sipdurun->text(), QStringLiteral("Onaylandı"));
        QVERIFY(!w.dip->_bizim->toPlainText().contains(QStringLiteral("gizli")));

        // With no rows, the sums read 0,00 and the grand total uses its padded form, 00,00.
        sahte.satirlar.clear();
        w.BakiyeAlalim();
        for (QLabel *l : {w.dip->aratoplaml, w.dip->indiriml, w.dip->nettutarl, w.dip->vergil})
            QCOMPARE(l->text(), QStringLiteral("0,00"));
        QCOMPARE(w.dip->geneltoplaml->text(), QStringLiteral("00,00"));
    }

    void balanceChangesSend()
    {
        SahteBakiye sahte;
        // Type 2 opened from the stock list offers F1, so all three changes can be made.
        TSonucBilgisi s = oturum(2);
        Tbakiyesiparisler w(sahte.sunucu());
        w.bagim = &m_bagc;
        w.bilgi = &s;
        w.kullaniciKurallari(BakiyeAcan::StokListesi);
        w.BakiyeAlalim();
        w.cxGridDBTableView1->setFocusedRow(0);
        // Reload count after the first load; each accepted change must add exactly one.
        const int once = sahte.yukleme;

        // Declined: nothing sent, nothing reloaded.
        m_cevap = shell::mrNo;
        // Answering No to the confirmation sends nothing and reloads nothing.
        w.B1Click();
        QVERIFY(sahte.cagrilar.isEmpty());
        m_cevap = shell::mrYes;
        // The stub never removes the row, so after each reload all three changes act on the same
        // default row.
        w.B1Click();

        w.adetDialogu = [](Tbakiyedegistir &d) {
            d.adet->setValue(4);
            return int(QDialog::Accepted);
        };
        w.B2Click();

        QString duz;
        w.duzBilgi = [&duz](const QString &b, const QString &m) { duz = b + QLatin1Char('|') + m; };
        w.fiyatDialogu = [](Tfiyatdegistir &d) {
            d._fiyat->setValue(180);
            d._iskonto->setValue(10);
            return int(QDialog::Accepted);
        };
        w.F1Click();

        QCOMPARE(sahte.cagrilar.size(), 3);
        const BakiyeArgumanlari &sil = sahte.cagrilar[0].a;
        QCOMPARE(sahte.cagrilar[0].ad, QStringLiteral("sil"));
        // Delete sends item 501, SIRANO 11 as sepetsirano, STOKHAR_NO 9001 as siparissirano,
        // MIKTAR 5 as Adet and KALAN 3 as Bakiye, plus the barcode.
        QCOMPARE(QList<double>({double(sil.stokno), double(sil.sepetsirano), double(sil.siparissirano), sil.Adet, sil.Bakiye}),
                 QList<double>({501, 11, 9001, 5, 3}));
        QCOMPARE(sil.barkod, QStringLiteral("BRK-1"));
        const BakiyeArgumanlari &deg = sahte.cagrilar[1].a;
        // The quantity change sends the new value 4 as both Adet and Bakiye.
        QCOMPARE(QList<double>({double(deg.stokno), double(deg.sepetsirano), double(deg.siparissirano), deg.Adet, deg.Bakiye}),
                 QList<double>({501, 11, 9001, 4, 4}));
        const BakiyeArgumanlari &fiy = sahte.cagrilar[2].a;
        // The price change sends stokno 0, Adet and Bakiye both 5, and the dialog's price 180 and
        // discount 10.
        QCOMPARE(QList<double>({double(fiy.stokno), double(fiy.sepetsirano), double(fiy.siparissirano), fiy.Adet, fiy.Bakiye,
                                fiy.fiyat, fiy.ind}),
                 QList<double>({0, 11, 9001, 5, 5, 180, 10}));
        // Every change carries a copy of the session and reloads the list.
        QCOMPARE(sahte.cagrilar[2].musteriTipi, 2);
        // One reload per change: delete, quantity and price.
        QCOMPARE(sahte.yukleme, once + 3);
        // The quantity change reports through the message hook; the price change reports through
        // duzBilgi with a title and a text.
        QVERIFY(m_mesajlar.contains(QStringLiteral("Bakiye Değiştirildi !")));
        QCOMPARE(duz, QStringLiteral("Bilgi|Fiyat Değiştirildi !"));
    }

    void cancelledDialogsSendNothing()
    {
        SahteBakiye sahte;
        TSonucBilgisi s = oturum(2);
        Tbakiyesiparisler w(sahte.sunucu());
        w.bagim = &m_bagc;
        w.bilgi = &s;
        w.kullaniciKurallari(BakiyeAcan::StokListesi);
        w.BakiyeAlalim();
        w.cxGridDBTableView1->setFocusedRow(0);
        const int once = sahte.yukleme;
        // Rejected dialogs send no call and cause no reload.
        w.adetDialogu = [](Tbakiyedegistir &) { return int(QDialog::Rejected); };
        w.fiyatDialogu = [](Tfiyatdegistir &) { return int(QDialog::Rejected); };
        w.B2Click();
        w.F1Click();
        QVERIFY(sahte.cagrilar.isEmpty());
        QCOMPARE(sahte.yukleme, once);
    }

    void quantityDialogByType_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("elimizdeGorunur");
        QTest::newRow("dealer") << 0 << false;
        QTest::newRow("representative") << 1 << true;
    }
    void quantityDialogByType()
    {
        QFETCH(int, tip);
        SahteBakiye sahte;
        TSonucBilgisi s = oturum(tip);
        Tbakiyesiparisler w(sahte.sunucu());
        w.bagim = &m_bagc;
        w.bilgi = &s;
        w.BakiyeAlalim();
        w.cxGridDBTableView1->setFocusedRow(0);
        QStringList gorulen;
        QList<int> sinirlar;
        bool elimizde = false;
        w.adetDialogu = [&](Tbakiyedegistir &d) -> int {
            // The labels show the row's MIKTAR, TESLIMEDILEN and KALAN, and a name.
            gorulen << d.alinansiparis->text() << d.teslimedilen->text() << d.eskibakiye->text() << d.adi->text();
            // The quantity box runs from 1 to 1000 and starts at 1.
            sinirlar << d.adet->minimum() << d.adet->maximum() << d.adet->value();
            elimizde = !d.elimizde->isHidden();
            return QDialog::Rejected;
        };
        w.B2Click();
        // A line without a description of its own shows the item's.
        QCOMPARE(gorulen, QStringList({"5", "2", "3", "Fren Balatası"}));
        QCOMPARE(sinirlar, QList<int>({1, 1000, 1}));
        QTEST(elimizde, "elimizdeGorunur");
    }

    void userTypeRules_data()
    {
        QTest::addColumn<int>("acan");
        QTest::addColumn<int>("tip");
        QTest::addColumn<QStringList>("gorunen");  // of ILKFIYAT ELDEKI ALINANSIPARIS DURUM, and F1
        // Type 2 opened from the menu is the only case that shows ILKFIYAT and F1. ALINANSIPARIS
        // shows only when the window is opened from the tab or from customer selection, and menu
        // type 3 sees none of the four columns.
        QTest::newRow("menu, type 2") << int(BakiyeAcan::StokListesi) << 2 << QStringList{"ILKFIYAT", "ELDEKI", "DURUM", "F1"};
        QTest::newRow("menu, type 1") << int(BakiyeAcan::StokListesi) << 1 << QStringList{"ELDEKI", "DURUM"};
        QTest::newRow("menu, type 3") << int(BakiyeAcan::StokListesi) << 3 << QStringList{};
        QTest::newRow("tab, type 1") << int(BakiyeAcan::Sekme) << 1 << QStringList{"ELDEKI", "ALINANSIPARIS", "DURUM"};
        QTest::newRow("tab, dealer") << int(BakiyeAcan::Sekme) << 0 << QStringList{"DURUM"};
        QTest::newRow("customer selection, type 3")
            << int(BakiyeAcan::CariSecimi) << 3 << QStringList{"ELDEKI", "ALINANSIPARIS", "DURUM"};
    }
    void userTypeRules()
    {
        QFETCH(int, acan);
        QFETCH(int, tip);
        SahteBakiye sahte;
        TSonucBilgisi s = oturum(tip);
        Tbakiyesiparisler w(sahte.sunucu());
        w.bilgi = &s;
        w.kullaniciKurallari(BakiyeAcan(acan));
        QStringList gorunen;
        for (const char *f : {"ILKFIYAT", "ELDEKI", "ALINANSIPARIS", "DURUM"})
            if (w.cxGridDBTableView1->isColumnVisible(QLatin1String(f)))
                gorunen << QLatin1String(f);
        if (w.F1->isVisible())
            gorunen << QStringLiteral("F1");
        QTEST(gorunen, "gorunen");
    }

    void priceDialogOnKeyRelease()
    {
        Tfiyatdegistir d;
        d._fiyat->setValue(200);
        d._iskonto->setValue(0);
        // The labels update only on key release, not on setValue, so the placeholder text stays
        // until a key is released.
        QCOMPARE(d.LBLNET->text(), QStringLiteral("Net Fiyat:"));
        QTest::keyRelease(d._fiyat, Qt::Key_0);
        // 200 with no discount gives a net of 200,00 and 236,00 with 18% tax.
        QCOMPARE(d.LBLNET->text(), QStringLiteral("200,00"));
        QCOMPARE(d.LABELKDV->text(), QStringLiteral("236,00"));
        d._iskonto->setValue(25);
        QTest::keyRelease(d._iskonto, Qt::Key_5);
        // 25% off 200 gives 150, or 177 with tax.
        QCOMPARE(d.LBLNET->text(), QStringLiteral("150,00"));
        QCOMPARE(d.LABELKDV->text(), QStringLiteral("177,00"));
        QCOMPARE(d._iskonto->maximum(), 100.0);
    }

    // Another customer chosen while a history tab is in sight: that tab
    // shows the new customer's rows at once; hidden ones wait for a visit.
    void customerChangeReloadsTheTabInSight()
    {
        TSonucBilgisi s = oturum(1);
        shell::TsPageControl sayfalar;
        GecmisYeri yer;
        yer.sonceki = sayfalar.sayfaEkle(QStringLiteral("sonceki"), QStringLiteral("Sipariş"), {});
        yer.sccariekstre = sayfalar.sayfaEkle(QStringLiteral("sccariekstre"), QStringLiteral("Cari Ekstre"), {});
        yer.sTabbakiyeler = sayfalar.sayfaEkle(QStringLiteral("sTabbakiyeler"), QStringLiteral("Bakiyeler"), {});
        QList<int> onceki, ekstre;
        GecmisSunucusu sunucu = SahteBakiye().sunucu();
        sunucu.oncekiSiparisler2 = [&onceki](Connection &, int carino, DataSet &) { onceki << carino; };
        sunucu.cariEkstreVer = [&ekstre](Connection &, int carino, DataSet &) { ekstre << carino; };
        // Gecmis wires the three tabs. The first page added, sonceki, is the one in sight once
        // shown, so it loads for customer 42.
        Gecmis g(yer, sunucu, m_bagc, s);
        sayfalar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sayfalar));
        // QTRY_ polls because loading is asynchronous.
        QTRY_COMPARE(onceki, QList<int>{42});
        s.setCARINO(43);
        // After the customer changes, only the previous-orders tab in sight reloads; the hidden
        // statement tab is never asked for anything.
        g.cariDegisti();
        QTRY_COMPARE(onceki, QList<int>({42, 43}));
        QVERIFY(ekstre.isEmpty());
    }

    void tabReloadsOnEveryVisit()
    {
        SahteBakiye sahte;
        TSonucBilgisi s = oturum(0);
        shell::TsPageControl sayfalar;
        sayfalar.sayfaEkle(QStringLiteral("sstoklistesi"), QStringLiteral("Stok"), {});
        auto *bakiyeler = sayfalar.sayfaEkle(QStringLiteral("sTabbakiyeler"), QStringLiteral("Bakiyeler"), {});
        // The tab creates a Tbakiyesiparisler when its page becomes active and gives it up when
        // the page is left.
        BakiyelerSekmesi sekme(bakiyeler, m_bagc, s, sahte.sunucu());
        sayfalar.resize(800, 600);
        sayfalar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sayfalar));
        sayfalar.setActivePage(bakiyeler);
        QTRY_COMPARE(sahte.yukleme, 1);
        QPointer<Tbakiyesiparisler> ilk = sekme.benimbakiyesiparisler();
        QVERIFY(ilk);
        // Inside the tab, the window's Kapat button is hidden.
        QVERIFY(ilk->Kapat->isHidden());
        sayfalar.setCurrentIndex(0);
        // Leaving the page destroys the window; the QPointer turns null once it is gone, and
        // QTRY_VERIFY waits for that.
        QTRY_VERIFY(!ilk);
        QVERIFY(!sekme.benimbakiyesiparisler());
        sayfalar.setActivePage(bakiyeler);
        // Coming back builds a new window that loads again, bringing the count to 2.
        QTRY_COMPARE(sahte.yukleme, 2);
        QVERIFY(sekme.benimbakiyesiparisler());
    }
};

// A full application is needed because the windows and tabs are real widgets.
QTEST_MAIN(TstGecmisPencereleri)
#include "tst_gecmispencereleri.moc"
