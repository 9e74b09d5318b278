/*
 * Chooses the program's look by date and applies it to the application. A date from 26 December to
 * 5 January selects the "kis" style sheet, and any other date selects "mavi". The sheet is read
 * from compiled-in Qt resources and set together with the Fusion style. Separately, the Tahoma
 * faces are registered from embedded resources, or else from a Wine fonts folder, when the family
 * is not already installed.
 */
#include "shell/tema.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

// Q_INIT_RESOURCE has to be expanded outside any namespace, hence this file-level wrapper, which
// stilSayfasi calls before every read.
static void initShellResources() { Q_INIT_RESOURCE(shell); }

namespace varo::shell {

bool KisMevsimi(const QDate &gun)
{
    return (gun.month() == 12 && gun.day() >= 26) || (gun.month() == 1 && gun.day() <= 5);
}

void YaziTipleriniYukle()
{
    // Nothing is registered when the system already provides the family.
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return;
    // Wine's faces, as built in with their dotted capital I mended; the
    // files themselves when the build could not mend them.
    for (const char *ad : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString gomulu = QStringLiteral(":/yazitipi/") + QLatin1String(ad);
        const QString wine = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(ad);
        if (QFile::exists(gomulu))
            QFontDatabase::addApplicationFont(gomulu);
        else if (QFile::exists(wine))
            QFontDatabase::addApplicationFont(wine);
    }
}

QString temaAdi(const QDate &gun) { return KisMevsimi(gun) ? QStringLiteral("kis") : QStringLiteral("mavi"); }

QString stilSayfasi(const QString &tema)
{
    initShellResources();
    QFile f(QStringLiteral(":/shell/%1.qss").arg(tema));
    // An unknown theme name gives an empty sheet; setting it on the application clears any
    // previous style sheet.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString TemaUygula(QApplication *app, const QDate &gun)
{
    const QString ad = temaAdi(gun);
    if (app) {
        app->setStyle(QStringLiteral("Fusion"));
        app->setStyleSheet(stilSayfasi(ad));
        // The chosen name is kept as a dynamic property so other code can ask the application
        // which look is active.
        app->setProperty("tema", ad);
    }
    return ad;
}

} // namespace varo::shell
