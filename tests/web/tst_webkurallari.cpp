/*
 * Data-driven tests of the web rule functions, none of which needs a window (hence the GUI-less
 * main). They cover joining memo lines into comma text, splitting memo text into lines, checking
 * the mail fields, building and encoding the card page address, choosing how the card page is
 * shown, reading the portal root and company site from the environment, and the position text. The
 * environment tests put the variables back so that other tests see the defaults.
 */
#include "shell/ortak.h"
#include "web/webkurallari.h"

#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace varo::web;

class TstWebKurallari : public QObject {
    Q_OBJECT
private slots:
    void virgulluMetin_data();
    void virgulluMetin();
    void memoSatirlari_data();
    void memoSatirlari();
    void mailDenetle_data();
    void mailDenetle();
    void kartAdresiDegerleriKodlar_data();
    void kartAdresiDegerleriKodlar();
    void chromeIcinKodlamaBozmaz();
    void gosterimSecimi_data();
    void gosterimSecimi();
    void portalKokuAyari();
    void siteninKoku();
    void konum();
};

// Per these rows, a line is quoted when it holds a space, tab, comma or quote, and inner quotes
// are doubled. An empty line keeps its empty field between commas, and no lines gives an empty
// string.
void TstWebKurallari::virgulluMetin_data()
{
    QTest::addColumn<QStringList>("satirlar");
    QTest::addColumn<QString>("beklenen");
    QTest::newRow("bare words") << QStringList{"Merhaba", "Dünya"} << QStringLiteral("Merhaba,Dünya");
    QTest::newRow("space quoted, single word bare")
        << QStringList{"Sipariş durumu nedir", "Teşekkürler"} << QStringLiteral("\"Sipariş durumu nedir\",Teşekkürler");
    QTest::newRow("comma quoted") << QStringList{"a,b", "c"} << QStringLiteral("\"a,b\",c");
    QTest::newRow("inner quotes doubled") << QStringList{"5\" jant"} << QStringLiteral("\"5\"\" jant\"");
    QTest::newRow("quote without blank") << QStringList{"x\"y"} << QStringLiteral("\"x\"\"y\"");
    QTest::newRow("tab quoted") << QStringList{"a\tb"} << QStringLiteral("\"a\tb\"");
    QTest::newRow("empty line kept in place") << QStringList{"a", "", "b"} << QStringLiteral("a,,b");
    QTest::newRow("nothing") << QStringList{} << QString();
}

void TstWebKurallari::virgulluMetin()
{
    QFETCH(QStringList, satirlar);
    QFETCH(QString, beklenen);
    QCOMPARE(varo::web::virgulluMetin(satirlar), beklenen);
}

