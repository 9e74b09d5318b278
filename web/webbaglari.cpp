#include "web/webbaglari.h"

#include "shell/anapencere.h"
#include "shell/ortak.h"
#include "web/acilisreklam.h"
#include "web/mailform.h"
#include "web/sanalpos.h"
#include "web/webkurallari.h"
#include "web/websunucusu.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QProcess>

namespace varo::web {

namespace {

std::unique_ptr<Connection> acikKopya(const Connection &kaynak, int rapor)
{
    auto c = kaynak.CloneConnection();
    if (!BaglantiKur(*c, rapor))
        throw ConnectionError(kBaglantiKurulamiyor.toStdString());
    return c;
}

// For a form's background tasks: the window's connection is copied here, on
// the UI thread, as the form opens, and each task opens a copy of that on its
// own thread, never waiting for the UI thread, which sits in the form's loop.
AcikBaglanti formBaglantisi(const shell::AnaPencere &p)
{
    std::shared_ptr<const Connection> kaynak = p.bagc.CloneConnection();
    return [kaynak](int rapor) { return acikKopya(*kaynak, rapor); };
}

} // namespace

void kur(shell::AnaPencere &p)
{
    p.kancalar.mailGonder = [](shell::AnaPencere &w) {
        // The identity is the computer's own, laid into the session at login.
        const QString kimlik = w.sbilgi.BILGISAYARID();
        std::unique_ptr<Tmailform> form(
            Tmailform::Ac(w.pencere(), mailSunucusu(formBaglantisi(w), [kimlik] { return kimlik; })));
        form->exec();
    };

    p.kancalar.webSitesiAc = [](shell::AnaPencere &w) {
        // A failing browser start is not reported.
        QDesktopServices::openUrl(sirketSitesi());
        if (auto *araedit = w.pencere()->findChild<QLineEdit *>(QStringLiteral("araedit"))) {
            araedit->selectAll();
            araedit->setFocus();
        }
    };

    p.kancalar.acilisReklami = [](shell::AnaPencere &w) -> std::optional<QString> {
        std::unique_ptr<Tacilisreklam> d(Tacilisreklam::Ac(w.pencere(), reklamSunucusu(formBaglantisi(w))));
        if (d->exec() != QDialog::Accepted)
            return std::nullopt;
        return d->arama;
    };

    SanalPosSunucusu s;
    // Asked on the UI thread as the page shows: the connection as it is then.
    s.cariDurumVer = cariDurumCagrisi([&p](int rapor) { return acikKopya(p.bagc, rapor); });
    s.carino = [&p] { return p.sbilgi.CARINO(); };
    s.cariAdi = [&p] { return p.sbilgi.CariAdi(); };
    s.portalKoku = portalKoku(Connection::portalHost());
    s.tarayiciSurumu = [] { return shell::IeSurumuAl(); };
    s.chromeYolu = [] { return shell::ChromeYolu(); };
    s.baslat = [](const QString &program, const QStringList &argumanlar) {
        return QProcess::startDetached(program, argumanlar);
    };
    s.stokSekmesineDon = [&p] { p.sPageControl1->setActivePage(p.sstoklistesi); };
    new SanalPos(p.sanalcart, std::move(s), p.pencere());
}

} // namespace varo::web
