/*
 * Qt Test suite for the shell layer: the seasonal theme choice, tab badges and page backgrounds,
 * skinned widget copies checked pixel by pixel against stock Qt widgets, message dialogs, dataset
 * helpers, the settings file, the background task runner, connection snapshots, URL encoding and
 * browser lookup. Each private slot is one test, and each `_data` slot supplies the rows its
 * partner reads with QFETCH. Message tests clear the message server with `setMesajSunucu({})`, and
 * background tests clear the global error handler afterwards, so later tests start from the
 * defaults. Tests that draw widgets need the QApplication that QTEST_MAIN creates.
 */
#include "shell/anapencere.h"
#include "shell/arkaplan.h"
#include "shell/ayarlar.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "shell/tema.h"
#include "protocol/dataset.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QStackedWidget>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <stdexcept>

using namespace varo;
using namespace varo::shell;

// Registering DugmeSeti with the meta-type system lets it be a QTest column type and a QFETCH
// target in the message tests.
Q_DECLARE_METATYPE(varo::shell::DugmeSeti)

class TstShell : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot, so any QStandardPaths lookup made by the code under test
    // resolves to Qt's test locations and not to the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void mevsim_data();
    void mevsim();

    void rozet_data();
    void rozet();
    void rozetCizimi();
    void noktaliBuyukI();
    void rozetYaziyiOrtmez_data();
    void rozetYaziyiOrtmez();
    void gizliSayfaAcilmaz();
    void sayfaZemini_data();
    void sayfaZemini();
    void resimliCizim_data();
    void resimliCizim();

    void mesajDialogu_data();
    void mesajDialogu();
    void mesajKlavye_data();
    void mesajKlavye();
    void mesajBasliklari();
    void mesajSunucusu();

    void seciliVarmi_data();
    void seciliVarmi();
    void kayitVarmi();
    void paraFormati();

    void ayarDosyasi_data();
    void ayarDosyasi();
    void ayarYazma();

    void arkaplanSirasi();
    void arkaplanHatasi();
    void arayuzdeCalistirHatasi();
    void arkaplanBitsin();
    void sunucuKopyasi();

    void urlKodla();
    void chromeYolu();
};

// The rows bracket the winter window on both sides of the year change: 25 December is false, 26
// December through 5 January are true, and 6 January is false again. The November and February
// rows sit well outside it.
void TstShell::mevsim_data()
{
    QTest::addColumn<QDate>("gun");
    QTest::addColumn<bool>("kis");
    QTest::newRow("25 Aralik") << QDate(2026, 12, 25) << false;
    QTest::newRow("26 Aralik") << QDate(2026, 12, 26) << true;
    QTest::newRow("31 Aralik") << QDate(2026, 12, 31) << true;
    QTest::newRow("1 Ocak") << QDate(2027, 1, 1) << true;
    QTest::newRow("5 Ocak") << QDate(2027, 1, 5) << true;
    QTest::newRow("6 Ocak") << QDate(2027, 1, 6) << false;
    QTest::newRow("26 Kasim") << QDate(2026, 11, 26) << false;
    QTest::newRow("3 Subat") << QDate(2027, 2, 3) << false;
}

// Checks that temaAdi agrees with KisMevsimi, giving "kis" inside the window and "mavi" outside
// it, and that stilSayfasi has a non-empty sheet for whichever name was chosen.
void TstShell::mevsim()
{
    QFETCH(QDate, gun);
    QFETCH(bool, kis);
    QCOMPARE(KisMevsimi(gun), kis);
    const QString tema = temaAdi(gun);
    QCOMPARE(tema, kis ? QStringLiteral("kis") : QStringLiteral("mavi"));
    QVERIFY(!stilSayfasi(tema).isEmpty());
}

// The rows pin half-to-even rounding: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0 and -2.5 gives -2.
// Non-halves go to the nearest integer (3.7 gives 4, 2.49 gives 2), and NaN gives 0.
void TstShell::rozet_data()
{
    QTest::addColumn<double>("deger");
    QTest::addColumn<int>("beklenen");
    QTest::newRow("2.5 to even") << 2.5 << 2;
    QTest::newRow("3.5 to even") << 3.5 << 4;
    QTest::newRow("3.7") << 3.7 << 4;
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("2.49") << 2.49 << 2;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TstShell::rozet()
{
    QFETCH(double, deger);
    QFETCH(int, beklenen);
    QCOMPARE(rozetDegeri(deger), beklenen);
}

// The badge shows only above 0, in red, in the tab's top-right corner, and a
// change repaints the tab bar.
void TstShell::rozetCizimi()
{
    TsPageControl pc;
    pc.resize(400, 200);
    // The CR-LF caption makes a two-line tab. Only this first sheet is given a balance, so badge
    // index 0 is the one under test.
    TsTabSheet *a = pc.sayfaEkle(QStringLiteral("a"), QStringLiteral("Bir\r\nİki"), QIcon());
    pc.sayfaEkle(QStringLiteral("b"), QStringLiteral("Sepet"), QIcon());
    pc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pc));
    // With no balance set, the badge rect is the 25x25 default, and its right edge lines up with
    // the tab's right edge.
    const QRect alan = pc.sekmeCubugu()->rozetAlani(0);
    QCOMPARE(alan.size(), QSize(25, 25));
    QCOMPARE(alan.right(), pc.sekmeCubugu()->tabRect(0).right());
    // Just inside the top of the circle: above the number in any font, so the
    // test sees the badge and not the digits drawn over it.
    const auto merkezRengi = [&] {
        return pc.sekmeCubugu()->grab().toImage().pixelColor(QPoint(alan.center().x(), alan.top() + 3));
    };
    // No balance has been set yet, so the probe pixel must not be red.
    QVERIFY(merkezRengi() != QColor(Qt::red));
    a->setBagTag(7);
    QCOMPARE(merkezRengi(), QColor(Qt::red));
    // The number follows the balance: a tab drawn once is not shown with the
    // number it had then.
    const auto rozetResmi = [&] { return pc.sekmeCubugu()->grab().toImage().copy(alan); };
    // The same rect is grabbed for 7 and then 8. A difference proves the digits are redrawn, and
    // going back to 7 must reproduce the first image exactly.
    const QImage yedi = rozetResmi();
    a->setBagTag(8);
    const QImage sekiz = rozetResmi();
    QVERIFY(sekiz != yedi);
    a->setBagTag(7);
    QCOMPARE(rozetResmi(), yedi);
    // Zero and negative balances must both hide the badge.
    a->setBagTag(0);
    QVERIFY(merkezRengi() != QColor(Qt::red));
    a->setBagTag(-3);
    QVERIFY(merkezRengi() != QColor(Qt::red));

    // A balance of five digits stays inside its badge, which keeps to the corner.
    a->setBagTag(98765);
    // The rect for five digits grows past 25 px while keeping its right edge on the tab's edge, so
    // it grows leftwards.
    const QRect genis = pc.sekmeCubugu()->rozetAlani(0);
    QVERIFY(genis.width() > 25);
    QCOMPARE(genis.right(), pc.sekmeCubugu()->tabRect(0).right());
    QVERIFY(genis.width() >= QFontMetrics(QFont(QStringLiteral("Arial"), 9)).horizontalAdvance(QStringLiteral("98765")));
    // A pixel 4 px inside the widened left edge, on the centre line, must be red, which shows the
    // whole wider area is filled and not only the original 25 px circle.
    QCOMPARE(pc.sekmeCubugu()->grab().toImage().pixelColor(genis.left() + 4, genis.center().y()), QColor(Qt::red));
}

