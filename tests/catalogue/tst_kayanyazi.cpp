/*
 * Tests the ticker in four parts. kayanYaziBelgesi turns HTML-like markup into a single-block
 * QTextDocument with character formats. The KayanYazi widget scrolls that document and opens its
 * links, and the bottom-panel helpers host the widget. ResimSeridi is covered in a short final
 * check. Format tests use bicimi to find the fragment holding a word and compare its
 * QTextCharFormat with table values built on a 20-point Arial base font. Tests that install the
 * link opener or the message server use recording lambdas and reset both hooks before they assert.
 */
#include "shell/mesajkutusu.h"
#include "catalogue/altpaneller.h"
#include "catalogue/kayanyazi.h"
#include "catalogue/kayanyazimetni.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest>

using namespace varo::katalog;

namespace {

// Every expected point size in the tables is derived from these 20 points.
QFont temelYazi()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(20);
    return f;
}

// The format of the text run that holds the given word.
QTextCharFormat bicimi(const QTextDocument &doc, const QString &kelime)
{
    // Walks every block and every fragment and returns the format of the first fragment containing
    // the word; if none does, it returns a default format, which reads as not bold and 0 points.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(kelime))
                return it.fragment().charFormat();
    return {};
}

}  // namespace

class TstKayanYazi : public QObject {
    Q_OBJECT
private slots:
    void duzMetin_data()
    {
        QTest::addColumn<QString>("isaretli");
        QTest::addColumn<QString>("duz");
        QTest::newRow("tags go, text stays") << QStringLiteral("<b>Yeni</b> <i>ürün</i>") << QStringLiteral("Yeni ürün");
        // Leading blanks are dropped, and the trailing run of blanks becomes one space.
        QTest::newRow("blanks collapse") << QStringLiteral("  a \n\t b  ") << QStringLiteral("a b ");
        // Covers named, decimal (&#65;) and hex (&#x42;) entities.
        QTest::newRow("entities") << QStringLiteral("A&amp;B &lt;3&gt; &#65;&#x42;") << QStringLiteral("A&B <3> AB");
        QTest::newRow("unknown entity kept") << QStringLiteral("a &zz; b") << QStringLiteral("a &zz; b");
        QTest::newRow("unknown tag dropped") << QStringLiteral("<blink>x</blink>y") << QStringLiteral("xy");
        QTest::newRow("lone angle") << QStringLiteral("3 < 4") << QStringLiteral("3 < 4");
        QTest::newRow("comment") << QStringLiteral("a<!-- x -->b") << QStringLiteral("ab");
    }
    void duzMetin()
    {
        QFETCH(QString, isaretli);
        QFETCH(QString, duz);
        const auto doc = kayanYaziBelgesi(isaretli, temelYazi());
        QCOMPARE(doc->toPlainText(), duz);
        // Whatever the markup, the result stays a single block, so line breaks in the source never
        // split it.
        QCOMPARE(doc->blockCount(), 1);
    }