// Splits on both \n and \r\n. A final break adds no empty line, a blank line inside is kept, and
// empty text yields no lines at all.
void TstWebKurallari::memoSatirlari_data()
{
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QStringList>("satirlar");
    QTest::newRow("one") << QStringLiteral("tek") << QStringList{"tek"};
    QTest::newRow("two") << QStringLiteral("bir\niki") << QStringList{"bir", "iki"};
    QTest::newRow("final break opens no line") << QStringLiteral("bir\niki\n") << QStringList{"bir", "iki"};
    QTest::newRow("blank line inside") << QStringLiteral("bir\n\niki") << QStringList{"bir", "", "iki"};
    QTest::newRow("windows breaks") << QStringLiteral("bir\r\niki") << QStringList{"bir", "iki"};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TstWebKurallari::memoSatirlari()
{
    QFETCH(QString, metin);
    QFETCH(QStringList, satirlar);
    QCOMPARE(varo::web::memoSatirlari(metin), satirlar);
}

// The subject is checked before the text, and text made only of blank lines counts as missing.
void TstWebKurallari::mailDenetle_data()
{
    QTest::addColumn<QString>("baslik");
    QTest::addColumn<QString>("konu");
    QTest::addColumn<int>("eksik");
    QTest::newRow("subject of blanks, text empty too") << QStringLiteral("   ") << QString() << int(MailEksigi::Baslik);
    QTest::newRow("empty subject") << QString() << QStringLiteral("x") << int(MailEksigi::Baslik);
    QTest::newRow("text of blank lines") << QStringLiteral("Konu") << QStringLiteral(" \n \n") << int(MailEksigi::Konu);
    QTest::newRow("both") << QStringLiteral("Konu") << QStringLiteral("Metin") << int(MailEksigi::Yok);
}

void TstWebKurallari::mailDenetle()
{
    QFETCH(QString, baslik);
    QFETCH(QString, konu);
    QFETCH(int, eksik);
    QCOMPARE(int(varo::web::mailDenetle(baslik, konu)), eksik);
}

// Space becomes %20, & becomes %26, comma %2C, # %23, = %3D and + %2B. Turkish letters go out as
// UTF-8 bytes, as in Ç → %C3%87. The minus sign and the dots pass through unchanged.
void TstWebKurallari::kartAdresiDegerleriKodlar_data()
{
    QTest::addColumn<QString>("firma");
    QTest::addColumn<QString>("bakiye");
    QTest::addColumn<QString>("sorgu");
    QTest::newRow("spaces and ampersand")
        << QStringLiteral("AB & CO OTO") << QStringLiteral("1.234,50")
        << QStringLiteral("carino=42&sube=DILVA&firmasi=AB%20%26%20CO%20OTO&bakiye=1.234%2C50");
    QTest::newRow("hash and Turkish letters")
        << QStringLiteral("ÇAĞ #1") << QStringLiteral("-5")
        << QStringLiteral("carino=42&sube=DILVA&firmasi=%C3%87A%C4%9E%20%231&bakiye=-5");
    QTest::newRow("equals and plus") << QStringLiteral("A=B+C") << QStringLiteral("0")
                                     << QStringLiteral("carino=42&sube=DILVA&firmasi=A%3DB%2BC&bakiye=0");
}

// Parsing in strict mode and fully decoding must give back exactly the four keys in fixed order,
// with sube always DILVA and the firm and balance as they were given.
void TstWebKurallari::kartAdresiDegerleriKodlar()
{
    QFETCH(QString, firma);
    QFETCH(QString, bakiye);
    QFETCH(QString, sorgu);
    const QString adres = kartSayfasiAdresi(QStringLiteral("https://portal.example"), 42, firma, bakiye);
    QCOMPARE(adres, QStringLiteral("https://portal.example/zafirkart.html?") + sorgu);
    // What the portal page reads back is what was put in, key by key, in order.
    const QUrlQuery q(QUrl(adres, QUrl::StrictMode));
    const auto ogeler = q.queryItems(QUrl::FullyDecoded);
    QCOMPARE(ogeler.size(), 4);
    QCOMPARE(ogeler[0], qMakePair(QStringLiteral("carino"), QStringLiteral("42")));
    QCOMPARE(ogeler[1], qMakePair(QStringLiteral("sube"), QStringLiteral("DILVA")));
    QCOMPARE(ogeler[2], qMakePair(QStringLiteral("firmasi"), firma));
    QCOMPARE(ogeler[3], qMakePair(QStringLiteral("bakiye"), bakiye));
}

void TstWebKurallari::chromeIcinKodlamaBozmaz()
{
    // The Chrome case encodes the whole address once more; values already
    // encoded must come through as they are, not as "%2520".
    const QString adres = kartSayfasiAdresi(QStringLiteral("https://portal.example"), 7, QStringLiteral("AB & CO"),
                                            QStringLiteral("10,00"));
    QCOMPARE(varo::shell::UrlKodla(adres), adres);
}

// 110 picks the embedded engine whether or not Chrome exists. 11 and 109 pick Chrome when there is
// a path. With no path and no usable engine (0 included) the result is Guvensiz.
void TstWebKurallari::gosterimSecimi_data()
{
    QTest::addColumn<int>("surum");
    QTest::addColumn<QString>("chrome");
    QTest::addColumn<int>("gosterim");
    const QString c = QStringLiteral("/usr/bin/chromium");
    QTest::newRow("eleven with Chrome goes to Chrome") << 11 << c << int(KartGosterimi::Chrome);
    QTest::newRow("109 with Chrome") << 109 << c << int(KartGosterimi::Chrome);
    QTest::newRow("110 embedded") << 110 << c << int(KartGosterimi::Gomulu);
    QTest::newRow("110 embedded without Chrome") << 110 << QString() << int(KartGosterimi::Gomulu);
    QTest::newRow("neither") << 11 << QString() << int(KartGosterimi::Guvensiz);
    QTest::newRow("no engine, no Chrome") << 0 << QString() << int(KartGosterimi::Guvensiz);
}

void TstWebKurallari::gosterimSecimi()
{
    QFETCH(int, surum);
    QFETCH(QString, chrome);
    QFETCH(int, gosterim);
    QCOMPARE(int(kartGosterimiSec(surum, chrome)), gosterim);
}

void TstWebKurallari::portalKokuAyari()
{
    qunsetenv("VARO_PORTAL_SCHEME");
    qunsetenv("VARO_PORTAL_WEB_PORT");
    QCOMPARE(portalKoku(QStringLiteral("orders.example.com")), QStringLiteral("https://orders.example.com"));
    qputenv("VARO_PORTAL_SCHEME", "http");
    qputenv("VARO_PORTAL_WEB_PORT", "8271");
    QCOMPARE(portalKoku(QStringLiteral("localhost")), QStringLiteral("http://localhost:8271"));
    qunsetenv("VARO_PORTAL_SCHEME");
    qunsetenv("VARO_PORTAL_WEB_PORT");
}

// Scheme, host and port are kept and the path is dropped. With the variable unset the path is
// still "/".
void TstWebKurallari::siteninKoku()
{
    qputenv("VARO_WEB_SITE", "http://site.example:8271/program/");
    QCOMPARE(sirketSitesi(), QUrl(QStringLiteral("http://site.example:8271/")));
    qunsetenv("VARO_WEB_SITE");
    QCOMPARE(sirketSitesi().path(), QStringLiteral("/"));
}

void TstWebKurallari::konum()
{
    // The format is "position / count".
    QCOMPARE(konumMetni(2, 5), QStringLiteral("2 / 5"));
    QCOMPARE(konumMetni(1, 1), QStringLiteral("1 / 1"));
}

QTEST_GUILESS_MAIN(TstWebKurallari)
#include "tst_webkurallari.moc"