// The stand-in Tahoma draws "İ" as wide as "I" (Wine's own face drew a bare
// stem at the left of its box, leaving a gap after every "İ").
void TstShell::noktaliBuyukI()
{
    // The application's fonts are loaded first. QFontInfo reports the family actually resolved, so
    // the test is skipped when another face has been substituted for Tahoma.
    YaziTipleriniYukle();
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(26);
    if (QFontInfo(f).family() != QLatin1String("Tahoma"))
        QSKIP("no Tahoma on this machine");
    const QFontMetrics m(f);
    // The dotted capital's bounding box must be at least as wide as the plain capital's. The
    // failure message prints both widths.
    QVERIFY2(m.boundingRect(QStringLiteral("İ")).width() >= m.boundingRect(QStringLiteral("I")).width(),
             qPrintable(QStringLiteral("İ %1 px, I %2 px").arg(m.boundingRect(QStringLiteral("İ")).width())
                            .arg(m.boundingRect(QStringLiteral("I")).width())));
}

// The rows are a long one-word caption with a three-digit badge, a two-line caption with a
// five-digit badge, and a one-digit badge on an ordinary caption.
void TstShell::rozetYaziyiOrtmez_data()
{
    QTest::addColumn<QString>("baslik");
    QTest::addColumn<int>("rozet");
    QTest::newRow("one long word") << QStringLiteral("Kampanyalı") << 500;
    QTest::newRow("two lines, wide badge") << QStringLiteral("Yeni\r\nStoklar") << 98765;
    QTest::newRow("one digit") << QStringLiteral("Bakiyeler") << 7;
}

// A 26x26 icon also takes room in the tab. The caption area must be non-empty, must not touch the
// badge rect, and must stay inside the tab rect.
void TstShell::rozetYaziyiOrtmez()
{
    QFETCH(QString, baslik);
    QFETCH(int, rozet);
    TsPageControl pc;
    pc.resize(400, 200);
    QPixmap simge(26, 26);
    simge.fill(Qt::blue);
    TsTabSheet *s = pc.sayfaEkle(QStringLiteral("a"), baslik, QIcon(simge));
    s->setBagTag(rozet);
    const TsTabBar *bar = pc.sekmeCubugu();
    QVERIFY(!bar->yaziAlani(0).isEmpty());
    QVERIFY2(!bar->yaziAlani(0).intersects(bar->rozetAlani(0)), "the badge covers the caption");
    QVERIFY(bar->tabRect(0).contains(bar->yaziAlani(0)));
}

// Hidden sheets belong to other user types: activating one leaves the current page as it is.
void TstShell::resimliCizim_data()
{
    // Each row pairs a widget kind with a style sheet. The kinds are grup (group box), dugme
    // (button), and etiket, sarili and kalin (plain, wrapped and bold labels). Some sheets add
    // rules, such as a group box background or a red label colour, that the copies must honour
    // too.
    QTest::addColumn<QString>("tur");
    QTest::addColumn<QString>("stil");
    const QString mavi = stilSayfasi(QStringLiteral("mavi")), kis = stilSayfasi(QStringLiteral("kis"));
    QTest::newRow("group box, mavi") << "grup" << mavi;
    QTest::newRow("group box, kis") << "grup" << kis;
    QTest::newRow("group box with a background") << "grup" << mavi + QStringLiteral(" QGroupBox { background: #fff4d0; }");
    QTest::newRow("label, mavi") << "etiket" << mavi;
    QTest::newRow("wrapped red label") << "sarili" << mavi + QStringLiteral(" QLabel { color: #b00000; }");
    QTest::newRow("bold label") << "kalin" << mavi;
    QTest::newRow("button, mavi") << "dugme" << mavi;
    QTest::newRow("button, kis") << "dugme" << kis;
}

