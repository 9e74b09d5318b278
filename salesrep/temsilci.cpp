#include "salesrep/temsilci.h"

#include "history/bakiyeler.h"
#include "protocol/transferobjects.h"
#include "salesrep/seccari.h"
#include "server/connection.h"
#include "server/servermethods1client.h"
#include "shell/anapencere.h"

#include <QDialog>

namespace varo::temsilci {

namespace {

std::unique_ptr<TSonucBilgisi> kopya(const TSonucBilgisi &b)
{
    auto k = std::make_unique<TSonucBilgisi>();
    k->Kopyala(b);
    return k;
}

// One call on the main connection: opened for it, closed after it, whatever
// the call did. A connection that cannot be opened is an error the window
// shows through the general error box.
template <class F>
auto cagir(shell::AnaPencere &p, F &&is)
{
    if (!BaglantiKur(p.bagc, 0))
        throw ConnectionError(kBaglantiKurulamiyor.toStdString());
    struct Kapat {
        Connection &c;
        ~Kapat() { c.Close(); }
    } kapat{p.bagc};
    TServerMethods1Client client(p.bagc);
    return is(client);
}

SeccariSunucusu sunucu(shell::AnaPencere &p)
{
    SeccariSunucusu s;
    s.sepetSayisi = [&p](const TSonucBilgisi &b) {
        return cagir(p, [&](TServerMethods1Client &c) { return c.SepetSayisi(kopya(b)); });
    };
    s.tusSonuclariVer = [&p](const TSonucBilgisi &b) {
        return cagir(p, [&](TServerMethods1Client &c) {
            TTusSonuclari t;
            if (TTusSonuclari *g = c.TusSonuclariVer(kopya(b)))
                t.Kopyala(*g);
            return t;
        });
    };
    s.cariAra = [&p](const TSonucBilgisi &b, const QString &aranan, DataSet &hedef) {
        cagir(p, [&](TServerMethods1Client &c) { hedef.copyFrom(*c.CariAra(kopya(b), aranan)); });
    };
    s.cariSepetVer = [&p](const TSonucBilgisi &b, int n, DataSet &hedef) {
        cagir(p, [&](TServerMethods1Client &c) { hedef.copyFrom(*c.CariSepetVer(kopya(b), n)); });
    };
    s.raporGetir = [&p](const RaporIstegi &i) {
        return cagir(p, [&](TServerMethods1Client &c) {
            RaporCevabi r;
            QIODevice *akis = c.RaporGetir(i.raporno, i.bolum, i.idno, i.carino, i.saticiadi, i.tarih1, i.tarih2, r.boyut);
            if (akis)
                r.veri = blokBlokOku(*akis);
            return r;
        });
    };
    s.bakiyeleriGoster = [&p](QWidget *, TSonucBilgisi &bilgi) {
        gecmis::siparisBakiyeleriniAc(p, bilgi, gecmis::BakiyeAcan::CariSecimi);
    };
    return s;
}

}  // namespace

void kur(shell::AnaPencere &p)
{
    p.kancalar.cariSecimi = [](shell::AnaPencere &p) { CariSecimiCalistir(p.pencere(), p.sbilgi, sunucu(p)); };
    p.kancalar.girisCariSecimi = [](shell::AnaPencere &p, QWidget *sahip) {
        return CariSecimiCalistir(sahip, p.sbilgi, sunucu(p)) == QDialog::Accepted;
    };
}

}  // namespace varo::temsilci
