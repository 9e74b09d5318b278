/*
 * Tests the opening-advert dialog against a fake advert server held in memory. Each case starts
 * with three adverts in a shared Reklamlar, which every fake connection reads and counts loads in.
 * It can refuse to connect, or hold each load on a semaphore so the test can act while a load
 * runs. ac() opens a fresh dialog and waits for its first load to finish. The cases check paging,
 * broken pictures, keys, clicks on the picture, and closing or freeing the dialog mid-load.
 */
#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "web/acilisreklam.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>
#include <atomic>
#include <stdexcept>

using namespace varo;
using namespace varo::web;

namespace {

// Fills a 40 x 30 image with one colour and returns its JPEG bytes as hex text, the picture text
// each advert built by reklam() carries.
QString jpegHex(QColor renk)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(renk);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return QString::fromLatin1(b.toHex());
}

// The server's adverts; shared with the connections the dialog opens, which
// may outlive the dialog.
struct Reklamlar {
    QList<AcilisReklami> liste;
    // Atomic because the test thread reads these while a load held on the semaphore runs on
    // another thread.
    std::atomic<int> yuklemeler{0};
    // When false, the server's baglan gives no connection at all.
    std::atomic<bool> baglanir{true};
    // When set, each load waits here until the test lets it go.
    std::atomic<QSemaphore *> bekle{nullptr};
};

class SahteBaglanti : public ReklamBaglantisi {
public:
    explicit SahteBaglanti(std::shared_ptr<Reklamlar> r) : m_r(std::move(r)) {}
    int AcilisReklamAdet() override { return int(m_r->liste.size()); }
    // The count is raised before waiting on the semaphore, so a load that is stuck inside the call
    // already shows in yuklemeler; yuklemeSirasindaKapanma waits for exactly that.
    AcilisReklami AcilisREklamVer(int sira) override
    {
        ++m_r->yuklemeler;
        if (QSemaphore *s = m_r->bekle.load())
            s->acquire();
        // An index outside the list throws, as a failed server call would.
        if (sira < 0 || sira >= m_r->liste.size())
            throw std::runtime_error("yok");
        return m_r->liste[sira];
    }

private:
    std::shared_ptr<Reklamlar> m_r;
};

ReklamSunucusu sahteSunucu(const std::shared_ptr<Reklamlar> &r)
{
    ReklamSunucusu s;
    // The lambda holds the shared_ptr by value, so the adverts outlive both the test's m_r and the
    // dialog for as long as a connection made here exists.
    s.baglan = [r]() -> std::unique_ptr<ReklamBaglantisi> {
        if (!r->baglanir)
            return nullptr;
        return std::make_unique<SahteBaglanti>(r);
    };
    return s;
}

AcilisReklami reklam(int sira, const QString &baslik, const QString &arama, QColor renk = Qt::red)
{
    return {sira, jpegHex(renk), baslik, arama};
}

} // namespace

class TstAcilisReklam : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tekReklam();
    void sayfalar();
    void bozukReklamOncekiniBirakir_data();
    void bozukReklamOncekiniBirakir();
    void baglantiYoksaDugmelerGeriGelir();
    void tuslarKapatir_data();
    void tuslarKapatir();
    void resmeTiklama_data();
    void resmeTiklama();
    void yuklemeSirasindaSayfalamaYok();
    void yuklemeSirasindaKapanma();

private:
    // Opens a new dialog on the fake server; null when the first load does not finish within 5
    // seconds.
    Tacilisreklam *ac();
    std::shared_ptr<Reklamlar> m_r;
    std::unique_ptr<Tacilisreklam> m_d;
};

void TstAcilisReklam::init()
{
    m_r = std::make_shared<Reklamlar>();
    m_r->liste = {reklam(1, QStringLiteral("Kış Kampanyası"), QStringLiteral("#KAMPANYA#"), Qt::red),
                  reklam(2, QStringLiteral("Yeni Ürünler"), QStringLiteral("#YENİ#"), Qt::green),
                  reklam(3, QStringLiteral("Balata"), QStringLiteral("BP1001"), Qt::blue)};
}

// The dialog is freed before the adverts are dropped.
void TstAcilisReklam::cleanup()
{
    m_d.reset();
    m_r.reset();
}

Tacilisreklam *TstAcilisReklam::ac()
{
    m_d.reset(Tacilisreklam::Ac(nullptr, sahteSunucu(m_r)));
    // The spy is made before show() so the first load's yuklemeBitti cannot be missed.
    QSignalSpy bitti(m_d.get(), &Tacilisreklam::yuklemeBitti);
    m_d->show();
    if (!bitti.wait(5000))
        return nullptr;
    return m_d.get();
}