// Widgets copied from pictures of their looks look as the skin draws them,
// through changes of text, size and state.
void TstShell::resimliCizim()
{
    QFETCH(QString, tur);
    QFETCH(QString, stil);
    // Kap reparents the widget into a styled parent and shows it with WA_DontShowOnScreen, so it
    // is polished and can be grabbed without appearing. The parent `w` owns `k` and deletes it
    // when the Kap goes.
    struct Kap {
        QWidget w;
        QWidget *k;
        Kap(QWidget *kutu, const QString &stil) : k(kutu)
        {
            w.setStyleSheet(stil);
            k->setParent(&w);
            k->setGeometry(6, 6, 240, 120);
            w.resize(260, 140);
            w.setAttribute(Qt::WA_DontShowOnScreen);
            w.show();
        }
    };
    const QString ilkYazi = QStringLiteral("Kargo 1.424,90");
    // Builds either the Ts copy or the stock Qt widget with the same starting text. Any kind other
    // than grup and dugme becomes a right-aligned label, and only sarili and kalin change it
    // further.
    const auto yap = [&](bool kopya) -> QWidget * {
        if (tur == "grup")
            return kopya ? new TsGroupBox(ilkYazi) : new QGroupBox(ilkYazi);
        if (tur == "dugme")
            return kopya ? new TsButton(ilkYazi) : new QPushButton(ilkYazi);
        QLabel *l = kopya ? new TsLabel(ilkYazi) : new QLabel(ilkYazi);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (tur == "sarili")
            l->setWordWrap(true);
        if (tur == "kalin") {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    // Sets the text through the matching setter. The fall-through cast to QLabel matches yap,
    // which returns a label for every kind other than grup and dugme.
    const auto yaz = [&](QWidget *w, const QString &t) {
        if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(t);
        else if (auto *b = qobject_cast<QPushButton *>(w))
            b->setText(t);
        else
            static_cast<QLabel *>(w)->setText(t);
    };
    // Both widgets get the same sheet and geometry, so any pixel difference comes from how each
    // one is drawn.
    Kap duz(yap(false), stil);
    Kap kopya(yap(true), stil);
    // Antialiased edges blended through a picture may round one step apart.
    const auto ayni = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 || qAbs(qBlue(p) - qBlue(q)) > 2)
                    return false;
            }
        return true;
    };
    // Grabs the whole parent, so the styled background around each widget is compared too.
    const auto karsilastir = [&](const char *ne) {
        const QImage a = duz.w.grab().toImage(), b = kopya.w.grab().toImage();
        QVERIFY2(ayni(a, b), ne);
    };
    // Painting twice catches drawing that depends on state kept from the first paint.
    karsilastir("first paint");
    karsilastir("painted again");
    // The image taken before the text change must differ afterwards. This shows the copy really
    // repaints, and that the matches are not two stale images agreeing.
    const QImage once = kopya.w.grab().toImage();
    for (Kap *k : {&duz, &kopya})
        yaz(k->k, QStringLiteral("Teslim Şekli 165,20 gibi uzunca bir yazı"));
    karsilastir("new text");
    QVERIFY(kopya.w.grab().toImage() != once);
    for (Kap *k : {&duz, &kopya})
        k->k->resize(300, 90);
    karsilastir("new size");
    // Only buttons have a pressed state. isDown is checked after the grabs to show the state held
    // while they were painted.
    if (auto *b = qobject_cast<QPushButton *>(kopya.k)) {
        for (Kap *k : {&duz, &kopya})
            static_cast<QPushButton *>(k->k)->setDown(true);
        karsilastir("pressed");
        QVERIFY(b->isDown());
    }
    for (Kap *k : {&duz, &kopya})
        k->k->setEnabled(false);
    karsilastir("disabled");
}

// Both theme sheets and the no-sheet case are expected to give a solid pane. A sheet whose pane
// has only a border, with no background, gives false.
void TstShell::sayfaZemini_data()
{
    QTest::addColumn<QString>("stil");
    QTest::addColumn<bool>("dolu");
    QTest::newRow("mavi") << stilSayfasi(QStringLiteral("mavi")) << true;
    QTest::newRow("kis") << stilSayfasi(QStringLiteral("kis")) << true;
    QTest::newRow("pane without a background")
        << QStringLiteral("QMainWindow { background: #eef4fc; } QTabWidget::pane { border: 1px solid blue; }") << false;
    QTest::newRow("no style sheet") << QString() << true;
}

