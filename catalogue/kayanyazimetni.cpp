/*
 * Turns a small HTML-like markup into a non-wrapping QTextDocument for the ticker.
 * kayanYaziBelgesi scans the markup once and collects plain characters and decoded entities in a
 * buffer. At each tag Yazici writes that buffer with whitespace collapsed, and etiketCoz splits
 * the tag into a name and attributes. Opening style tags push the format outside them onto
 * Yazici's stack and set a new one; closing tags pop back to the matching entry, while IMG, BR and
 * unknown tags push nothing. Sizes and point sizes taken from the text are clamped before they
 * reach the layout.
 */
#include "catalogue/kayanyazimetni.h"

#include <QColor>
#include <QImage>
#include <QUrl>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextOption>

#include <algorithm>
#include <vector>

namespace varo::katalog {

namespace {

struct Etiket {
    QString ad;        // upper case, without '/'
    bool kapanis = false;
    QList<QPair<QString, QString>> nitelikler;  // names upper case

    // Gives the first attribute of that name, or an empty string when there is none; var tells a
    // missing attribute from an empty one. Names are stored in upper case, so callers pass them in
    // upper case.
    QString nitelik(const QString &n) const
    {
        for (const auto &p : nitelikler)
            if (p.first == n)
                return p.second;
        return {};
    }
    bool var(const QString &n) const
    {
        for (const auto &p : nitelikler)
            if (p.first == n)
                return true;
        return false;
    }
};

// A leading '/' marks a closing tag and a trailing '/' is dropped; the name runs to the first
// blank and is upper-cased, and attributes are matched from there. For " a href='x' " the name is
// "A" and HREF is "x"; for "br/" the name is "BR".
Etiket etiketCoz(const QString &ic)
{
    Etiket e;
    QString s = ic.trimmed();
    if (s.startsWith(QLatin1Char('/'))) {
        e.kapanis = true;
        s = s.mid(1).trimmed();
    }
    if (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    qsizetype p = 0;
    while (p < s.size() && !s[p].isSpace())
        ++p;
    e.ad = s.left(p).toUpper();
    static const QRegularExpression re(
        QStringLiteral(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)\s*(?:=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))?)re"));
    auto it = re.globalMatch(s, p);
    while (it.hasNext()) {
        const auto m = it.next();
        // Double-quoted, single-quoted and bare values are tried in that order; an attribute with
        // no value at all ends up empty.
        QString v = m.captured(2);
        if (v.isNull())
            v = m.captured(3);
        if (v.isNull())
            v = m.captured(4);
        e.nitelikler.append({m.captured(1).toUpper(), v});
    }
    return e;
}

// Numeric entities are decimal, or hex after '#x'; a parse failure, zero or a code above 0x10FFFF
// gives an empty string, which the caller treats as not an entity. Names match in any case, so
// "AMP" works as "amp".
QString varlikCoz(const QString &ad)
{
    if (ad.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint kod = (ad.size() > 1 && (ad[1] == QLatin1Char('x') || ad[1] == QLatin1Char('X')))
                             ? ad.mid(2).toUInt(&ok, 16)
                             : ad.mid(1).toUInt(&ok, 10);
        if (ok && kod > 0 && kod <= 0x10FFFF) {
            const char32_t c = kod;
            return QString::fromUcs4(&c, 1);
        }
        return {};
    }
    static const QList<QPair<QString, QString>> adlar = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QString(QChar(0xA0))},
    };
    for (const auto &p : adlar)
        if (p.first == ad.toLower())
            return p.second;
    return {};
}

QColor renkCoz(const QString &s)
{
    QString v = s.trimmed();
    QColor c(v);
    // A bare hex value is retried with a '#'; an empty or unparsable value stays invalid and the
    // caller leaves the colour unchanged.
    if (!c.isValid() && !v.isEmpty() && !v.startsWith(QLatin1Char('#')))
        c = QColor(QLatin1Char('#') + v);  // "FF0000" without the hash
    return c;
}


struct Yazici {
    QTextCursor imlec;
    // Open elements with the format in force inside them.
    std::vector<std::pair<QString, QTextCharFormat>> yigin;
    QTextCharFormat bicim;
    bool sonBosluk = true;  // leading blanks are dropped like HTML does

    // Blank runs other than the no-break space become one space. sonBosluk is carried across
    // calls, so "a " followed by " b" still gives "a b".
    void yaz(const QString &metin)
    {
        QString out;
        for (QChar c : metin) {
            if (c.isSpace() && c != QChar(0xA0)) {
                if (!sonBosluk)
                    out += QLatin1Char(' ');
                sonBosluk = true;
            } else {
                out += c;
                sonBosluk = false;
            }
        }
        if (!out.isEmpty())
            imlec.insertText(out, bicim);
    }

    // The stack saves the format in force outside the element; closing it restores that format.
    void ac(const QString &ad, const QTextCharFormat &yeni)
    {
        yigin.emplace_back(ad, bicim);
        bicim = yeni;
    }

