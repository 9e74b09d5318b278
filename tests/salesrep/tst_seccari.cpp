/*
 * Drives the customer selection window Tseccari against SahteSunucu, a fake whose callbacks record
 * every session record, search text, state number and report request the window sends. Each test
 * builds a fresh fake and session with oturum, builds the window from kur(), then calls window
 * methods or clicks its controls and compares the recorded calls with the widgets. Message boxes,
 * the general error box and program termination are redirected into lists in initTestCase and
 * cleared before every test and data row, so nothing blocks and the process does not exit. Report
 * tests also replace the window's date dialog, documents folder and PDF viewer.
 */
#include "shell/anapencere.h"
#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "protocol/transferobjects.h"
#include "salesrep/seccari.h"
#include "salesrep/tarihsec.h"
#include "tests/salesrep/caritablosu.h"
#include "tests/support/basliklar.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace varo;
using namespace varo::temsilci;
using varo::testsupport::cariAlanlari;
using varo::testsupport::cariEkle;

// Needed so RaporIstegi can be a QTest data column and be read back with QFETCH in raporlar.
Q_DECLARE_METATYPE(varo::temsilci::RaporIstegi)

namespace {

// A server that records what the window asked and answers from a small table.
struct SahteSunucu {
    // Returned by the basket-count callback. sayilar sets it per data row.
    int sepetSayisi = 0;
    // Copied into a fresh TTusSonuclari on each call, so the window cannot change the values a
    // test set.
    TTusSonuclari tuslar;
    // Every session record passed to any callback, in call order. Tests compare entries with the
    // window's session or with an empty TSonucBilgisi.
    QList<TSonucBilgisi> gonderilenler;
    QStringList arananlar;
    QList<int> durumlar;
    QList<RaporIstegi> raporlar;
    // The announced size 14 equals the length of the byte string, so a report is complete by
    // default. raporYok overrides the size to make it mismatch.
    RaporCevabi rapor{QByteArrayLiteral("%PDF-1.4 rapor"), 14};
    QList<TSonucBilgisi> bakiyeler;
    // When false, kur leaves bakiyeleriGoster empty, so the window has no balance viewer.
    bool bakiyeBagli = true;

    // Two rows: row 0 has account 1234 and a balance, and row 1 has CARINO 0, which the tests use
    // as a row with no account.
    static void doldur(DataSet &h)
    {
        cariAlanlari(h);
        cariEkle(h, {{"CARINO", 1234}, {"CARIKOD", "120.1234"}, {"CARIADI", "GÜNEŞ OTO"}, {"SATICISI", "VELİ"},
                     {"TLBAKIYE", 250.0}, {"DURUM", "B"}, {"YETKILI", "ALİ"}});
        cariEkle(h, {{"CARINO", 0}, {"CARIKOD", "GENEL"}, {"CARIADI", "KAYITSIZ"}});
    }

    // The lambdas capture this, so the SahteSunucu must outlive the window built from the returned
    // callbacks. Each test keeps both in the same scope for that reason.
    SeccariSunucusu kur()
    {
        SeccariSunucusu s;
        // Inside the lambda, sepetSayisi refers to this fake's int, not to the callback member
        // being assigned.
        s.sepetSayisi = [this](const TSonucBilgisi &b) {
            gonderilenler << b;
            return sepetSayisi;
        };
        s.tusSonuclariVer = [this](const TSonucBilgisi &b) {
            gonderilenler << b;
            TTusSonuclari t;
            t.Kopyala(tuslar);
            return t;
        };
        s.cariAra = [this](const TSonucBilgisi &b, const QString &a, DataSet &h) {
            gonderilenler << b;
            arananlar << a;
            doldur(h);
        };
        // State number 7 returns the fields with no rows. durumDugmeleri uses it to check how an
        // empty list is handled.
        s.cariSepetVer = [this](const TSonucBilgisi &b, int n, DataSet &h) {
            gonderilenler << b;
            durumlar << n;
            if (n == 7)
                cariAlanlari(h);  // nobody shipped
            else
                doldur(h);
        };
        s.raporGetir = [this](const RaporIstegi &i) {
            raporlar << i;
            return rapor;
        };
        if (bakiyeBagli)
            s.bakiyeleriGoster = [this](QWidget *, TSonucBilgisi &b) { bakiyeler << b; };
        return s;
    }
};

// CARINO 9 and Sirano 42 are distinctive values. 42 shows up as the third field of every expected
// RaporIstegi, and 9 as the customer of the purchase and sales table.
TSonucBilgisi oturum(int tip)
{
    TSonucBilgisi s;
    s.setMusteriTipi(tip);
    s.setADI(QStringLiteral("TEMSİLCİ"));
    s.setSirano(42);
    s.setCARINO(9);
    s.setcarikod(QStringLiteral("T9"));
    s.setCariAdi(QStringLiteral("ESKİ CARİ"));
    return s;
}

}  // namespace