// Where the pane is solid the stack of pages paints it and Qt paints nothing
// under it. What the window shows (its backing store, not a fresh drawing)
// must be what Qt paints with the window and the pane beneath, on the first
// page and after each switch of pages.
void TstShell::sayfaZemini()
{
    QFETCH(QString, stil);
    QFETCH(bool, dolu);
    // Pencere builds a main window holding a page control with two sheets, each with one child
    // widget, so a page switch changes what is drawn.
    struct Pencere {
        QMainWindow w;
        TsPageControl *pc = new TsPageControl;
        TsTabSheet *a, *b;
        explicit Pencere(const QString &stil)
        {
            w.setStyleSheet(stil);
            w.setCentralWidget(pc);
            a = pc->sayfaEkle(QStringLiteral("a"), QStringLiteral("Stok"), QIcon());
            b = pc->sayfaEkle(QStringLiteral("b"), QStringLiteral("Sepet"), QIcon());
            (new QLabel(QStringLiteral("Stok Listesi"), a))->move(10, 10);
            (new QLineEdit(QStringLiteral("1.424,90"), b))->setGeometry(30, 40, 120, 24);
            w.resize(420, 260);
            w.show();
        }
        // The page stack is the QStackedWidget found inside the page control. Its opaque-paint
        // attribute is what zeminDolu drives.
        QWidget *yigin() const { return pc->findChild<QStackedWidget *>(); }
        // Waits 30 ms so pending paints reach the screen, then grabs the window from the screen.
        // Both images are converted to RGB32 so their formats compare equal.
        QImage ekran()
        {
            QTest::qWait(30);
            return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        }
        QImage cizim() { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    };
    // The two windows are built identically. `qt` is the reference once its stack has the opaque
    // attribute removed.
    Pencere yeni(stil), qt(stil);
    QVERIFY(QTest::qWaitForWindowExposed(&yeni.w));
    QVERIFY(QTest::qWaitForWindowExposed(&qt.w));
    QCOMPARE(yeni.pc->zeminDolu(), dolu);
    // The stack is marked opaque exactly when zeminDolu reports a solid pane.
    QCOMPARE(yeni.yigin()->testAttribute(Qt::WA_OpaquePaintEvent), dolu);
    // The same window with everything under the pages painted by Qt.
    qt.yigin()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    QCOMPARE(yeni.ekran(), qt.cizim());
    // Switches to b, back to a, then to b again. After each switch the on-screen image must equal
    // a fresh reference drawing, and updates on the stack must still be enabled.
    for (bool ikinci : {true, false, true}) {
        yeni.pc->setActivePage(ikinci ? yeni.b : yeni.a);
        qt.pc->setActivePage(ikinci ? qt.b : qt.a);
        QCOMPARE(yeni.ekran(), qt.cizim());
        QVERIFY(yeni.yigin()->updatesEnabled());
    }
    // A click on a tab switches as setting the page does.
    QTest::mouseClick(yeni.pc->sekmeCubugu(), Qt::LeftButton, {}, yeni.pc->sekmeCubugu()->tabRect(0).center());
    // The reference is moved by setActivePage, while `yeni` moved only by the tab click.
    qt.pc->setActivePage(qt.a);
    QCOMPARE(yeni.pc->currentIndex(), 0);
    QCOMPARE(yeni.ekran(), qt.cizim());
    // A skin put on while running is tried again.
    const QString seffaf = QStringLiteral("QMainWindow { background: #eef4fc; } QTabWidget::pane { border: 1px solid blue; }");
    // Changing the sheet at run time must clear zeminDolu and the opaque attribute, and the screen
    // must still match the reference.
    yeni.w.setStyleSheet(seffaf);
    qt.w.setStyleSheet(seffaf);
    QVERIFY(!yeni.pc->zeminDolu());
    QVERIFY(!yeni.yigin()->testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(yeni.ekran(), qt.cizim());
}

// Hiding b makes setActivePage(b) a no-op that leaves c current, while a, which is visible, can
// still be activated.
void TstShell::gizliSayfaAcilmaz()
{
    TsPageControl pc;
    TsTabSheet *a = pc.sayfaEkle(QStringLiteral("a"), QStringLiteral("A"), QIcon());
    TsTabSheet *b = pc.sayfaEkle(QStringLiteral("b"), QStringLiteral("B"), QIcon());
    TsTabSheet *c = pc.sayfaEkle(QStringLiteral("c"), QStringLiteral("C"), QIcon());
    pc.setTabVisible(pc.indexOf(b), false);
    pc.setActivePage(c);
    QCOMPARE(pc.activePage(), c);
    pc.setActivePage(b);
    QCOMPARE(pc.activePage(), c);
    pc.setActivePage(a);
    QCOMPARE(pc.activePage(), a);
}

// In every row the focused button comes first in the tab order. The default result is 0 when no
// button is default, and the escape result is checked separately through kacisSonucu.
void TstShell::mesajDialogu_data()
{
    QTest::addColumn<int>("tur");
    QTest::addColumn<DugmeSeti>("dugmeler");
    QTest::addColumn<int>("odak");
    QTest::addColumn<QString>("baslik");
    QTest::addColumn<QStringList>("yazilar"); // in tab order
    QTest::addColumn<int>("varsayilan");      // result of the default button, 0 for none
    QTest::addColumn<int>("kacis");

    // A lone OK is both the default and the escape answer.
    QTest::newRow("notice") << int(mtError) << DugmeSeti{mbOK} << int(mbOK) << "Hata" << QStringList{"Tamam"}
                            << int(mrOk) << int(mrOk);
    QTest::newRow("question focus yes") << int(mtConfirmation) << DugmeSeti{mbYes, mbNo} << int(mbYes) << "Soru"
                                        << QStringList{"Evet", "Hayır"} << int(mrYes) << int(mrNo);
    QTest::newRow("question focus no") << int(mtConfirmation) << DugmeSeti{mbYes, mbNo} << int(mbNo) << "Soru"
                                       << QStringList{"Hayır", "Evet"} << int(mrYes) << int(mrNo);
    QTest::newRow("ok cancel focus cancel") << int(mtWarning) << DugmeSeti{mbOK, mbCancel} << int(mbCancel)
                                            << "Uyarı" << QStringList{"Vazgeç", "Tamam"} << int(mrOk) << int(mrCancel);
    QTest::newRow("retry ignore abort") << int(mtInformation) << DugmeSeti{mbAbort, mbRetry, mbIgnore}
                                        << int(mbAbort) << "Bilgi" << QStringList{"İptal", "Tekrar", "Atla"}
                                        << int(mrRetry) << int(mrCancel);
    QTest::newRow("yes no cancel") << int(mtConfirmation) << DugmeSeti{mbYes, mbNo, mbCancel} << int(mbCancel)
                                   << "Soru" << QStringList{"Vazgeç", "Evet", "Hayır"} << int(mrYes) << int(mrCancel);
    // With only to-all and help buttons, no button is default, and escape still maps to mrCancel.
    QTest::newRow("to all") << int(mtWarning) << DugmeSeti{mbYesToAll, mbNoToAll, mbHelp} << int(mbHelp)
                            << "Uyarı" << QStringList{"Yardım", "Tümüne Hayır", "Tümüne Evet"} << 0 << int(mrCancel);
}

// The dialog is built without being shown, and the unique_ptr owns it. The button order comes from
// sekmeSirasi, each button's result is read from its "sonuc" property, and the label named
// "Message" must be 15 pt.
void TstShell::mesajDialogu()
{
    QFETCH(int, tur);
    QFETCH(DugmeSeti, dugmeler);
    QFETCH(int, odak);
    QFETCH(QString, baslik);
    QFETCH(QStringList, yazilar);
    QFETCH(int, varsayilan);
    QFETCH(int, kacis);

    std::unique_ptr<QDialog> d(mesajDialoguOlustur({QStringLiteral("Metin"), MesajTuru(tur), dugmeler, MesajDugmesi(odak)}));
    QCOMPARE(d->windowTitle(), baslik);
    QStringList sira;
    for (QPushButton *p : sekmeSirasi(d.get()))
        sira << p->text();
    QCOMPARE(sira, yazilar);
    QPushButton *def = nullptr;
    for (QPushButton *p : d->findChildren<QPushButton *>())
        if (p->isDefault())
            def = p;
    QCOMPARE(def ? def->property("sonuc").toInt() : 0, varsayilan);
    QCOMPARE(kacisSonucu(dugmeler), kacis);
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("Message"))->font().pointSize(), 15);
}

