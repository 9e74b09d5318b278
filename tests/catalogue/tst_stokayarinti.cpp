/*
 * Drives the Tstokayarinti basket-add dialog the way a user would: it is filled from a
 * SepeteEkleGorunum through doldur(), shown, typed into and clicked, and the edits' texts and the
 * dialog result are then checked. The tests cover the amount display (dot groups, decimal comma)
 * and the read-only price and discount edits when fiyatAcik is false. They also cover totals
 * recomputed after a price or quantity change, and the refusal of negative, over-100 or unreadable
 * input through the message hook from shell/mesajkutusu.h. Accessible names, cancelling and
 * decoding a picture are checked as well. Most tests show the window and wait until it is exposed
 * before sending input.
 */
#include "shell/mesajkutusu.h"
#include "catalogue/stokayarinti.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "tests/support/erisimadlari.h"

using namespace varo::katalog;

namespace {

// Builds a view for list price 1000 with a 10 % discount: 900 discounted and 900 × 1.18 = 1062
// with VAT. kdvlifiyat is also 1062, so the opening total reads 1.062,00 whichever of the two it
// comes from, and acik decides whether price and discount may be typed.
SepeteEkleGorunum gorunum(bool acik)
{
    SepeteEkleGorunum g;
    g.barkod = QStringLiteral("8690001");
    g.adi = QStringLiteral("FREN BALATASI");
    g.indirimBasligi = QStringLiteral("İndirim:  % 10,00");
    g.fiyatAcik = acik;
    g.fiyat.kdvoran = 18;
    g.fiyat.birimfiyat = 1000;
    g.fiyat.indoran = 10;
    g.fiyat.indtutar = 900;
    g.fiyat.kdvdahiltutar = 1062;
    g.fiyat.kdvlifiyat = 1062;
    return g;
}

}  // namespace

class TstStokAyarinti : public QObject {
    Q_OBJECT
private slots:
    void dolumVeIlkToplam()
    {
        Tstokayarinti d;
        d.doldur(gorunum(false));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Sepete Ekle"));
        QCOMPARE(d.barkod->text(), QStringLiteral("8690001"));
        QCOMPARE(d.indirimoran->text(), QStringLiteral("İndirim:  % 10,00"));
        // Amounts are shown with dot thousands groups and a decimal comma, so 1000 appears as
        // 1.000,00.
        QCOMPARE(d.birimfiyat->text(), QStringLiteral("1.000,00"));
        QCOMPARE(d.geneltutar->text(), QStringLiteral("1.062,00"));
        // The quantity spin box has the same 1..10000 limits that adetDegistir clamps to.
        QCOMPARE(d.adet->minimum(), 1);
        QCOMPARE(d.adet->maximum(), 10000);
    }

    // Only staff (types 1 and 2) may type a price or a discount.
    void kilit_data()
    {
        QTest::addColumn<bool>("acik");
        QTest::newRow("locked") << false;
        QTest::newRow("open") << true;
    }
    void kilit()
    {
        QFETCH(bool, acik);
        Tstokayarinti d;
        d.doldur(gorunum(acik));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.birimfiyat->isReadOnly(), !acik);
        QCOMPARE(d.indoran->isReadOnly(), !acik);
        // The derived amounts are read-only whatever the lock.
        QVERIFY(d.indtutar->isReadOnly());
        QVERIFY(d.kdvdahiltutar->isReadOnly());
        QVERIFY(d.geneltutar->isReadOnly());