class TstSeccari : public QObject {
    Q_OBJECT
    QStringList m_mesajlar;
    QStringList m_hatalar;
    QList<int> m_sonlandirmalar;

private slots:
    // Runs once; the handlers capture this and fill the member lists. Each message box answers
    // mrOk at once.
    void initTestCase()
    {
        shell::setMesajSunucu([this](const shell::MesajIstegi &i) {
            m_mesajlar << i.metin;
            return int(shell::mrOk);
        });
        shell::setGenelHataGosterici([this](const QString &m) { m_hatalar << m; });
        shell::setSonlandirici([this](int kod) { m_sonlandirmalar << kod; });
    }
    // Runs before every test function and before every data row, so each case sees only its own
    // messages, errors and exit codes.
    void init()
    {
        m_mesajlar.clear();
        m_hatalar.clear();
        m_sonlandirmalar.clear();
    }

    void sayilar_data()
    {
        QTest::addColumn<int>("sepet");
        QTest::addColumn<int>("alindi");
        QTest::addColumn<QString>("sepetBasligi");
        QTest::addColumn<QString>("alindiBasligi");
        // A basket count of 0 gives an empty caption, while a received count of 0 still shows "0".
        QTest::newRow("none") << 0 << 0 << QString() << QStringLiteral("0");
        QTest::newRow("some") << 3 << 12 << QStringLiteral("3") << QStringLiteral("12");
    }
    // Counts as captions; the state counts are asked with a fresh record,
    // the basket count with the session.
    void sayilar()
    {
        QFETCH(int, sepet);
        QFETCH(int, alindi);
        QFETCH(QString, sepetBasligi);
        QFETCH(QString, alindiBasligi);
        SahteSunucu s;
        s.sepetSayisi = sepet;
        s.tuslar.setAlindi(alindi);
        s.tuslar.setSevkEdildi(5);
        // The window gets bilgim by reference, and the sent records are compared with it
        // afterwards.
        TSonucBilgisi bilgim = oturum(1);
        Tseccari w(bilgim, s.kur());
        w.SepetSayisiYaz();
        w.TusSonuclari();
        QCOMPARE(w.sepettus->text(), sepetBasligi);
        QCOMPARE(w.alinditus->text(), alindiBasligi);
        for (QPushButton *b : {w.onaylanditus, w.goruldutus, w.parcalihazirlandi, w.hazirlanditus})
            QCOMPARE(b->text(), QStringLiteral("0"));
        // sevktus shows the SevkEdildi count of 5, set on the fake above for every row. The other
        // four state buttons show 0 because their counts were never set.
        QCOMPARE(w.sevktus->text(), QStringLiteral("5"));
        // Exactly two calls: the basket count gets the session and the state counts get an empty
        // record, as the existing comment states.
        QCOMPARE(s.gonderilenler.size(), 2);
        QVERIFY(s.gonderilenler[0] == bilgim);
        QVERIFY(s.gonderilenler[1] == TSonucBilgisi());
    }