// Through the real dialog: Enter presses the default, Escape gives the
// escape answer, clicking a button gives its result.
void TstShell::mesajKlavye_data()
{
    // The first row shows that Return answers with the default (Yes) even when focus is on No.
    // Escape gives the escape answer for each button set.
    QTest::addColumn<DugmeSeti>("dugmeler");
    QTest::addColumn<int>("odak");
    QTest::addColumn<int>("tus");
    QTest::addColumn<int>("sonuc");
    QTest::newRow("enter on yes/no focus no") << DugmeSeti{mbYes, mbNo} << int(mbNo) << int(Qt::Key_Return) << int(mrYes);
    QTest::newRow("escape on yes/no") << DugmeSeti{mbYes, mbNo} << int(mbYes) << int(Qt::Key_Escape) << int(mrNo);
    QTest::newRow("escape on ok") << DugmeSeti{mbOK} << int(mbOK) << int(Qt::Key_Escape) << int(mrOk);
    QTest::newRow("escape on ok cancel") << DugmeSeti{mbOK, mbCancel} << int(mbOK) << int(Qt::Key_Escape) << int(mrCancel);
    QTest::newRow("enter on ok cancel") << DugmeSeti{mbOK, mbCancel} << int(mbCancel) << int(Qt::Key_Enter) << int(mrOk);
}

// Clearing the server makes MesajKutusu run the real modal dialog. The zero-delay timer fires
// inside that dialog's event loop, waits until it is the active modal widget, and sends the key to
// whichever widget has focus, or to the dialog itself.
void TstShell::mesajKlavye()
{
    QFETCH(DugmeSeti, dugmeler);
    QFETCH(int, odak);
    QFETCH(int, tus);
    QFETCH(int, sonuc);
    setMesajSunucu({});
    int alinan = -1;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QDialog *>(QApplication::activeModalWidget()));
        QWidget *d = QApplication::activeModalWidget();
        QWidget *hedef = QApplication::focusWidget() ? QApplication::focusWidget() : d;
        QTest::keyClick(hedef, Qt::Key(tus));
    });
    alinan = MesajKutusu(QStringLiteral("Soru metni"), mtConfirmation, dugmeler, MesajDugmesi(odak));
    QCOMPARE(alinan, sonuc);
}

// Pins the button captions and numeric results, an empty title for mtCustom, and the icon names
// per type. mesajSesi returns a null pointer for mtCustom.
void TstShell::mesajBasliklari()
{
    QCOMPARE(dugmeYazisi(mbCancel), QStringLiteral("Vazgeç"));
    QCOMPARE(dugmeSonucu(mbNo), 7);
    QCOMPARE(dugmeSonucu(mbYes), 6);
    QCOMPARE(dugmeSonucu(mbOK), 1);
    QVERIFY(mesajBasligi(mtCustom).isEmpty());
    QCOMPARE(QString::fromLatin1(mesajSesi(mtWarning)), QStringLiteral("dialog-warning"));
    QCOMPARE(QString::fromLatin1(mesajSesi(mtError)), QStringLiteral("dialog-error"));
    QCOMPARE(QString::fromLatin1(mesajSesi(mtInformation)), QStringLiteral("dialog-information"));
    QCOMPARE(QString::fromLatin1(mesajSesi(mtConfirmation)), QStringLiteral("dialog-question"));
    QVERIFY(!mesajSesi(mtCustom));
}

// The installed server records each request and answers mrNo, so no dialog appears. Sor must ask a
// confirmation with Yes/No focused on the given button, and Bildir must ask with OK only.
void TstShell::mesajSunucusu()
{
    QList<MesajIstegi> gorulen;
    setMesajSunucu([&](const MesajIstegi &i) {
        gorulen << i;
        return int(mrNo);
    });
    QCOMPARE(Sor(QStringLiteral("Emin misiniz ?"), mbNo), int(mrNo));
    QCOMPARE(Bildir(QStringLiteral("Tamam"), mtInformation), int(mrNo));
    // The server is cleared before the checks, because a failing QCOMPARE returns early and would
    // otherwise leave it installed for later tests.
    setMesajSunucu({});
    QCOMPARE(gorulen.size(), 2);
    QCOMPARE(gorulen[0].tur, mtConfirmation);
    QCOMPARE(gorulen[0].dugmeler, (DugmeSeti{mbYes, mbNo}));
    QCOMPARE(gorulen[0].odak, mbNo);
    QCOMPARE(gorulen[1].dugmeler, (DugmeSeti{mbOK}));
}