    void bicimler_data()
    {
        QTest::addColumn<QString>("isaretli");
        QTest::addColumn<QString>("kelime");
        QTest::addColumn<bool>("kalin");
        QTest::addColumn<bool>("egik");
        QTest::addColumn<bool>("alticizili");
        QTest::addColumn<bool>("ustucizili");
        QTest::addColumn<double>("punto");
        QTest::addColumn<int>("dikey");  // baseline: 1 raised, -1 lowered
        QTest::newRow("bold") << "<B>xx</B>yy" << "xx" << true << false << false << false << 20.0 << 0;
        QTest::newRow("bold closed") << "<B>xx</B>yy" << "yy" << false << false << false << false << 20.0 << 0;
        QTest::newRow("strong, lower case") << "<strong>xx</strong>" << "xx" << true << false << false << false << 20.0 << 0;
        QTest::newRow("italic") << "<I>xx</I>" << "xx" << false << true << false << false << 20.0 << 0;
        QTest::newRow("underline") << "<U>xx</U>" << "xx" << false << false << true << false << 20.0 << 0;
        QTest::newRow("strike") << "<S>xx</S>" << "xx" << false << false << false << true << 20.0 << 0;
        QTest::newRow("strike long") << "<STRIKE>xx</STRIKE>" << "xx" << false << false << false << true << 20.0 << 0;
        // The expected sizes show the scale: SUP and SUB give 14 (0.7 of 20), SMALL gives 15
        // (0.75) and BIG gives 25 (1.25).
        QTest::newRow("sup") << "a<SUP>xx</SUP>" << "xx" << false << false << false << false << 14.0 << 1;
        QTest::newRow("sub") << "a<SUB>xx</SUB>" << "xx" << false << false << false << false << 14.0 << -1;
        QTest::newRow("small") << "<SMALL>xx</SMALL>" << "xx" << false << false << false << false << 15.0 << 0;
        QTest::newRow("big") << "<BIG>xx</BIG>" << "xx" << false << false << false << false << 25.0 << 0;
        QTest::newRow("size in points") << "<FONT SIZE=30>xx</FONT>" << "xx" << false << false << false << false << 30.0 << 0;
        // Signed sizes are relative: +4 gives 24, -6 gives 14, and +5 inside BIG gives 25 + 5 =
        // 30.
        QTest::newRow("size plus") << "<FONT SIZE=\"+4\">xx</FONT>" << "xx" << false << false << false << false << 24.0 << 0;
        QTest::newRow("size minus") << "<FONT SIZE='-6'>xx</FONT>" << "xx" << false << false << false << false << 14.0 << 0;
        QTest::newRow("relative to big") << "<BIG><FONT SIZE=+5>xx</FONT></BIG>" << "xx" << false << false << false << false << 30.0 << 0;
        QTest::newRow("nested closes in order") << "<B><I>xx</I>yy</B>" << "yy" << true << false << false << false << 20.0 << 0;
        QTest::newRow("unclosed runs to the end") << "<U>xx yy" << "yy" << false << false << true << false << 20.0 << 0;
        QTest::newRow("stray closing ignored") << "</B>xx" << "xx" << false << false << false << false << 20.0 << 0;
        // Sizes are held between 1 and 400 points, however they are named or nested.
        QTest::newRow("size beyond a screen") << "<FONT SIZE=2000000000>xx</FONT>" << "xx" << false << false << false << false << 400.0 << 0;
        // Sixty nested BIGs multiply the size past 400, so the result is clamped to 400; sixty
        // SMALLs fall below 1 and are clamped to 1.
        QTest::newRow("nested big") << QString("<BIG>").repeated(60) + "xx" << "xx" << false << false << false << false << 400.0 << 0;
        QTest::newRow("nested small") << QString("<SMALL>").repeated(60) + "xx" << "xx" << false << false << false << false << 1.0 << 0;
        QTest::newRow("bad size ignored") << "<FONT SIZE=abc>xx</FONT>" << "xx" << false << false << false << false << 20.0 << 0;
    }
    void bicimler()
    {
        QFETCH(QString, isaretli);
        QFETCH(QString, kelime);
        const auto doc = kayanYaziBelgesi(isaretli, temelYazi());
        const QTextCharFormat f = bicimi(*doc, kelime);
        // The check uses >= Bold, so any heavier weight also counts as bold.
        QTEST(f.fontWeight() >= QFont::Bold, "kalin");
        QTEST(f.fontItalic(), "egik");
        QTEST(f.fontUnderline(), "alticizili");
        QTEST(f.fontStrikeOut(), "ustucizili");
        QTEST(f.fontPointSize(), "punto");
        // Reduces the baseline offset to its sign, so the table gives only the direction.
        QTEST(f.baselineOffset() > 0 ? 1 : f.baselineOffset() < 0 ? -1 : 0, "dikey");
    }

    void fontNitelikleri_data()
    {
        QTest::addColumn<QString>("isaretli");
        QTest::addColumn<QString>("aile");
        QTest::addColumn<QColor>("renk");
        QTest::addColumn<QColor>("zemin");
        QTest::newRow("face and colours")
            << "<FONT FACE=\"Courier New\" COLOR=\"#FF0000\" BGCOLOR=yellow>xx</FONT>"
            << "Courier New" << QColor(Qt::red) << QColor(Qt::yellow);
        // With no BGCOLOR the expected background is an invalid QColor, which the test checks as
        // NoBrush.
        QTest::newRow("colour without hash") << "<font color=00FF00>xx</font>" << "Arial" << QColor(Qt::green) << QColor();
        QTest::newRow("bad colour ignored") << "<font color=nonsense>xx</font>" << "Arial" << QColor() << QColor();
    }
    void fontNitelikleri()
    {
        QFETCH(QString, isaretli);
        QFETCH(QString, aile);
        QFETCH(QColor, renk);
        QFETCH(QColor, zemin);
        const auto doc = kayanYaziBelgesi(isaretli, temelYazi());
        const QTextCharFormat f = bicimi(*doc, QStringLiteral("xx"));
        // Without FACE the family falls back to the base font's Arial.
        QCOMPARE(f.fontFamilies().toStringList().value(0), aile);
        if (renk.isValid())
            QCOMPARE(f.foreground().color(), renk);
        else
            QVERIFY(f.foreground().style() == Qt::NoBrush);
        if (zemin.isValid())
            QCOMPARE(f.background().color(), zemin);
        else
            QVERIFY(f.background().style() == Qt::NoBrush);
    }