    // Opened at a dealer's screen size, before any list is asked for.
    void basliklarBastanKesilmez()
    {
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(1);
        Tseccari w(bilgim, s.kur());
        w.resize(1500, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // kesikBasliklar lists the grid headers whose text does not fit. An empty list means none
        // is cut at 1500 by 900.
        QCOMPARE(::testsupport::kesikBasliklar(*w.cxGrid1DBTableView1), QStringList{});
    }

    void durumDugmeleri_data()
    {
        QTest::addColumn<QString>("dugme");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("satir");
        // Columns: the button's object name, the state number the fake must receive, and the rows
        // it returns. Only number 7 returns none.
        QTest::newRow("basket") << "sepettus" << 1 << 2;
        QTest::newRow("received") << "alinditus" << 2 << 2;
        QTest::newRow("approved") << "onaylanditus" << 3 << 2;
        QTest::newRow("seen") << "goruldutus" << 4 << 2;
        QTest::newRow("partly prepared") << "parcalihazirlandi" << 5 << 2;
        QTest::newRow("prepared") << "hazirlanditus" << 6 << 2;
        QTest::newRow("shipped") << "sevktus" << 7 << 0;
    }
    // Each button lists by its number; the first row gets the focus and the
    // info panel, an empty list hides the panel.
    void durumDugmeleri()
    {
        QFETCH(QString, dugme);
        QFETCH(int, n);
        QFETCH(int, satir);
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(1);
        Tseccari w(bilgim, s.kur());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Without a first list the panel would already be hidden, and the shipped row could not
        // show that an empty result hides it.
        w.CariAramaYap();  // a list first, so that an empty one must hide the panel
        QVERIFY(w.sGroupBox1->isVisible());
        // Buttons are found by object name, so renaming one of them breaks this data.
        w.findChild<QPushButton *>(dugme)->click();
        QCOMPARE(s.durumlar, QList<int>{n});
        QVERIFY(s.gonderilenler.last() == bilgim);
        QCOMPARE(w.cxGrid1DBTableView1->rowCount(), satir);
        QCOMPARE(w.sGroupBox1->isVisible(), satir > 0);
        if (satir > 0) {
            QCOMPARE(w.cxGrid1DBTableView1->focusedRow(), 0);
            QCOMPARE(w.cariadi->text(), QStringLiteral("GÜNEŞ OTO"));
            // Row 0 holds TLBAKIYE 250.0 and DURUM "B". The balance text uses a decimal comma and
            // two decimals, followed by a space and the DURUM letter.
            QCOMPARE(w.bakiye->text(), QStringLiteral("250,00 B"));
        }
        // The CARIKOD footer shows the number of rows: 2 for a full list and 0 for the empty one.
        QCOMPARE(w.cxGrid1DBTableView1->footerText(QStringLiteral("CARIKOD")), QString::number(satir));
        // Focus goes back to the search box after every listing, including the empty one.
        QVERIFY(w.NEdit1->hasFocus());
    }

    // Enter searches for the typed text; "Tüm Carileri Listeler" empties it first.
    void arama()
    {
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(1);
        Tseccari w(bilgim, s.kur());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.NEdit1->setFocus();
        QTest::keyClicks(w.NEdit1, "gunes");
        // Lowercase typing is stored in upper case, so the search text the fake receives is
        // "GUNES".
        QCOMPARE(w.NEdit1->text(), QStringLiteral("GUNES"));
        QTest::keyClick(w.NEdit1, Qt::Key_Return);
        w.sBitBtn2->click();
        // Enter sends the typed text, and sBitBtn2 then sends an empty text, which lists all
        // customers.
        QCOMPARE(s.arananlar, (QStringList{QStringLiteral("GUNES"), QString()}));
        QCOMPARE(w.NEdit1->text(), QString());
        // After the list comes back, the info panel shows row 0's code.
        QCOMPARE(w.carikod->text(), QStringLiteral("120.1234"));
    }

    // "Seç" and a double click choose the focused row when it has an account.
    void secim()
    {
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(1);
        TSonucBilgisi beklenen = bilgim;
        Tseccari w(bilgim, s.kur());
        w.CariAramaYap();
        // Row 1 has CARINO 0, so choosing must fail.
        w.cxGrid1DBTableView1->setFocusedRow(1);  // CARINO 0
        w.secbtn->click();
        // A dialog's result is Rejected until accepted, so this and the next check show that
        // neither the result nor the session changed.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(bilgim == beklenen);
        w.cxGrid1DBTableView1->setFocusedRow(0);
        // The signal is emitted directly rather than simulated with the mouse, so the test does
        // not depend on row geometry.
        emit w.cxGrid1DBTableView1->rowDoubleClicked(0);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        beklenen.setCARINO(1234);
        beklenen.setcarikod(QStringLiteral("120.1234"));
        beklenen.setCariAdi(QStringLiteral("GÜNEŞ OTO"));
        // Only the number, code and name change; every other session field keeps its value from
        // oturum.
        QVERIFY(bilgim == beklenen);
    }

    void secimBosListe()
    {
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(1);
        const TSonucBilgisi once = bilgim;
        Tseccari w(bilgim, s.kur());
        // Called before any list was fetched, so no row exists to choose from.
        w.CariSec();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(bilgim == once);
    }

    void vazgec()
    {
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(1);
        Tseccari w(bilgim, s.kur());
        w.vazgecbtn->click();
        // Cancelling ends the program through the terminator with exit code 0, which the test
        // records instead of exiting.
        QCOMPARE(m_sonlandirmalar, QList<int>{0});
    }

    void raporlar_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("komut");
        QTest::addColumn<int>("satir");
        QTest::addColumn<RaporIstegi>("istek");
        QTest::addColumn<QString>("dosya");
        // dateToSerial gives whole-day serial numbers. These are the two dates that the replaced
        // date dialog below sets.
        const double gun = dateToSerial(QDate(2026, 3, 15));
        const double gun2 = dateToSerial(QDate(2026, 4, 1));
        // satir -1 means no list is fetched and no row is focused. The all-receivables report
        // needs neither.
        QTest::newRow("all receivables, type 2")
            << 2 << "CariTopluAlacakVadeleri1" << -1 << RaporIstegi{6, 6, 42, 0, ".", gun, gun} << "rapor6.pdf";
        QTest::newRow("all receivables, representative")
            << 1 << "CariTopluAlacakVadeleri1" << -1 << RaporIstegi{6, 6, 42, 0, "TEMSİLCİ", gun, gun} << "rapor6.pdf";
        // The summary uses the focused row's CARINO 1234 and SATICISI. The file name fits raporno
        // plus carino: 6 + 1234 gives rapor1240.pdf.
        QTest::newRow("summary") << 1 << "C1" << 0 << RaporIstegi{6, 6, 42, 1234, "VELİ", gun, gun} << "rapor1240.pdf";
        QTest::newRow("purchase and sales table")
            << 2 << "CariAlSatTablosuSatcl1" << 0 << RaporIstegi{7, 7, 42, 9, "VELİ", gun, gun2} << "rapor16.pdf";
    }
    // The request the server gets, the file kept in the documents folder and
    // handed to the desktop's viewer.
    void raporlar()
    {
        QFETCH(int, tip);
        QFETCH(QString, komut);
        QFETCH(int, satir);
        QFETCH(RaporIstegi, istek);
        QFETCH(QString, dosya);
        QTemporaryDir klasor;
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(tip);
        Tseccari w(bilgim, s.kur());
        w.belgelerKlasoru = klasor.path();
        QStringList acilanlar;
        w.pdfAc = [&](const QString &d) { acilanlar << d; };
        bool tekTarih = false;
        // Replaces the modal date dialog. It records whether the second picker was hidden, sets
        // both dates and confirms.
        w.tarihSor = [&](Ttarihsec &d) {
            tekTarih = d.DateTimePicker2->isHidden();
            d.DateTimePicker1->setDate(QDate(2026, 3, 15));
            d.DateTimePicker2->setDate(QDate(2026, 4, 1));
            return true;
        };
        if (satir >= 0) {
            w.CariAramaYap();
            w.cxGrid1DBTableView1->setFocusedRow(satir);
        }
        w.findChild<QAction *>(komut)->trigger();
        QCOMPARE(s.raporlar, QList<RaporIstegi>{istek});
        // Report 6 asks for a single date, so its second picker is hidden. Report 7 shows both
        // pickers.
        QCOMPARE(tekTarih, istek.raporno == 6);
        const QString yol = klasor.filePath(dosya);
        QCOMPARE(acilanlar, QStringList{yol});
        QFile f(yol);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file must hold exactly the bytes the fake returned.
        QCOMPARE(f.readAll(), s.rapor.veri);
    }