void TstAcilisReklam::tekReklam()
{
    m_r->liste = {reklam(1, QStringLiteral("Tek"), QString())};
    Tacilisreklam *d = ac();
    QVERIFY(d);
    QCOMPARE(d->size(), QSize(606, 480));
    QCOMPARE(d->Label2->text(), QStringLiteral("1 / 1"));
    QCOMPARE(d->Label1->text(), QStringLiteral("Tek"));
    QVERIFY(!d->cxImage1->resim().isNull());
    QVERIFY(d->Button1->isEnabled() && d->Button2->isEnabled());
    QVERIFY(!d->gifstokara->isVisible());
    QCOMPARE(m_r->yuklemeler.load(), 1);

    // With one advert, both arrows and both buttons must leave it on page 1 without another load.
    QTest::keyClick(d, Qt::Key_Right);
    QTest::keyClick(d, Qt::Key_Left);
    d->Button1->click();
    d->Button2->click();
    QTest::qWait(50);
    QCOMPARE(m_r->yuklemeler.load(), 1);
    QCOMPARE(d->sirasi, 1);
    QCOMPARE(d->Label2->text(), QStringLiteral("1 / 1"));
    QVERIFY(d->isVisible());
}

void TstAcilisReklam::sayfalar()
{
    Tacilisreklam *d = ac();
    QVERIFY(d);
    QCOMPARE(d->Label2->text(), QStringLiteral("1 / 3"));
    QCOMPARE(d->arama, QStringLiteral("#KAMPANYA#"));

    QSignalSpy bitti(d, &Tacilisreklam::yuklemeBitti);
    QTest::keyClick(d, Qt::Key_Left); // first: previous does nothing
    QCOMPARE(d->sirasi, 1);
    QTest::keyClick(d, Qt::Key_Right);
    QCOMPARE(d->Label2->text(), QStringLiteral("2 / 3"));
    QVERIFY(bitti.wait(5000));
    QCOMPARE(d->Label1->text(), QStringLiteral("Yeni Ürünler"));
    QCOMPARE(d->arama, QStringLiteral("#YENİ#"));
    // (20, 15) is the middle of the 40 x 30 picture; the green fill keeps its green channel above
    // 200 through JPEG.
    QCOMPARE(d->cxImage1->resim().pixelColor(20, 15).green() > 200, true);

    d->Button2->click();
    QVERIFY(bitti.wait(5000));
    QCOMPARE(d->Label2->text(), QStringLiteral("3 / 3"));
    QCOMPARE(d->arama, QStringLiteral("BP1001"));
    const int yukleme = m_r->yuklemeler;
    // On the last page, Right starts no load; yuklemeler is compared with its value from before
    // the key.
    QTest::keyClick(d, Qt::Key_Right); // last: next does nothing
    QTest::qWait(50);
    QCOMPARE(m_r->yuklemeler.load(), yukleme);
    QCOMPARE(d->sirasi, 3);

    d->Button1->click();
    QVERIFY(bitti.wait(5000));
    QCOMPARE(d->Label2->text(), QStringLiteral("2 / 3"));
    QCOMPARE(d->Label1->text(), QStringLiteral("Yeni Ürünler"));
}

void TstAcilisReklam::bozukReklamOncekiniBirakir_data()
{
    QTest::addColumn<QString>("resim");
    // Two broken pictures: text that is not hex, and hex that is not a JPEG.
    QTest::newRow("bad hex digit") << QStringLiteral("FFD8ZZ");
    QTest::newRow("not a JPEG") << QStringLiteral("0102030405");
}

void TstAcilisReklam::bozukReklamOncekiniBirakir()
{
    QFETCH(QString, resim);
    // Breaks the second advert, the one the first Right press loads.
    m_r->liste[1].Resim = resim;
    Tacilisreklam *d = ac();
    QVERIFY(d);
    const QImage once = d->cxImage1->resim();
    QSignalSpy bitti(d, &Tacilisreklam::yuklemeBitti);
    QTest::keyClick(d, Qt::Key_Right);
    QVERIFY(bitti.wait(5000));
    // After the failed load, the first advert's title, search text and picture stay shown.
    QCOMPARE(d->Label1->text(), QStringLiteral("Kış Kampanyası"));
    QCOMPARE(d->arama, QStringLiteral("#KAMPANYA#"));
    QCOMPARE(d->cxImage1->resim(), once);
    QVERIFY(d->Button1->isEnabled() && d->Button2->isEnabled());
    // Paging on from the broken one still works.
    QTest::keyClick(d, Qt::Key_Right);
    QVERIFY(bitti.wait(5000));
    QCOMPARE(d->arama, QStringLiteral("BP1001"));
}

void TstAcilisReklam::baglantiYoksaDugmelerGeriGelir()
{
    // No connection: the dialog must still finish loading, with the buttons enabled and empty
    // text.
    m_r->baglanir = false;
    Tacilisreklam *d = ac();
    QVERIFY(d);
    QVERIFY(d->Button1->isEnabled() && d->Button2->isEnabled());
    QVERIFY(!d->gifstokara->isVisible());
    QCOMPARE(d->Label1->text(), QString());
    QVERIFY(d->arama.isEmpty());
}

