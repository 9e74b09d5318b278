#include "orderserver/stocktext.h"

namespace varo::orderserver {

namespace {

// The letter without its marks: Latin letters whose canonical decomposition
// starts with a plain letter (Ş = S + cedilla, İ = I + dot above); the dotless
// ı has no decomposition and is folded by hand, as its capital is I.
QChar plainLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return c;
    if (c == u'ı')
        return u'I';
    if (c.decompositionTag() != QChar::Canonical || c.script() != QChar::Script_Latin)
        return c;
    const QString d = c.decomposition();
    return !d.isEmpty() && d.at(0).unicode() < 0x80 && d.at(0).isLetter() ? d.at(0) : c;
}

}  // namespace

QString normalizeSearchText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == u'-' || c == u'.' || c == u'/' || c == u'|' || c == u'"')
            continue;
        // A combining mark typed or pasted apart from its letter ("i" + dot
        // above) goes the way the marks of composed letters go.
        if (c.isMark())
            continue;
        out += plainLetter(c.toUpper());
    }
    return out;
}

QString joinNumbers(const QStringList &numbers)
{
    QString out = QStringLiteral("|");
    for (const QString &n : numbers) {
        const QString v = normalizeSearchText(n);
        if (!v.isEmpty())
            out += v + QLatin1Char('|');
    }
    return out;
}

QString searchWords(const QString &description)
{
    QString out = QStringLiteral(" ");
    for (const QString &w : description.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString v = normalizeSearchText(w);
        if (!v.isEmpty())
            out += v + QLatin1Char(' ');
    }
    return out;
}

StockSearchText stockSearchText(const QStringList &numbers, const QString &description, const QString &brand)
{
    return {joinNumbers(numbers), joinNumbers(numbers + QStringList{description, brand}), searchWords(description)};
}

}  // namespace varo::orderserver
