/*
 * Puts every hook in place for one window. It sets the column rules applied after login and the
 * server-backed login, start-up and password hooks, runs each feature area's installer, and
 * finally has shell::kancalariDenetle check the hooks.
 */
#include "app/mainwindow/kablolama.h"

#include "app/mainwindow/form1.h"
#include "app/mainwindow/sunucubaglari.h"
#include "basket/sepet.h"
#include "catalogue/katalogbaglari.h"
#include "grid/columnrules.h"
#include "history/gecmis.h"
#include "salesrep/temsilci.h"
#include "shell/kanca.h"
#include "web/webbaglari.h"

namespace varo::mainwindow {

void programiKablola(TForm1 &f)
{
    auto &kancalar = form1Kancalari();
    kancalar.kolonAyarla = [](TForm1 &w, const MusteriAyari &) {
        applyColumnRules(loginColumnRules(), {w.sbilgi.MusteriTipi(), w.sbilgi.carikod()}, &w);
    };
    sunucuBaglariniKur(kancalar);

    katalog::kur(f);
    sepet::kur(f);
    gecmis::kur(f);
    temsilci::kur(f);
    web::kur(f);

    shell::kancalariDenetle();
}

}  // namespace varo::mainwindow