    void baglantiVeResim()
    {
        const auto doc = kayanYaziBelgesi(
            QStringLiteral("<A HREF=\"http://ornek/kampanya\">buraya</A> "
                           "<IMG SRC=\"logo.png\" WIDTH=40 HEIGHT=20 HSPACE=3 VSPACE=2>"),
            temelYazi());
        const QTextCharFormat a = bicimi(*doc, QStringLiteral("buraya"));
        QVERIFY(a.isAnchor());
        QCOMPARE(a.anchorHref(), QStringLiteral("http://ornek/kampanya"));

        bool resimVar = false;
        // Reads only the first block, which holds everything because the document is always one
        // block.
        for (auto it = doc->begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Skips images whose name starts with varo-bosluk:, so only the real picture is
            // checked.
            if (f.isImageFormat() && !f.toImageFormat().name().startsWith(QLatin1String("varo-bosluk:"))) {
                const QTextImageFormat r = f.toImageFormat();
                QCOMPARE(r.name(), QStringLiteral("logo.png"));
                QCOMPARE(r.width(), 40.0);
                QCOMPARE(r.height(), 20.0);
                resimVar = true;
            }
        }
        QVERIFY(resimVar);
    }

    // HSPACE and VSPACE make room beside, above and below the picture.
    void resimBoslugu_data()
    {
        QTest::addColumn<QString>("nitelikler");
        QTest::addColumn<qreal>("genislik");
        QTest::addColumn<qreal>("yukseklik");
        QTest::newRow("none") << QString() << 0.0 << 0.0;
        // HSPACE is added on both sides, so 10 widens the line by 20; VSPACE 15 likewise adds 30
        // in height, and a width of -1 means the width is not checked.
        QTest::newRow("hspace") << QStringLiteral("HSPACE=10") << 20.0 << 0.0;
        QTest::newRow("vspace") << QStringLiteral("VSPACE=15") << -1.0 << 30.0;
        QTest::newRow("both") << QStringLiteral("HSPACE=6 VSPACE=15") << 12.0 << 30.0;
        // Numbers no screen shows are held to 32,767 pixels, and the room costs
        // no memory of its size.
        QTest::newRow("far beyond a screen") << QStringLiteral("HSPACE=2147483647 VSPACE=99999999999") << 65534.0 << 65534.0;
    }
    void resimBoslugu()
    {
        QFETCH(QString, nitelikler);
        QFETCH(qreal, genislik);
        QFETCH(qreal, yukseklik);
        const auto belge = [](const QString &n) {
            return kayanYaziBelgesi(QStringLiteral("a <IMG SRC=\"logo.png\" WIDTH=40 HEIGHT=40 %1> b").arg(n), temelYazi());
        };
        const auto duz = belge(QString());
        const auto bosluklu = belge(nitelikler);
        // Compares the same markup with and without the attributes, allowing 2 pixels of layout
        // rounding.
        const qreal fark = bosluklu->idealWidth() - duz->idealWidth();
        if (genislik >= 0)
            QVERIFY2(qAbs(fark - genislik) <= 2.0, qPrintable(QString::number(fark)));
        // The line grows by the room above and below (the layout may share
        // it with the text's own leading).
        const qreal buyume = bosluklu->size().height() - duz->size().height();
        // Height growth must land between half and all of the expected room, plus or minus 2.
        QVERIFY2(buyume >= yukseklik / 2 - 2 && buyume <= yukseklik + 2, qPrintable(QString::number(buyume)));
    }

