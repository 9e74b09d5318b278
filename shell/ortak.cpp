/*
 * Small helpers for data sets, paths and ending the process. Two checks look at a data set: the
 * selection check moves the set's cursor as it goes. A third sets a money display format on float
 * fields. Other helpers give the documents folder, URL encoding, the web engine core's major
 * version and the first existing browser executable from a fixed candidate list. Ending the
 * process goes through a replaceable handler held in a function-local static, and falls back to an
 * immediate exit when no handler is set.
 */
#include "shell/ortak.h"

#include "protocol/dataset.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#ifdef VARO_HAVE_WEBENGINE
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#endif

namespace varo::shell {

bool KayitVarmi(const DataSet *ds)
{
    // The null check comes first so the short-circuit never dereferences a null set; an inactive
    // set counts as empty whatever it holds.
    return ds && ds->isActive() && ds->recordCount() > 0;
}

bool SeciliVarmi(DataSet *ds)
{
    if (!KayitVarmi(ds))
        return false;
    // SEC is looked up once before the walk. When the field is missing, the loop runs to the end
    // and returns false, leaving the cursor at eof.
    Field *sec = ds->findField(QStringLiteral("SEC"));
    // The cursor is moved on purpose: on true it stays on the first record whose SEC is 1, so
    // callers see the cursor's position change.
    ds->first();
    while (!ds->eof()) {
        if (sec && !sec->isNull() && sec->asInteger() == 1)
            return true;
        ds->next();
    }
    return false;
}

void ParaFormatiUygula(DataSet *ds)
{
    if (!ds)
        return;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        Field *f = ds->field(i);
        // Only Float fields get the format; every other type keeps its own format.
        if (f->dataType() == FieldType::Float)
            f->setDisplayFormat(kParaFormati);
    }
}

QString BelgelerKlasoru()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString UrlKodla(const QString &metin)
{
    if (metin.isEmpty())
        return QString();
    // TolerantMode accepts stray spaces and percent signs, and toEncoded percent-encodes them; for
    // example "a b" becomes "a%20b". Encoded output is ASCII, so reading it as Latin-1 loses
    // nothing.
    return QString::fromLatin1(QUrl(metin, QUrl::TolerantMode).toEncoded());
}

int IeSurumuAl()
{
#ifdef VARO_HAVE_WEBENGINE
    const QString surum = QString::fromLatin1(qWebEngineChromiumVersion());
    bool ok = false;
    // Takes the text before the first dot, so "12.3" gives 12. A part that is not a number leaves
    // ok false, and the function returns 0.
    const int ana = surum.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? ana : 0;
#else
    return 0;
#endif
}

QStringList chromeAdaylari(const QString &ev)
{
    QStringList l = {
        QStringLiteral("/usr/bin/google-chrome"),
        QStringLiteral("/usr/bin/google-chrome-stable"),
        QStringLiteral("/opt/google/chrome/chrome"),
        QStringLiteral("/usr/bin/chromium"),
        QStringLiteral("/usr/bin/chromium-browser"),
        QStringLiteral("/snap/bin/chromium"),
    };
    // The home-relative paths are added only when a home folder is known. They come after the
    // system paths, so a system install wins.
    if (!ev.isEmpty()) {
        l << ev + QStringLiteral("/.local/bin/google-chrome")
          << ev + QStringLiteral("/.local/bin/chromium")
          << ev + QStringLiteral("/.local/share/google/chrome/chrome");
    }
    return l;
}

QString ilkVarOlan(const QStringList &adaylar)
{
    for (const QString &a : adaylar) {
        const QFileInfo fi(a);
        // isFile rules out a directory that has the candidate's name.
        if (fi.exists() && fi.isFile())
            return a;
    }
    return QString();
}

QString ChromeYolu()
{
    return ilkVarOlan(chromeAdaylari(QDir::homePath()));
}

namespace {
// A function-local static is built on first use, so a call to setSonlandirici from any translation
// unit finds it constructed.
Sonlandirici &sonlandirici()
{
    static Sonlandirici s;
    return s;
}
} // namespace

void setSonlandirici(Sonlandirici s) { sonlandirici() = std::move(s); }

void SureciSonlandir(int kod)
{
    // When a handler is set, it replaces the exit entirely and control returns to the caller.
    if (sonlandirici()) {
        sonlandirici()(kod);
        return;
    }
    // _Exit skips atexit handlers and stdio flushing, so all C streams are flushed first;
    // otherwise buffered output would be lost.
    std::fflush(nullptr);
    std::_Exit(kod);
}

} // namespace varo::shell