// Only SEC = 1 counts as selected (2 and -1 do not). On a match, recNo is the index of the first
// selected record; with none, the cursor ends past the end.
void TstShell::seciliVarmi_data()
{
    QTest::addColumn<QList<int>>("sec");
    QTest::addColumn<bool>("sonuc");
    QTest::addColumn<int>("konum"); // recNo afterwards; -1: past the end
    QTest::newRow("third selected") << QList<int>{0, 0, 1, 1} << true << 2;
    QTest::newRow("first selected") << QList<int>{1, 0} << true << 0;
    QTest::newRow("none selected") << QList<int>{0, 0, 0} << false << -1;
    QTest::newRow("other values") << QList<int>{2, -1} << false << -1;
}

void TstShell::seciliVarmi()
{
    QFETCH(QList<int>, sec);
    QFETCH(bool, sonuc);
    QFETCH(int, konum);
    DataSet ds;
    ds.addField(QStringLiteral("SIRANO"), FieldType::Int32);
    ds.addField(QStringLiteral("SEC"), FieldType::Int32);
    ds.open();
    for (int v : sec) {
        ds.appendRecord();
        ds.fieldByName(QStringLiteral("SEC"))->setValue(v);
    }
    // Starting from the last record shows the search begins at the first record, not at the
    // cursor: with {0, 0, 1, 1} it stops at index 2.
    ds.last();
    QCOMPARE(SeciliVarmi(&ds), sonuc);
    if (konum >= 0) {
        QCOMPARE(ds.recNo(), konum);
        QVERIFY(!ds.eof());
    } else {
        QVERIFY(ds.eof());
    }
}

// KayitVarmi is false for a null pointer, an unopened set, an open empty set and a closed set. It
// is true only while the set is open with at least one record.
void TstShell::kayitVarmi()
{
    DataSet ds;
    ds.addField(QStringLiteral("SEC"), FieldType::Int32);
    QVERIFY(!KayitVarmi(nullptr));
    QVERIFY(!KayitVarmi(&ds));
    ds.open();
    QVERIFY(!KayitVarmi(&ds));
    QVERIFY(!SeciliVarmi(&ds));
    ds.appendRecord();
    QVERIFY(KayitVarmi(&ds));
    ds.close();
    QVERIFY(!KayitVarmi(&ds));
}

// One field of each type is added. After ParaFormatiUygula, only Float gains the money format, the
// format already set on the Currency field is kept, and every other type stays empty.
void TstShell::paraFormati()
{
    DataSet ds;
    const QList<FieldType> turler = {FieldType::Int32, FieldType::Int64, FieldType::Float, FieldType::Currency,
                                     FieldType::AnsiString, FieldType::WideString, FieldType::Date, FieldType::Boolean};
    for (int i = 0; i < turler.size(); ++i)
        ds.addField(QStringLiteral("F%1").arg(i), turler[i]);
    ds.field(3)->setDisplayFormat(QStringLiteral("0.0000"));
    ParaFormatiUygula(&ds);
    for (int i = 0; i < turler.size(); ++i) {
        const QString beklenen = turler[i] == FieldType::Float      ? QStringLiteral("#,###,##0.00")
                                 : turler[i] == FieldType::Currency ? QStringLiteral("0.0000")
                                                                    : QString();
        QCOMPARE(ds.field(i)->displayFormat(), beklenen);
    }
}

// The rows cover a missing file or missing key (hatirla defaults to true), 0 and 1 values, CR-LF
// and LF line ends, a percent-escaped spelling of the key read as the same key, keys in another
// section being ignored, and a value containing ';' and ',' kept whole.
void TstShell::ayarDosyasi_data()
{
    QTest::addColumn<QByteArray>("icerik");
    QTest::addColumn<QString>("isim");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<bool>("hatirla");
    QTest::newRow("missing file") << QByteArray() << "" << "" << true;
    QTest::newRow("without hatırla") << QByteArray("[kullanici]\r\nisim=AHMET\r\nsifre=GIZLI\r\n") << "AHMET"
                                     << "GIZLI" << true;
    QTest::newRow("hatırla 0") << QByteArray("[kullanici]\r\nisim=AHMET\r\nsifre=GIZLI\r\nhat\xc4\xb1rla=0\r\n")
                               << "AHMET" << "GIZLI" << false;
    QTest::newRow("hatırla 1") << QByteArray("[kullanici]\nisim=A\nsifre=B\nhat\xc4\xb1rla=1\n") << "A" << "B" << true;
    QTest::newRow("escaped key") << QByteArray("[kullanici]\nisim=A\nhat%U0131rla=0\n") << "A" << "" << false;
    QTest::newRow("other section") << QByteArray("[baska]\nisim=X\n[kullanici]\nsifre=S;1,2\n") << "" << "S;1,2"
                                   << true;
}

void TstShell::ayarDosyasi()
{
    QFETCH(QByteArray, icerik);
    QFETCH(QString, isim);
    QFETCH(QString, sifre);
    QFETCH(bool, hatirla);
    QTemporaryDir dir;
    const QString yol = dir.filePath(QStringLiteral("ayar.ini"));
    // A null QByteArray, as in the missing-file row, writes no file at all, so AyarOku sees the
    // path absent.
    if (!icerik.isNull()) {
        QFile f(yol);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(icerik);
    }
    const KullaniciAyari a = AyarOku(yol);
    QCOMPARE(a.isim, isim);
    QCOMPARE(a.sifre, sifre);
    QCOMPARE(a.hatirla, hatirla);
}