void TstAcilisReklam::tuslarKapatir_data()
{
    QTest::addColumn<int>("tus");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("letter") << int(Qt::Key_A);
    QTest::newRow("up arrow") << int(Qt::Key_Up);
    QTest::newRow("space") << int(Qt::Key_Space);
}

void TstAcilisReklam::tuslarKapatir()
{
    QFETCH(int, tus);
    Tacilisreklam *d = ac();
    QVERIFY(d);
    QSignalSpy bitis(d, &QDialog::finished);
    // Whatever has the focus, the form sees the key first.
    d->Button1xxx->setFocus();
    // The key goes to whatever widget has focus, or to the dialog if none does. Every listed key,
    // arrows and letters included, must close it as Rejected.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key(tus));
    QCOMPARE(bitis.size(), 1);
    QCOMPARE(bitis.at(0).at(0).toInt(), int(QDialog::Rejected));
}

void TstAcilisReklam::resmeTiklama_data()
{
    QTest::addColumn<QString>("arama");
    QTest::addColumn<int>("sonuc");
    // A search of only spaces counts as blank and closes as Rejected, while arama keeps the text
    // as given.
    QTest::newRow("blank search closes with Cancel") << QStringLiteral("   ") << int(QDialog::Rejected);
    QTest::newRow("campaign") << QStringLiteral("#KAMPANYA#") << int(QDialog::Accepted);
    QTest::newRow("new items") << QStringLiteral("#YENİ#") << int(QDialog::Accepted);
    QTest::newRow("part number") << QStringLiteral("BP1001") << int(QDialog::Accepted);
}

void TstAcilisReklam::resmeTiklama()
{
    QFETCH(QString, arama);
    QFETCH(int, sonuc);
    // Only the first advert's search is changed, since the click lands on the picture shown after
    // opening.
    m_r->liste[0].Arama = arama;
    Tacilisreklam *d = ac();
    QVERIFY(d);
    QSignalSpy bitis(d, &QDialog::finished);
    QTest::mouseClick(d->cxImage1, Qt::LeftButton);
    QCOMPARE(bitis.size(), 1);
    QCOMPARE(bitis.at(0).at(0).toInt(), sonuc);
    QCOMPARE(d->arama, arama);
}

void TstAcilisReklam::yuklemeSirasindaSayfalamaYok()
{
    Tacilisreklam *d = ac();
    QVERIFY(d);
    QSemaphore bekle;
    // From here each load blocks until the semaphore is released.
    m_r->bekle = &bekle;
    QSignalSpy bitti(d, &Tacilisreklam::yuklemeBitti);
    QTest::keyClick(d, Qt::Key_Right);
    QVERIFY(d->yukleniyor());
    QVERIFY(!d->Button1->isEnabled() && !d->Button2->isEnabled());
    QVERIFY(d->gifstokara->isVisible());
    // Further paging waits for the load instead of racing it.
    QTest::keyClick(d, Qt::Key_Right);
    QTest::keyClick(d, Qt::Key_Left);
    // Calling the slot directly must be ignored too: sirasi stays 2, one page past the start.
    d->Button2Click();
    QCOMPARE(d->sirasi, 2);
    QVERIFY(d->isVisible());
    bekle.release();
    QVERIFY(bitti.wait(5000));
    // Cleared only after the held load has ended, so later loads do not block.
    m_r->bekle = nullptr;
    QTest::qWait(50);
    // One yuklemeBitti and two loads in all, the opening one and the paged one: the keys pressed
    // mid-load started no more.
    QCOMPARE(bitti.size(), 1);
    QCOMPARE(m_r->yuklemeler.load(), 2);
    QCOMPARE(d->Label2->text(), QStringLiteral("2 / 3"));
    QCOMPARE(d->arama, QStringLiteral("#YENİ#"));
}

void TstAcilisReklam::yuklemeSirasindaKapanma()
{
    Tacilisreklam *d = ac();
    QVERIFY(d);
    QSemaphore bekle;
    m_r->bekle = &bekle;
    QTest::keyClick(d, Qt::Key_Right);
    QVERIFY(d->yukleniyor());
    // The second load is inside the server call.
    QTRY_COMPARE(m_r->yuklemeler.load(), 2);
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    // The opener frees the dialog while the load still runs.
    m_d.reset();
    bekle.release();
    m_r->bekle = nullptr;
    // The load ends with nobody to tell; nothing of it may touch the freed dialog.
    QTRY_VERIFY(shell::ortakHavuz()->activeThreadCount() == 0);
    QTest::qWait(100);
    QCOMPARE(m_r->yuklemeler.load(), 2);
}

QTEST_MAIN(TstAcilisReklam)
#include "tst_acilisreklam.moc"