    // A click on a link of the ticker in the window's bottom panel opens it
    // in the browser; one that cannot be opened is reported.
    void baglantiTiklamasi_data()
    {
        QTest::addColumn<bool>("acilir");
        QTest::newRow("opened") << true;
        QTest::newRow("cannot be opened") << false;
    }
    void baglantiTiklamasi()
    {
        QFETCH(bool, acilir);
        QList<QUrl> acilan;
        QStringList mesajlar;
        // Records each URL and reports success or failure according to acilir.
        setBaglantiAcici([&](const QUrl &u) {
            acilan << u;
            return acilir;
        });
        varo::shell::setMesajSunucu([&](const varo::shell::MesajIstegi &m) {
            mesajlar << m.metin;
            return int(varo::shell::mrOk);
        });
        QWidget panel;
        panel.resize(800, 125);
        kayanPanelKur(&panel);
        KayanYazi *k = kayanYazi(&panel);
        QVERIFY(k);
        KayanYaziGoster(&panel, QStringLiteral("<A HREF=\"http://ornek/kampanya\">KAMPANYA KAMPANYA KAMPANYA</A>"));
        k->durdur();
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        k->setKayma(k->width());  // the text's start at the left edge
        QPoint nokta(-1, -1);
        // Steps along the vertical middle in 2-pixel moves until the first point that hits a link.
        for (int x = 0; x < k->width() && nokta.x() < 0; x += 2)
            if (!k->baglantiNoktada(QPoint(x, k->height() / 2)).isEmpty())
                nokta = QPoint(x, k->height() / 2);
        QVERIFY(nokta.x() >= 0);
        QTest::mouseClick(k, Qt::LeftButton, Qt::NoModifier, nokta);
        // The hooks are reset before the comparisons, so a failed compare cannot leave them
        // installed for later tests.
        setBaglantiAcici({});
        varo::shell::setMesajSunucu({});
        QCOMPARE(acilan, QList<QUrl>{QUrl(QStringLiteral("http://ornek/kampanya"))});
        // A report appears only when the opener returns false.
        QCOMPARE(mesajlar.size(), acilir ? 0 : 1);
    }

    // Setting the text lays it out once; ticks only move it.
    void kaydirma()
    {
        KayanYazi k;
        k.resize(300, 50);
        k.setHiz(3, 5);
        // Blank markup leaves the ticker empty but still running.
        k.KayanYaziGoster(QStringLiteral("   "));
        QVERIFY(k.bos());
        QVERIFY(k.calisiyor());

        k.KayanYaziGoster(QStringLiteral("<b>Duyuru</b> <a href=\"x:1\">bak</a>"));
        QVERIFY(!k.bos());
        QVERIFY(k.calisiyor());
        QCOMPARE(k.kayma(), 0.0);
        // The key is read before scrolling and must be unchanged once the text has moved at least
        // 30.
        const qint64 anahtar = k.resimAnahtari();
        QTRY_VERIFY(k.kayma() >= 30.0);
        QCOMPARE(k.resimAnahtari(), anahtar);

        k.durdur();
        // After durdur the offset must stay where it stopped, 30 ms later.
        const qreal durdu = k.kayma();
        QTest::qWait(30);
        QCOMPARE(k.kayma(), durdu);
    }

    // The main window's font is bold; the ticker's plain text must not be,
    // or the bold markup would show nothing.
    void pencereninKalinYazisi()
    {
        // The parent's font is bold 13-pixel Tahoma; the child must ignore it and use 24-point,
        // non-bold Arial.
        QWidget pencere;
        QFont kalin(QStringLiteral("Tahoma"));
        kalin.setPixelSize(13);
        kalin.setBold(true);
        pencere.setFont(kalin);
        auto *k = new KayanYazi(&pencere);
        QVERIFY(!k->font().bold());
        QCOMPARE(k->font().family(), QStringLiteral("Arial"));
        QCOMPARE(k->font().pointSize(), 24);
    }

    // Set VARO_KAYAN_RESIM to a file name to look at the rendered markup.
    void gorunum()
    {
        const QString yol = qEnvironmentVariable("VARO_KAYAN_RESIM");
        // The test is skipped unless a file name is given in the variable.
        if (yol.isEmpty())
            QSKIP("no picture asked for");
        KayanYazi k;
        k.resize(1500, 60);
        k.setHiz(1, 100000);
        k.KayanYaziGoster(QStringLiteral(
            "<B>Kalın</B> <I>eğik</I> <U>altı çizili</U> <S>üstü çizili</S> m<SUP>2</SUP> H<SUB>2</SUB>O "
            "<SMALL>küçük</SMALL> <BIG>büyük</BIG> <FONT FACE=\"Courier New\" SIZE=14 COLOR=red>kırmızı</FONT> "
            "<FONT SIZE=+6 BGCOLOR=yellow>sarı zemin</FONT> <A HREF=\"http://ornek\">bağlantı</A>"));
        k.durdur();
        k.setKayma(1490);  // text from the left edge
        k.show();
        QVERIFY(QTest::qWaitForWindowExposed(&k));
        QVERIFY(k.grab().save(yol));
    }

    void resimSeridi()
    {
        ResimSeridi r;
        // The strip is running as soon as it is constructed, and setResim keeps the pixmap's size.
        QVERIFY(r.calisiyor());
        QCOMPARE(r.objectName(), QStringLiteral("RealTimeMarquee1"));
        QPixmap p(20, 10);
        p.fill(Qt::red);
        r.setResim(p);
        QCOMPARE(r.resim().size(), QSize(20, 10));
    }
};

QTEST_MAIN(TstKayanYazi)
#include "tst_kayanyazi.moc"
