/*
 * Tests SanalPos, which, each time its tab page is shown, fetches the customer's balance and then
 * picks how to open the card page: launch Chrome, load it in the embedded engine, or warn.
 * sunucu() builds the server callbacks. They record calls, launches and returns to the stock tab
 * in members and answer from m_bakiye, m_surum and m_chrome, which each test sets to choose a
 * case. init resets them to version 11 with a Chromium path, which is the Chrome case. main sets
 * the engine's environment before QApplication exists.
 */
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "web/sanalpos.h"
#include "web/webkurallari.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#ifdef VARO_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

using namespace varo;
using namespace varo::web;

namespace {
// One launch request the code asked for: program path and arguments.
struct Baslatma {
    QString program;
    QStringList argumanlar;
};
} // namespace

class TstSanalPos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bakiyeYoksaStokSekmesi();
    void chromeIleAcar();
    void guvensizSistem();
    void gomuluTarayici();

private:
    SanalPosSunucusu sunucu();
    QList<shell::MesajIstegi> m_mesajlar;
    QList<Baslatma> m_baslatmalar;
    QStringList m_cagrilar;
    // Counts calls to stokSekmesineDon.
    int m_stokaDonus = 0;
    QString m_bakiye;
    // Engine version reported to SanalPos; 11 with a Chrome path means Chrome, 110 means the
    // embedded engine.
    int m_surum = 11;
    QString m_chrome;
    // The tab page SanalPos is attached to; showing it starts the work.
    std::unique_ptr<shell::TsTabSheet> m_sayfa;
};

void TstSanalPos::init()
{
    m_mesajlar.clear();
    m_baslatmalar.clear();
    m_cagrilar.clear();
    m_stokaDonus = 0;
    m_bakiye = QStringLiteral("1.234,50");
    m_surum = 11;
    m_chrome = QStringLiteral("/usr/bin/chromium");
    shell::setMesajSunucu([this](const shell::MesajIstegi &m) {
        m_mesajlar << m;
        return int(shell::mrOk);
    });
    m_sayfa = std::make_unique<shell::TsTabSheet>();
    m_sayfa->resize(800, 600);
}

void TstSanalPos::cleanup()
{
    m_sayfa.reset();
    shell::setMesajSunucu({});
}

// The callbacks capture this, so the returned struct must not outlive the test object. The
// customer name holds a space and an ampersand so that the address encoding is exercised.
SanalPosSunucusu TstSanalPos::sunucu()
{
    SanalPosSunucusu s;
    s.cariDurumVer = [this](int carino) {
        m_cagrilar << QStringLiteral("CariDurumVer:%1").arg(carino);
        return m_bakiye;
    };
    s.carino = [] { return 42; };
    s.cariAdi = [] { return QStringLiteral("AB & CO OTO"); };
    s.portalKoku = QStringLiteral("https://portal.example");
    s.tarayiciSurumu = [this] { return m_surum; };
    s.chromeYolu = [this] { return m_chrome; };
    s.baslat = [this](const QString &p, const QStringList &a) {
        m_baslatmalar << Baslatma{p, a};
        return true;
    };
    s.stokSekmesineDon = [this] { ++m_stokaDonus; };
    return s;
}

// An empty balance is taken as an unreachable server: one error message, one return to the stock
// tab, no launch, and no page for the embedded view. QTRY is needed because the fetch runs after
// show() returns.
void TstSanalPos::bakiyeYoksaStokSekmesi()
{
    m_bakiye.clear(); // an unreachable server answers nothing
    SanalPos pos(m_sayfa.get(), sunucu());
    m_sayfa->show();
    QTRY_COMPARE(m_cagrilar, QStringList{QStringLiteral("CariDurumVer:42")});
    QCOMPARE(m_mesajlar.size(), 1);
    QCOMPARE(m_mesajlar[0].metin, kBaglantiHatasi);
    QCOMPARE(m_mesajlar[0].tur, shell::mtError);
    QCOMPARE(m_stokaDonus, 1);
    QVERIFY(m_baslatmalar.isEmpty());
    QVERIFY(pos.sitem->sonAdres().isEmpty());
}

