/*
 * Pure string and address helpers for the mail form, the card payment page and the opening
 * adverts. A memo's text is first split into lines by memoSatirlari and then joined into one
 * comma-separated field by virgulluMetin. The site and portal addresses start from build-time
 * defaults, and environment variables override them at run time. kartSayfasiAdresi appends the
 * percent-encoded account values to a root such as the one portalKoku builds.
 */
#include "web/webkurallari.h"

#include <QUrl>
#include <algorithm>
#include <QtGlobal>

#ifndef VARO_WEB_SITE
#define VARO_WEB_SITE "http://localhost:8080/"
#endif
#ifndef VARO_PORTAL_SCHEME
#define VARO_PORTAL_SCHEME "https"
#endif
#ifndef VARO_PORTAL_WEB_PORT
#define VARO_PORTAL_WEB_PORT ""
#endif

namespace varo::web {

QStringList memoSatirlari(const QString &metin)
{
    if (metin.isEmpty())
        return {};
    QString m = metin;
    // CRLF must be replaced before lone CR. In the other order "a\r\nb" would become "a\n\nb",
    // which yields a spurious empty middle line.
    m.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one trailing break is dropped, so "a\n\n" still gives the two lines "a" and "".
    if (m.endsWith(QLatin1Char('\n')))
        m.chop(1);
    return m.split(QLatin1Char('\n'));
}

QString virgulluMetin(const QStringList &satirlar)
{
    QStringList parcalar;
    parcalar.reserve(satirlar.size());
    for (const QString &s : satirlar) {
        // Tabs and other control characters count as blanks too.
        const bool tirnakli = std::any_of(s.begin(), s.end(), [](QChar c) {
            // Any code unit up to U+0020 triggers quoting, so "a b" becomes "\"a b\"" and "x\"y"
            // becomes "\"x\"\"y\"". An empty line has nothing to test and stays unquoted, so two
            // lines "a" and "" join to "a,".
            return c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"');
        });
        if (!tirnakli) {
            parcalar << s;
            continue;
        }
        QString q = s;
        q.replace(QLatin1String("\""), QLatin1String("\"\""));
        parcalar << QLatin1Char('"') + q + QLatin1Char('"');
    }
    return parcalar.join(QLatin1Char(','));
}

MailEksigi mailDenetle(const QString &baslik, const QString &konu)
{
    if (baslik.trimmed().isEmpty())
        return MailEksigi::Baslik;
    if (konu.trimmed().isEmpty())
        return MailEksigi::Konu;
    return MailEksigi::Yok;
}

QUrl sirketSitesi()
{
    const QString env = qEnvironmentVariable("VARO_WEB_SITE");
    const QUrl site(env.isEmpty() ? QStringLiteral(VARO_WEB_SITE) : env);
    return site.resolved(QUrl(QStringLiteral("/")));
}

QString portalKoku(const QString &host)
{
    // A variable that is set but empty or blank is not replaced by the default; after trimming it
    // is caught by the check below and falls back to https.
    QString sema = qEnvironmentVariable("VARO_PORTAL_SCHEME", QStringLiteral(VARO_PORTAL_SCHEME)).trimmed();
    if (sema.isEmpty())
        sema = QStringLiteral("https");
    const QString port = qEnvironmentVariable("VARO_PORTAL_WEB_PORT", QStringLiteral(VARO_PORTAL_WEB_PORT)).trimmed();
    QString kok = sema + QStringLiteral("://") + host;
    // An empty port adds nothing, so the scheme's own port applies.
    if (!port.isEmpty())
        kok += QLatin1Char(':') + port;
    return kok;
}

QString kartSayfasiAdresi(const QString &kok, int carino, const QString &firmasi, const QString &bakiye)
{
    // Every character outside the unreserved set is encoded from its UTF-8 bytes, so a company
    // name "A&B" travels as "A%26B".
    const auto kodla = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    return kok + QStringLiteral("/zafirkart.html") + QStringLiteral("?carino=") + kodla(QString::number(carino))
           + QStringLiteral("&sube=") + kodla(kSube) + QStringLiteral("&firmasi=") + kodla(firmasi)
           + QStringLiteral("&bakiye=") + kodla(bakiye);
}

KartGosterimi kartGosterimiSec(int tarayiciSurumu, const QString &chromeYolu)
{
    // 110, not 11: the old engine's eleven never qualifies.
    if (tarayiciSurumu >= 110)
        return KartGosterimi::Gomulu;
    // The Chrome path is consulted only when the embedded engine is below 110.
    if (!chromeYolu.isEmpty())
        return KartGosterimi::Chrome;
    return KartGosterimi::Guvensiz;
}

QString konumMetni(int sirasi, int adet)
{
    // There is no range check, so (0, 0) gives "0 / 0".
    return QString::number(sirasi) + QStringLiteral(" / ") + QString::number(adet);
}

} // namespace varo::web
