#include "app/identity/identity.h"
#include "app/mainwindow/form1.h"
#include "app/mainwindow/kablolama.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

int main(int argc, char **argv)
{
    // Lets set-up scripts register this computer with the server; no window.
    if (const int rc = varo::identity::printComputerIdIfAsked(argc, argv); rc >= 0)
        return rc;
    QApplication app(argc, argv);
    // The program speaks Turkish only: Qt's own texts (edit menus, standard buttons) too.
    QTranslator qtMetinleri;
    if (qtMetinleri.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtMetinleri);
    varo::mainwindow::TForm1 Form1;
    varo::mainwindow::programiKablola(Form1);
    Form1.FormCreate();
    // Fills the screen also where no window manager maximizes windows.
    if (QScreen *ekran = QGuiApplication::primaryScreen())
        Form1.setGeometry(ekran->availableGeometry());
    Form1.showMaximized();
    return app.exec();
}