    void kapat(const QString &ad)
    {
        // Searches from the top for the nearest open element of that name and drops it with
        // everything above it: in "<B><I>x</B>" the closing B also ends the italic. A closing tag
        // with nothing open to match changes nothing.
        for (auto i = yigin.size(); i-- > 0;) {
            if (yigin[i].first == ad) {
                bicim = yigin[i].second;
                yigin.resize(i);
                return;
            }
        }
    }
};

// A picture's size or room as the text gives it, within what a line on a
// screen can show: the numbers come from the server's text, and the layout
// counts in fixed point that larger ones would overflow.
int pikselSayisi(const QString &deger, int enAz)
{
    bool ok = false;
    const qint64 n = deger.trimmed().toLongLong(&ok);
    // Text that is not a number gives enAz; "-5" with enAz 0 gives 0, and "99999" gives 32767.
    return ok ? int(std::clamp<qint64>(n, enAz, 32767)) : enAz;
}

// Room, not a picture: one transparent pixel that the layout stretches to the
// size its format gives it. Pixels of that size would cost memory in
// proportion to whatever numbers the text names.
const QImage &bosResim()
{
    static const QImage bos = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        return i;
    }();
    return bos;
}

// Point sizes a ticker line can show: nested BIG, SMALL, SUB and SUP
// multiply, and FONT SIZE takes any number; beyond these the layout only
// grows slow, or the font refuses the size.
qreal sinirli(qreal nokta) { return std::clamp<qreal>(nokta, 1.0, 400.0); }

qreal boyut(const QTextCharFormat &f, const QFont &temel)
{
    // The format's own point size when set, otherwise the base font's.
    const qreal p = f.fontPointSize();
    return p > 0 ? p : temel.pointSizeF();
}

}  // namespace

