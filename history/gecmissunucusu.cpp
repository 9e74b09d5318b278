/*
 * Fills a GecmisSunucusu with lambdas that each make one call through TServerMethods1Client and
 * copy the answer into the caller's target. The tab lists and the balance windows go through
 * hataylaCagir, where AcikCalistir opens the connection and failures reach the caller. The dialog
 * detail loads go through bildirerekCagir, which returns false when BaglantiKur fails. Answers are
 * copied because the returned tables and records belong to the client.
 */
#include "history/gecmissunucusu.h"

#include "protocol/dataset.h"
#include "server/connection.h"
#include "server/servermethods1client.h"

namespace varo::gecmis {

namespace {

// Opens, calls and closes; the table belongs to the client and is copied
// before it goes.
template <class F>
bool bildirerekCagir(Connection &c, F &&is)
{
    // A false here ends the call before any client exists, so the target keeps what it held.
    if (!BaglantiKur(c, 1))
        return false;
    // Closes the connection when the scope ends, including when the call inside throws.
    struct Kapat {
        Connection &c;
        ~Kapat() { c.Close(); }
    } kapat{c};
    // The client is made over the now-open connection and lives only for this one call.
    TServerMethods1Client client(c);
    is(client);
    return true;
}

template <class F>
void hataylaCagir(Connection &c, F &&is)
{
    AcikCalistir(c, 0, [&](Connection &acik) {
        TServerMethods1Client client(acik);
        is(client);
    });
}

// A null answer leaves the target as it was rather than clearing it.
void kopyala(const DataSet *kaynak, DataSet &hedef)
{
    if (kaynak)
        hedef.copyFrom(*kaynak);
}

std::unique_ptr<TSonucBilgisi> kopyasi(const TSonucBilgisi &k)
{
    // Each balance call gets a fresh session copy, and ownership of it moves into the client call.
    auto c = std::make_unique<TSonucBilgisi>();
    c->Kopyala(k);
    return c;
}

}  // namespace

GecmisSunucusu sunucuCagrilari()
{
    GecmisSunucusu s;
    s.oncekiSiparisler2 = [](Connection &c, int carino, DataSet &hedef) {
        hataylaCagir(c, [&](TServerMethods1Client &cl) { kopyala(cl.OncekiSiparisler2(carino), hedef); });
    };
    s.cariEkstreVer = [](Connection &c, int carino, DataSet &hedef) {
        hataylaCagir(c, [&](TServerMethods1Client &cl) { kopyala(cl.CariEkstreVer(carino), hedef); });
    };
    s.siparisAyrintisi = [](Connection &c, int carino, int idnosu, DataSet &hedef) {
        return bildirerekCagir(c, [&](TServerMethods1Client &cl) { kopyala(cl.SiparisAyrintisi(carino, idnosu), hedef); });
    };
    s.siparisAytintisiDip = [](Connection &c, int carino, int siranosu, std::optional<TSiparisDipAyrinti> &hedef) {
        return bildirerekCagir(c, [&](TServerMethods1Client &cl) {
            // Cleared first, so a null answer leaves the optional empty, which callers read as no
            // record.
            hedef.reset();
            if (const TSiparisDipAyrinti *d = cl.SiparisAytintisiDip(carino, siranosu)) {
                hedef.emplace();
                hedef->Kopyala(*d);
            }
        });
    };
    s.faturaGetir = [](Connection &c, int carino, int idnosu, DataSet &hedef) {
        return bildirerekCagir(c, [&](TServerMethods1Client &cl) { kopyala(cl.FaturaGetir(carino, idnosu), hedef); });
    };
    s.faturaAltGetir = [](Connection &c, int idnosu, DataSet &hedef) {
        return bildirerekCagir(c, [&](TServerMethods1Client &cl) { kopyala(cl.FaturaAltGetir(idnosu), hedef); });
    };
    s.tahsilat = [](Connection &c, int idnosu, DataSet &hedef) {
        return bildirerekCagir(c, [&](TServerMethods1Client &cl) { kopyala(cl.Tahsilat(idnosu), hedef); });
    };
    s.bakiyelerVer = [](Connection &c, int carino, DataSet &hedef) {
        hataylaCagir(c, [&](TServerMethods1Client &cl) { kopyala(cl.BakiyelerVer(carino), hedef); });
    };
    s.bakiyeDuzenle = [](Connection &c, const TSonucBilgisi &k, const BakiyeArgumanlari &x) {
        // The server's answer is carried out of the lambda through r.
        int r = 0;
        hataylaCagir(c, [&](TServerMethods1Client &cl) {
            r = cl.BakiyeDuzenle(kopyasi(k), x.stokno, x.sepetsirano, x.siparissirano, x.Adet, x.Bakiye, x.barkod);
        });
        return r;
    };
    s.bakiyeDegistir = [](Connection &c, const TSonucBilgisi &k, const BakiyeArgumanlari &x) {
        int r = 0;
        hataylaCagir(c, [&](TServerMethods1Client &cl) {
            r = cl.BakiyeDegistir(kopyasi(k), x.stokno, x.sepetsirano, x.siparissirano, x.Adet, x.Bakiye, x.barkod);
        });
        return r;
    };
    s.bakiyeFiyatDegistir = [](Connection &c, const TSonucBilgisi &k, const BakiyeArgumanlari &x) {
        int r = 0;
        hataylaCagir(c, [&](TServerMethods1Client &cl) {
            r = cl.BakiyeFiyatDegistir(kopyasi(k), x.stokno, x.sepetsirano, x.siparissirano, x.Adet, x.Bakiye, x.barkod,
                                       x.fiyat, x.ind);
        });
        return r;
    };
    s.tumSiparislerVer = [](Connection &c, int carino, int stokno, DataSet &hedef) {
        hataylaCagir(c, [&](TServerMethods1Client &cl) { kopyala(cl.TumSiparislerVer(carino, stokno), hedef); });
    };
    return s;
}

}  // namespace varo::gecmis