    void raporYok_data()
    {
        QTest::addColumn<int>("boyut");
        QTest::addColumn<bool>("hata");
        QTest::addColumn<bool>("tarihSecildi");
        // The size 99 does not match the 14 bytes. A size of 0 announces nothing. The third row
        // makes the server throw, and the last row closes the date dialog.
        QTest::newRow("size does not match") << 99 << false << true;
        QTest::newRow("nothing announced") << 0 << false << true;
        QTest::newRow("server error") << 14 << true << true;
        QTest::newRow("date dialog closed") << 14 << false << false;
    }
    // Nothing is kept or opened, the older file is gone, the user is not
    // bothered with a message.
    void raporYok()
    {
        QFETCH(int, boyut);
        QFETCH(bool, hata);
        QFETCH(bool, tarihSecildi);
        QTemporaryDir klasor;
        const QString yol = klasor.filePath(QStringLiteral("rapor1240.pdf"));
        {
            QFile eski(yol);
            QVERIFY(eski.open(QIODevice::WriteOnly));
            eski.write("eski");
        }
        SahteSunucu s;
        s.rapor.boyut = boyut;
        TSonucBilgisi bilgim = oturum(1);
        SeccariSunucusu sunucu = s.kur();
        if (hata)
            sunucu.raporGetir = [](const RaporIstegi &) -> RaporCevabi { throw std::runtime_error("kopuk"); };
        Tseccari w(bilgim, sunucu);
        w.belgelerKlasoru = klasor.path();
        QStringList acilanlar;
        w.pdfAc = [&](const QString &d) { acilanlar << d; };
        w.tarihSor = [&](Ttarihsec &) { return tarihSecildi; };
        w.CariAramaYap();
        w.C1Click();
        QCOMPARE(acilanlar, QStringList());
        // The older file is deleted only once a date was chosen. When the date dialog is closed,
        // the report step stops before touching it.
        QCOMPARE(QFile::exists(yol), !tarihSecildi);
        QCOMPARE(m_mesajlar, QStringList());
        // Even a thrown server error reaches neither the message box nor the general error box.
        QCOMPARE(m_hatalar, QStringList());
    }