        // When locked, the read-only edit ignores the typed 2000, so the price stays 1000 and the
        // total stays 1.062,00.
        d.birimfiyat->setFocus();
        d.birimfiyat->selectAll();
        QTest::keyClicks(d.birimfiyat, QStringLiteral("2000"));
        QCOMPARE(d.birimFiyat(), acik ? 2000.0 : 1000.0);
        // 2000 - 10 % = 1800; x 1.18 = 2124
        QCOMPARE(d.geneltutar->text(), acik ? QStringLiteral("2.124,00") : QStringLiteral("1.062,00"));
    }

    // A staff user types a price or a discount: a decimal point is a decimal
    // point, and what cannot be sent is refused with a message, not sent.
    void yazilanFiyat_data()
    {
        QTest::addColumn<QString>("fiyat");
        QTest::addColumn<QString>("indirim");
        QTest::addColumn<QString>("hata");
        QTest::addColumn<double>("gonderilen");
        QTest::newRow("decimal point") << QStringLiteral("12.5") << QStringLiteral("0") << QString() << 12.5;
        // Price 12,5 with discount 2.5 shows that both decimal marks are accepted in the same
        // form.
        QTest::newRow("decimal comma") << QStringLiteral("12,5") << QStringLiteral("2.5") << QString() << 12.5;
        QTest::newRow("negative price") << QStringLiteral("-12.5") << QStringLiteral("0") << Tstokayarinti::kEksiDeger << 0.0;
        QTest::newRow("negative discount") << QStringLiteral("100") << QStringLiteral("-5") << Tstokayarinti::kEksiDeger << 0.0;
        // A discount above 100 gets the same message as a negative value.
        QTest::newRow("discount above 100") << QStringLiteral("100") << QStringLiteral("150") << Tstokayarinti::kEksiDeger << 0.0;
        QTest::newRow("no number") << QStringLiteral("12x") << QStringLiteral("0") << Tstokayarinti::kGecersizSayi << 0.0;
    }
    void yazilanFiyat()
    {
        QFETCH(QString, fiyat);
        QFETCH(QString, indirim);
        QFETCH(QString, hata);
        QFETCH(double, gonderilen);
        QStringList mesajlar;
        // The hook records each message text and answers OK, so no real message box stops the
        // test. It captures mesajlar by reference, so it is cleared right after the click, before
        // mesajlar goes out of scope.
        varo::shell::setMesajSunucu([&](const varo::shell::MesajIstegi &m) {
            mesajlar << m.metin;
            return int(varo::shell::mrOk);
        });
        Tstokayarinti d;
        d.doldur(gorunum(true));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.birimfiyat->setFocus();
        d.birimfiyat->selectAll();
        QTest::keyClicks(d.birimfiyat, fiyat);
        d.indoran->setFocus();
        d.indoran->selectAll();
        QTest::keyClicks(d.indoran, indirim);
        // ParcaliTus1 confirms: valid input accepts the dialog, while refused input leaves it open
        // with the result Rejected.
        QTest::mouseClick(d.ParcaliTus1, Qt::LeftButton);
        varo::shell::setMesajSunucu({});
        if (hata.isEmpty()) {
            QVERIFY(mesajlar.isEmpty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.birimFiyat(), gonderilen);
        } else {
            QCOMPARE(mesajlar, QStringList{hata});
            // After a refused confirm the dialog stays visible, so the user can correct the entry.
            QVERIFY(d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
    }

    // A screen reader names the quantity, the price and the other boxes.
    void erisimAdlari()
    {
        Tstokayarinti d;
        d.doldur(gorunum(true));
        // The names are compared in the order erisimAdlari collects them, and the dialog does not
        // need to be shown for this check.
        QCOMPARE(varo::testsupport::erisimAdlari(&d),
                 (QStringList{QStringLiteral("Adet"), QStringLiteral("Fiyat"), QStringLiteral("İndirim oranı"),
                              QStringLiteral("İndirimli fiyat"), QStringLiteral("KDV Dahil"), QStringLiteral("Tutar")}));
    }

    void adetDegisince()
    {
        Tstokayarinti d;
        d.doldur(gorunum(false));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Quantity 3 × 1062 = 3186, shown as 3.186,00; pressing Return in the spin box accepts the
        // dialog.
        d.adet->setValue(3);
        QCOMPARE(d.geneltutar->text(), QStringLiteral("3.186,00"));
        QCOMPARE(d.miktar(), 3.0);
        QTest::keyClick(d.adet, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // A campaign line is stored at the list price with the exact discount
    // that gives the campaign price; the edit shows it to two decimals. A
    // quantity change keeps the campaign price instead of re-reading the
    // shown rate, and the exact rate is what goes back to the server.
    void kampanyaSatiriAdetDegisince()
    {
        const double liste = 1781.13, kampanya = 1424.90;
        SepeteEkleGorunum g;
        g.fiyat.kdvoran = 20;
        g.fiyat.birimfiyat = liste;
        // The exact rate 100 × (1 − 1424.90 ÷ 1781.13) is about 20.0002, which the edit shows as
        // 20,00.
        g.fiyat.indoran = 100.0 * (1.0 - kampanya / liste);
        g.fiyat.indtutar = kampanya;
        g.fiyat.kdvdahiltutar = IkiHaneyeYuvarla(kampanya * 1.2);
        g.fiyat.kdvlifiyat = IkiHaneyeYuvarla(liste * 1.2);
        Tstokayarinti d;
        d.doldur(g);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.indoran->text(), QStringLiteral("20,00"));
        d.adet->setValue(2);
        QCOMPARE(d.indtutar->text(), QStringLiteral("1.424,90"));
        // 1424.90 × 1.2 = 1709.88 per unit, and two units give 3419.76.
        QCOMPARE(d.kdvdahiltutar->text(), QStringLiteral("1.709,88"));
        QCOMPARE(d.geneltutar->text(), QStringLiteral("3.419,76"));
        QCOMPARE(d.indirimOrani(), g.fiyat.indoran);
        // Typed text is read as typed.
        d.indoran->setText(QStringLiteral("25,5"));
        QCOMPARE(d.indirimOrani(), 25.5);
    }

    void vazgec()
    {
        Tstokayarinti d;
        d.doldur(gorunum(false));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // ParcaliTus2 cancels, which leaves the result Rejected.
        QTest::mouseClick(d.ParcaliTus2, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // Set VARO_AYARINTI_RESIM to a file name to look at the dialog.
    void ekranGoruntusu()
    {
        // Skipped unless the variable names a file; the grab of the shown dialog, with quantity 3,
        // is saved there.
        const QString yol = qEnvironmentVariable("VARO_AYARINTI_RESIM");
        if (yol.isEmpty())
            QSKIP("no picture asked for");
        Tstokayarinti d;
        d.doldur(gorunum(true));
        d.adet->setValue(3);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(yol));
    }

    void resim()
    {
        Tstokayarinti d;
        // Bytes that are not an image are refused with false, while a 40 × 30 picture written as
        // JPEG into memory through QBuffer is accepted.
        QVERIFY(!d.resimGoster(QByteArray("not a picture")));
        QImage im(40, 30, QImage::Format_RGB32);
        im.fill(Qt::blue);
        QByteArray jpg;
        QBuffer b(&jpg);
        b.open(QIODevice::WriteOnly);
        QVERIFY(im.save(&b, "JPG"));
        QVERIFY(d.resimGoster(jpg));
    }
};

// QTEST_MAIN creates the application object that the dialog's widgets need.
QTEST_MAIN(TstStokAyarinti)
#include "tst_stokayarinti.moc"