// The settings folder must end in "/varodilva" and exist as a directory.
void TstShell::ayarYazma()
{
    const QString klasor = AyarKlasoru();
    QVERIFY(klasor.endsWith(QStringLiteral("/varodilva")));
    QVERIFY(QFileInfo(klasor).isDir());

    QTemporaryDir dir;
    const QString yol = dir.filePath(QStringLiteral("ayar.ini"));
    {
        QFile f(yol); // an older file everyone could read
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is created before saving so the test can check that AyarKaydet removes group
        // and other read rights from a file that already exists.
        f.setPermissions(QFileDevice::Permissions(0x6644));
    }
    QVERIFY(AyarKaydet({QStringLiteral("ŞÜKRÜ"), QStringLiteral("A;B,C"), false}, yol));
    const KullaniciAyari a = AyarOku(yol);
    QCOMPARE(a.isim, QStringLiteral("ŞÜKRÜ"));
    QCOMPARE(a.sifre, QStringLiteral("A;B,C"));
    QCOMPARE(a.hatirla, false);
    QFile f(yol);
    // After the save, neither group nor others may read the file.
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString metin = QString::fromUtf8(f.readAll());
    // The saved text is read as UTF-8 and must hold the key written literally, not escaped, and
    // must begin with the section header.
    QVERIFY(metin.contains(QStringLiteral("hatırla=0")));
    QVERIFY(metin.startsWith(QStringLiteral("[kullanici]")));
    // Saving into a folder that does not exist must report failure.
    QVERIFY(!AyarKaydet({}, dir.filePath(QStringLiteral("yok/ayar.ini"))));
}

void TstShell::arkaplanSirasi()
{
    struct Durum {
        QStringList olaylar;
        QThread *govdeIpligi = nullptr;
        QThread *tamamlamaIpligi = nullptr;
    };
    // Both closures hold the state by shared_ptr copy. The weak_ptr later shows that the runner
    // releases them once they have run.
    auto durum = std::make_shared<Durum>();
    std::weak_ptr<Durum> izle = durum;
    QStringList hatalar;
    setGenelHataGosterici([&](const QString &m) { hatalar << m; });
    bool bitti = false;
    Async([durum] {
        durum->govdeIpligi = QThread::currentThread();
        durum->olaylar << QStringLiteral("body");
        // "handoff" is logged before "body end", so ArayuzdeCalistir blocks the worker until the
        // UI thread has run the lambda.
        ArayuzdeCalistir([&] { durum->olaylar << QStringLiteral("handoff"); });
        durum->olaylar << QStringLiteral("body end");
    }).Await([durum, &bitti] {
        durum->tamamlamaIpligi = QThread::currentThread();
        durum->olaylar << QStringLiteral("completion");
        bitti = true;
    });
    // The test requires "started" to be the first event, before anything the body logs.
    durum->olaylar << QStringLiteral("started");
    // QTRY_VERIFY spins the event loop, which the handoff and the completion both need in order to
    // run on this thread.
    QTRY_VERIFY(bitti);
    QVERIFY(durum->govdeIpligi != QThread::currentThread());
    QCOMPARE(durum->tamamlamaIpligi, QThread::currentThread());
    QCOMPARE(durum->olaylar.first(), QStringLiteral("started"));
    QCOMPARE(durum->olaylar.mid(1), (QStringList{"body", "handoff", "body end", "completion"}));
    QVERIFY(hatalar.isEmpty());
    durum.reset();
    QTRY_VERIFY(izle.expired()); // the closure state goes with its last holder
    setGenelHataGosterici({});
}

// When the body throws, the completion still runs, and only then does the error handler receive
// the exception text.
void TstShell::arkaplanHatasi()
{
    QStringList olaylar;
    setGenelHataGosterici([&](const QString &m) { olaylar << QStringLiteral("error: ") + m; });
    Async([] { throw std::runtime_error("Sunucu cevap vermedi"); }).Await([&] { olaylar << QStringLiteral("completion"); });
    QTRY_COMPARE(olaylar.size(), 2);
    QCOMPARE(olaylar, (QStringList{"completion", "error: Sunucu cevap vermedi"}));
    setGenelHataGosterici({});
}

// An exception thrown in UI-thread work comes back out of ArayuzdeCalistir on the worker, where
// the body can catch it.
void TstShell::arayuzdeCalistirHatasi()
{
    QString yakalanan;
    bool bitti = false;
    Async([&] {
        try {
            ArayuzdeCalistir([] { throw std::runtime_error("arayüz hatası"); });
        } catch (const std::exception &e) {
            yakalanan = QString::fromUtf8(e.what());
        }
    }).Await([&] { bitti = true; });
    QTRY_VERIFY(bitti);
    QCOMPARE(yakalanan, QStringLiteral("arayüz hatası"));
}