std::unique_ptr<QTextDocument> kayanYaziBelgesi(const QString &markup, const QFont &temel)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(temel);
    // No margin and no wrapping keep the whole text on one line with its width exactly that of its
    // content.
    doc->setDocumentMargin(0);
    QTextOption opt = doc->defaultTextOption();
    opt.setWrapMode(QTextOption::NoWrap);
    doc->setDefaultTextOption(opt);

    Yazici y;
    y.imlec = QTextCursor(doc.get());
    y.bicim.setFont(temel);
    // A font given in pixels reports a point size of -1, so 12 points is used then.
    y.bicim.setFontPointSize(temel.pointSizeF() > 0 ? temel.pointSizeF() : 12.0);

    qsizetype p = 0;
    QString metin;
    // Pending text is written before each tag, so it keeps the format that held before the tag.
    const auto bosalt = [&] {
        y.yaz(metin);
        metin.clear();
    };
    while (p < markup.size()) {
        const QChar c = markup[p];
        if (c == QLatin1Char('<')) {
            const qsizetype son = markup.indexOf(QLatin1Char('>'), p + 1);
            if (son < 0) {  // a lone '<' is text
                metin += c;
                ++p;
                continue;
            }
            bosalt();
            const Etiket e = etiketCoz(markup.mid(p + 1, son - p - 1));
            p = son + 1;
            // "<>", and comments or declarations starting with '!', are dropped without effect.
            if (e.ad.isEmpty() || e.ad.startsWith(QLatin1Char('!')))
                continue;
            QString ad = e.ad;
            // With both spellings mapped to one name, STRONG and B close each other, as do STRIKE
            // and S.
            if (ad == QLatin1String("STRONG"))
                ad = QStringLiteral("B");
            else if (ad == QLatin1String("STRIKE"))
                ad = QStringLiteral("S");
            if (e.kapanis) {
                y.kapat(ad);
                continue;
            }
            // Each new format starts from the one in force, so nested tags add up.
            QTextCharFormat f = y.bicim;
            const qreal simdiki = boyut(f, temel);
            if (ad == QLatin1String("B")) {
                f.setFontWeight(QFont::Bold);
            } else if (ad == QLatin1String("I")) {
                f.setFontItalic(true);
            } else if (ad == QLatin1String("U")) {
                f.setFontUnderline(true);
            } else if (ad == QLatin1String("S")) {
                f.setFontStrikeOut(true);
            } else if (ad == QLatin1String("SUP") || ad == QLatin1String("SUB")) {
                // Size and baseline set by hand: the layout's own superscript
                // shrinks by a fraction of its choosing, and nesting should
                // shrink further.
                f.setFontPointSize(sinirli(simdiki * 0.70));
                f.setBaselineOffset(ad == QLatin1String("SUP") ? 35.0 : -20.0);
            } else if (ad == QLatin1String("SMALL")) {
                f.setFontPointSize(sinirli(simdiki * 0.75));
            } else if (ad == QLatin1String("BIG")) {
                f.setFontPointSize(sinirli(simdiki * 1.25));
            } else if (ad == QLatin1String("FONT")) {
                if (e.var(QStringLiteral("FACE")) && !e.nitelik(QStringLiteral("FACE")).trimmed().isEmpty())
                    f.setFontFamilies({e.nitelik(QStringLiteral("FACE")).trimmed()});
                const QString boy = e.nitelik(QStringLiteral("SIZE")).trimmed();
                bool ok = false;
                // "+3" at 12 points gives 15; "40" gives 40, "900" gives 400, and an absolute 0 or
                // a negative is ignored.
                if (boy.startsWith(QLatin1Char('+')) || boy.startsWith(QLatin1Char('-'))) {
                    const int d = boy.toInt(&ok);
                    if (ok)
                        f.setFontPointSize(sinirli(simdiki + d));
                } else if (!boy.isEmpty()) {
                    const int n = boy.toInt(&ok);
                    if (ok && n > 0)
                        f.setFontPointSize(sinirli(n));
                }
                const QColor renk = renkCoz(e.nitelik(QStringLiteral("COLOR")));
                if (renk.isValid())
                    f.setForeground(renk);
                const QColor zemin = renkCoz(e.nitelik(QStringLiteral("BGCOLOR")));
                if (zemin.isValid())
                    f.setBackground(zemin);
            } else if (ad == QLatin1String("A")) {
                const QString href = e.nitelik(QStringLiteral("HREF"));
                // An A without HREF still pushes a format, unchanged, so its closing tag has a
                // match.
                if (!href.isEmpty()) {
                    f.setAnchor(true);
                    f.setAnchorHref(href);
                    f.setFontUnderline(true);
                }
            } else if (ad == QLatin1String("IMG")) {
                QTextImageFormat r;
                r.setName(e.nitelik(QStringLiteral("SRC")));
                // 0 leaves the size unset, so the picture's own size is used.
                const int w = pikselSayisi(e.nitelik(QStringLiteral("WIDTH")), 0);
                if (w > 0)
                    r.setWidth(w);
                const int h = pikselSayisi(e.nitelik(QStringLiteral("HEIGHT")), 0);
                if (h > 0)
                    r.setHeight(h);
                const int hs = pikselSayisi(e.nitelik(QStringLiteral("HSPACE")), 0);
                const int vs = pikselSayisi(e.nitelik(QStringLiteral("VSPACE")), 0);
                // A picture inside a link carries the link too, so clicking it opens the same
                // target.
                if (y.bicim.isAnchor()) {
                    r.setAnchor(true);
                    r.setAnchorHref(y.bicim.anchorHref());
                }
                // The room around the picture: an empty picture of HSPACE on
                // each side, as tall as the picture plus VSPACE above and below
                // so the line makes room for it too.
                const auto bosluk = [&] {
                    if (hs == 0 && vs == 0)
                        return;
                    // With VSPACE the spacer is the picture's height plus twice VSPACE, otherwise
                    // one pixel: hs 3, h 20 and vs 5 give a 3 by 30 spacer. The size is in the
                    // resource name, so each size has its own key.
                    const int yukseklik = vs > 0 ? (h > 0 ? h : 0) + 2 * vs : 1;
                    const QString ad = QStringLiteral("varo-bosluk:%1x%2").arg(qMax(hs, 1)).arg(qMax(yukseklik, 1));
                    doc->addResource(QTextDocument::ImageResource, QUrl(ad), bosResim());
                    QTextImageFormat b;
                    b.setName(ad);
                    b.setWidth(hs);
                    b.setHeight(qMax(yukseklik, 1));
                    if (vs > 0)
                        b.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                    y.imlec.insertImage(b);
                };
                if (vs > 0)
                    r.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                bosluk();
                y.imlec.insertImage(r);
                bosluk();
                // After a picture, a following blank is kept rather than dropped.
                y.sonBosluk = false;
                continue;
            } else if (ad == QLatin1String("BR")) {
                // A line break becomes a single space through yaz, merging with blanks around it,
                // since the ticker is one line.
                y.yaz(QStringLiteral(" "));
                continue;
            } else {
                continue;  // outside the dialect: the text stays, the tag goes
            }
            y.ac(ad, f);
        } else if (c == QLatin1Char('&')) {
            const qsizetype son = markup.indexOf(QLatin1Char(';'), p + 1);
            // An entity needs its ';' within ten characters after the '&'; otherwise the '&' stays
            // as text and the scan goes on from the next character.
            const QString cozulen = (son > p && son - p <= 10) ? varlikCoz(markup.mid(p + 1, son - p - 1)) : QString();
            if (cozulen.isEmpty()) {
                metin += c;
                ++p;
            } else {
                metin += cozulen;
                p = son + 1;
            }
        } else {
            metin += c;
            ++p;
        }
    }
    bosalt();
    // Flushes trailing text, then sizes the document to its content so the ticker can measure its
    // width.
    doc->adjustSize();
    return doc;
}

}  // namespace varo::katalog