    // Row-bound reports need a row with an account.
    void raporSatirsiz()
    {
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(1);
        Tseccari w(bilgim, s.kur());
        int soruldu = 0;
        // The comma operator counts the call and then returns true. A count of zero proves the
        // date dialog was never reached.
        w.tarihSor = [&](Ttarihsec &) { return ++soruldu, true; };
        w.pdfAc = [](const QString &) {};
        // The first call has no list and no focused row. After the list, row 1 has CARINO 0, and
        // both row-bound reports must stop there.
        w.C1Click();
        w.CariAramaYap();
        w.cxGrid1DBTableView1->setFocusedRow(1);  // CARINO 0
        w.C1Click();
        w.CariAlSatTablosuSatcl1Click();
        QCOMPARE(soruldu, 0);
        QVERIFY(s.raporlar.isEmpty());
    }

    // The balances get a copy naming the row's customer; the session stays.
    void bakiyeler()
    {
        SahteSunucu s;
        // Type 2 is used so the copy passed on can be checked against a session that differs from
        // the one in the other tests.
        TSonucBilgisi bilgim = oturum(2);
        const TSonucBilgisi once = bilgim;
        Tseccari w(bilgim, s.kur());
        w.B1Click();  // no row: nothing
        QVERIFY(s.bakiyeler.isEmpty());
        w.CariAramaYap();
        w.B1->trigger();
        QCOMPARE(s.bakiyeler.size(), 1);
        TSonucBilgisi beklenen = once;
        beklenen.setCARINO(1234);
        // The copy equals the session except that CARINO is row 0's 1234. The code and name are
        // not copied.
        QVERIFY(s.bakiyeler[0] == beklenen);
        QVERIFY(bilgim == once);
    }

    void bakiyelerBagliDegil()
    {
        SahteSunucu s;
        s.bakiyeBagli = false;
        TSonucBilgisi bilgim = oturum(1);
        Tseccari w(bilgim, s.kur());
        w.CariAramaYap();
        w.B1Click();
        // With no balance viewer connected, the window shows kHenuzHazirDegil through the message
        // box.
        QCOMPARE(m_mesajlar, QStringList{shell::kHenuzHazirDegil});
    }

    // A list call that fails, or is not connected, reaches the general error
    // box and leaves the window as it was.
    void listeHatasi()
    {
        SahteSunucu s;
        TSonucBilgisi bilgim = oturum(1);
        SeccariSunucusu sunucu = s.kur();
        sunucu.cariAra = [](const TSonucBilgisi &, const QString &, DataSet &) { throw std::runtime_error("kopuk"); };
        // An empty callback stands for a server function that is not connected.
        sunucu.tusSonuclariVer = {};
        Tseccari w(bilgim, sunucu);
        // This succeeds first and leaves two rows, so the failing search afterwards must keep
        // them.
        w.CariDurumListele(2);
        w.CariAramaYap();
        w.TusSonuclari();
        QCOMPARE(w.cxGrid1DBTableView1->rowCount(), 2);
        QCOMPARE(m_hatalar.size(), 2);
        QCOMPARE(m_hatalar[0], QStringLiteral("kopuk"));
        // The missing callback is reported with a message that names TusSonuclariVer; the thrown
        // error passes its own text "kopuk" through.
        QVERIFY(m_hatalar[1].contains(QStringLiteral("TusSonuclariVer")));
    }

    void tarihDialogu()
    {
        Ttarihsec d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Tarih Seç"));
        // Both pickers start at today's date, and the second picker is visible unless a caller
        // hides it, as report 6 does.
        QCOMPARE(d.tarih1(), QDate::currentDate());
        QCOMPARE(d.tarih2(), QDate::currentDate());
        QCOMPARE(d.Label2->text(), QStringLiteral("Tarih 1:"));
        d.show();
        QVERIFY(d.DateTimePicker2->isVisible());
        d.Button1->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TstSeccari)
#include "tst_seccari.moc"
