#include "app/identity/identity.h"
#include "app/mainwindow/form1.h"
#include "app/mainwindow/kablolama.h"
#include "shell/arkaplan.h"
#include "shell/tema.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    // Lets set-up scripts register this computer with the server; no window.
    if (const int rc = varo::identity::printComputerIdIfAsked(argc, argv); rc >= 0)
        return rc;
    QApplication app(argc, argv);
    varo::shell::YaziTipleriniYukle();
    // The program speaks Turkish only: Qt's own texts (edit menus, standard buttons) too.
    QTranslator qtMetinleri;
    if (qtMetinleri.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtMetinleri);
    auto Form1 = std::make_unique<varo::mainwindow::TForm1>();
    varo::mainwindow::programiKablola(*Form1);
    Form1->FormCreate();
    // Fills the screen also where no window manager maximizes windows.
    if (QScreen *ekran = QGuiApplication::primaryScreen())
        Form1->setGeometry(ekran->availableGeometry());
    Form1->showMaximized();
    const int rc = app.exec();
    // Background calls still running hold the window and its connection: it
    // goes only after they end. One stuck on a silent server (calls time out
    // after 30 s) is not waited for; the process leaves without tearing down
    // what it still uses.
    if (!varo::shell::ArkaplanBitsin(5000)) {
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    Form1.reset();
    return rc;
}