void TstSanalPos::chromeIleAcar()
{
    SanalPos pos(m_sayfa.get(), sunucu());
    m_sayfa->show();
    QTRY_COMPARE(m_baslatmalar.size(), 1);
    QVERIFY(m_mesajlar.isEmpty());
    QCOMPARE(m_stokaDonus, 0);
    QCOMPARE(m_baslatmalar[0].program, m_chrome);
    const QString adres = QStringLiteral("https://portal.example/zafirkart.html?carino=42&sube=DILVA"
                                         "&firmasi=AB%20%26%20CO%20OTO&bakiye=1.234%2C50");
    // Chrome gets "--start-maximized" and then the address, with the values encoded as %20, %26
    // and %2C.
    QCOMPARE(m_baslatmalar[0].argumanlar, (QStringList{QStringLiteral("--start-maximized"), adres}));
    // The card user agent is set even though Chrome shows the page; an empty sonAdres shows the
    // embedded view loaded nothing.
    QCOMPARE(pos.sitem->UserAgent(), kKartKullaniciAjani);
    QVERIFY(pos.sitem->sonAdres().isEmpty());

    // Every showing fetches the balance and opens the page again.
    m_sayfa->hide();
    m_sayfa->show();
    QTRY_COMPARE(m_baslatmalar.size(), 2);
    QCOMPARE(m_cagrilar.size(), 2);
}

// No Chrome path at version 11 is the unsafe case. There is a warning rather than an error, and
// unlike the balance failure it does not go back to the stock tab.
void TstSanalPos::guvensizSistem()
{
    m_chrome.clear();
    SanalPos pos(m_sayfa.get(), sunucu());
    m_sayfa->show();
    QTRY_COMPARE(m_mesajlar.size(), 1);
    QCOMPARE(m_mesajlar[0].metin, kGuvenliDegil);
    QCOMPARE(m_mesajlar[0].tur, shell::mtWarning);
    QVERIFY(m_baslatmalar.isEmpty());
    QVERIFY(pos.sitem->sonAdres().isEmpty());
    QCOMPARE(m_stokaDonus, 0);
}

void TstSanalPos::gomuluTarayici()
{
#ifndef VARO_HAVE_WEBENGINE
    QSKIP("built without the web engine");
#else
    // A portal of our own, to see what the engine really asks for.
    QTcpServer portal;
    QVERIFY(portal.listen(QHostAddress::LocalHost));
    QByteArray istek;
    // The lambdas capture portal and istek by reference; both live until this function returns,
    // and it waits for the request first.
    connect(&portal, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *s = portal.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [s, &istek] {
            const QByteArray gelen = s->readAll();
            // Only the first chunk is kept, so later reads or requests cannot overwrite the one
            // being checked.
            if (istek.isEmpty())
                istek = gelen;
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                     "<html><body>kart</body></html>");
            s->disconnectFromHost();
        });
    });

    // Version 110 selects the embedded engine.
    m_surum = 110;
    SanalPosSunucusu sun = sunucu();
    sun.portalKoku = QStringLiteral("http://127.0.0.1:%1").arg(portal.serverPort());
    SanalPos pos(m_sayfa.get(), sun);
    m_sayfa->show();
    QTRY_VERIFY(pos.sitem->motor());
    QVERIFY(m_mesajlar.isEmpty());
    QVERIFY(m_baslatmalar.isEmpty());
    const QString yol = QStringLiteral("/zafirkart.html?carino=42&sube=DILVA&firmasi=AB%20%26%20CO%20OTO&bakiye=1.234%2C50");
    QCOMPARE(pos.sitem->sonAdres(), QUrl(sun.portalKoku + yol));
    QWebEngineView *motor = pos.sitem->motor();
    QCOMPARE(motor->page()->profile()->httpUserAgent(), kKartKullaniciAjani);

    // A long timeout, because the engine has to start up before it sends its first request.
    QTRY_VERIFY_WITH_TIMEOUT(!istek.isEmpty(), 30000);
    // The request line must carry the encoded path exactly as built, with no second round of
    // encoding.
    QVERIFY2(istek.startsWith("GET " + yol.toLatin1() + " HTTP/1.1\r\n"), istek.constData());
    // The profile's user agent must reach the wire as the User-Agent header.
    QVERIFY2(istek.contains("\r\nUser-Agent: " + kKartKullaniciAjani.toLatin1() + "\r\n"), istek.constData());
#endif
}

// A hand-written main, because the environment and the shared-OpenGL attribute must be set before
// QApplication is built. Flags already set by the caller are kept.
int main(int argc, char **argv)
{
    // The engine's sandbox cannot start for root or without a display server.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstSanalPos t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sanalpos.moc"