// The window goes after the bodies that use it: a body waiting on the UI
// thread still gets it, its completion (for the closing window) is dropped,
// and a deadline is reported instead of waited through.
void TstShell::arkaplanBitsin()
{
    // While ArkaplanBitsin waits, it still serves the body's ArayuzdeCalistir call. It returns
    // true once the body finishes, and the completion is not delivered.
    std::atomic<bool> bitti = false, birak = false;
    bool tamamlandi = false, arayuzIsi = false;
    Async([&] {
        QThread::msleep(50);
        ArayuzdeCalistir([&] { arayuzIsi = true; });
        bitti = true;
    }).Await([&] { tamamlandi = true; });
    QVERIFY(ArkaplanBitsin(10000));
    QVERIFY(bitti);
    QVERIFY(arayuzIsi);
    QVERIFY(!tamamlandi);

    // This body spins until `birak` is set, so ArkaplanBitsin(100) must give up and return false,
    // well under 5 s.
    Async([&] {
        while (!birak)
            QThread::msleep(1);
    }).Await([&] { tamamlandi = true; });
    QElapsedTimer t;
    t.start();
    QVERIFY(!ArkaplanBitsin(100));
    QVERIFY(t.elapsed() < 5000);
    birak = true;
    // After the drain, completions are delivered again.
    QTRY_VERIFY(tamamlandi);
}

namespace {

// Minimal AnaPencere whose window is a plain widget it owns, so the snapshot methods can run
// without a real main window.
struct SahtePencere : AnaPencere {
    QWidget w;
    QWidget *pencere() override { return &w; }
};

}  // namespace

// A background body's copy of the window is taken on the UI thread and is
// the window as it was then: a customer chosen afterwards, or the window
// going, leaves it whole. The body opens it on its own thread without the UI
// thread, and closes it there also when the call throws.
void TstShell::sunucuKopyasi()
{
    // A local listening socket gives the connection settings a reachable port for the
    // open-and-close check.
    QTcpServer dinleyen;
    QVERIFY(dinleyen.listen(QHostAddress::LocalHost));
    auto pencere = std::make_unique<SahtePencere>();
    pencere->bagc.HostName = QStringLiteral("127.0.0.1");
    pencere->bagc.Port = QString::number(dinleyen.serverPort());
    const auto cariSec = [&](int n) {
        pencere->sbilgi.setCARINO(n);
        pencere->sbilgi.setCariAdi(QStringLiteral("CARİ %1").arg(n));
    };
    cariSec(1);
    // `k` carries a session copy, while `b` from baglantiKopyasi carries only the connection, so
    // `b.oturum` is null.
    const SunucuKopyasi k = pencere->sunucuKopyasi();
    const SunucuKopyasi b = pencere->baglantiKopyasi();
    // Choosing customer 2 and then destroying the window must leave `k` showing customer 1, and
    // its connection must not be open yet.
    cariSec(2);
    pencere.reset();

    QCOMPARE(k.oturum->CARINO(), 1);
    QCOMPARE(k.oturum->CariAdi(), QStringLiteral("CARİ 1"));
    QCOMPARE(k.oturumKopyasi()->CARINO(), 1);
    QVERIFY(!b.oturum);
    QVERIFY(!k.baglanti->Connected());

    // The test waits on a semaphore instead of QTRY, so the UI thread runs no events. The body
    // must therefore open the connection on its own thread without help from it.
    QSemaphore bitti;
    std::atomic<bool> acik = false, kapali = false;
    Async([&] {
        try {
            // Inside the call the connection must be open. After the throw has propagated out of
            // AcikCalistir, it must be closed.
            AcikCalistir(*k.baglanti, 0, [&](Connection &c) {
                acik = c.Connected();
                throw std::logic_error("çağrı");
            });
        } catch (const std::logic_error &) {
            kapali = !k.baglanti->Connected();
        }
        bitti.release();
    }).Await([] {});
    // The UI thread serves nothing meanwhile.
    QVERIFY(bitti.tryAcquire(1, 10000));
    QVERIFY(acik);
    QVERIFY(kapali);

    // Nobody listening: the failure the completions know.
    dinleyen.close();
    // With the listener closed, a retry wait of 0 makes the failure come at once. The wait is set
    // back to 500 afterwards.
    setRetryWaitForTesting(0);
    QString hata;
    try {
        AcikCalistir(*b.baglanti, 0, [](Connection &) { QFAIL("opened"); });
    } catch (const ConnectionError &e) {
        hata = QString::fromStdString(e.what());
    }
    setRetryWaitForTesting(500);
    // The ConnectionError text must be the same kBaglantiKurulamiyor message the completions
    // handle, and the connection stays closed.
    QCOMPARE(hata, kBaglantiKurulamiyor);
    QVERIFY(!b.baglanti->Connected());
}

// The space and the non-ASCII letter are percent-encoded as UTF-8 bytes, while ':', '/', '?', '='
// and '&' are kept. A null string stays null.
void TstShell::urlKodla()
{
    QCOMPARE(UrlKodla(QStringLiteral("http://host/zafirkart.html?carino=12&firmasi=AB ÇE")),
             QStringLiteral("http://host/zafirkart.html?carino=12&firmasi=AB%20%C3%87E"));
    QCOMPARE(UrlKodla(QString()), QString());
}

// ilkVarOlan returns the first candidate that exists as a file, or an empty string when there is
// none. A directory does not count. chromeAdaylari for a home folder must include its .local/bin
// path.
void TstShell::chromeYolu()
{
    QTemporaryDir dir;
    const QString ev = dir.path();
    QVERIFY(QDir().mkpath(ev + QStringLiteral("/.local/bin")));
    const QStringList adaylar = {ev + QStringLiteral("/yok"), ev + QStringLiteral("/.local/bin/chromium")};
    QCOMPARE(ilkVarOlan(adaylar), QString());
    QFile f(adaylar[1]);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(ilkVarOlan(adaylar), adaylar[1]);
    QVERIFY(chromeAdaylari(ev).contains(adaylar[1]));
    QVERIFY(ilkVarOlan({ev}).isEmpty()); // a folder is no browser
}

// QTEST_MAIN creates the application object and runs every private slot in order. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstShell)
#include "tst_shell.moc"
