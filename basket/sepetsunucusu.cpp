/*
 * Builds the basket's table of server calls over one main connection, in two ways. The `Acik`
 * guard opens the main connection for a single call and closes it when the call returns or throws,
 * while `kopya` opens a separate copy of it for a call. Each call answers false, or nullopt for
 * the order, when no connection could be opened, and otherwise passes the server's result or
 * exception through. `teslimKargoHazirla` splits one call across threads: the copy is made where
 * it is called and opened by the body it returns.
 */
#include "basket/sepetsunucusu.h"

#include "protocol/dataset.h"
#include "protocol/transferobjects.h"
#include "server/connection.h"
#include "server/servermethods1client.h"

namespace varo::sepet {

namespace {

// Opens the main connection for one call and closes it afterwards, also
// when the call throws.
class Acik {
public:
    // `m_c` is declared before `m_acik`, so the reference is bound before `BaglantiKur` is called
    // with it.
    explicit Acik(Connection &c) : m_c(c), m_acik(BaglantiKur(c, 1)) {}
    ~Acik()
    {
        // Only a connection this guard opened is closed.
        if (m_acik)
            m_c.Close();
    }
    explicit operator bool() const { return m_acik; }

private:
    Connection &m_c;
    bool m_acik;
};

// A copy of the main connection, opened; null when it could not be (the
// user has been told).
std::unique_ptr<Connection> kopya(const Connection &bagc)
{
    auto c = bagc.CloneConnection();
    if (!BaglantiKur(*c, 1))
        return nullptr;
    return c;
}

}  // namespace

void sepetVer(const Connection &bagc, int carino, DataSet &hedef)
{
    auto c = kopya(bagc);
    if (!c)
        return;
    {
        // The inner braces end the client's life before the copy is closed.
        TServerMethods1Client client(*c);
        hedef.copyFrom(*client.SepetVer(carino));
    }
    c->Close();
}

SepetSunucusu sepetSunucusu(Connection &bagc, std::function<std::unique_ptr<TSonucBilgisi>()> oturum)
{
    SepetSunucusu s;
    s.teslimKargoVer = [&bagc](DataSet &teslim, DataSet &kargo) {
        auto c = kopya(bagc);
        if (!c)
            return false;
        TServerMethods1Client client(*c);
        teslim.copyFrom(*client.TeslimVer());
        kargo.copyFrom(*client.KargoVer());
        return true;
    };
    s.teslimKargoHazirla = [&bagc] {
        // Copied here, on the UI thread: the copy is opened on the worker.
        std::shared_ptr<Connection> c = bagc.CloneConnection();
        // The body holds the shared copy, which therefore lives as long as the returned function.
        return std::function<bool(DataSet &, DataSet &)>([c](DataSet &teslim, DataSet &kargo) {
            if (!BaglantiKur(*c, 1))
                return false;
            // Closed on this thread, whose socket it is, also when the call throws.
            const std::unique_ptr<Connection, void (*)(Connection *)> kapat(c.get(), [](Connection *k) { k->Close(); });
            TServerMethods1Client client(*c);
            teslim.copyFrom(*client.TeslimVer());
            kargo.copyFrom(*client.KargoVer());
            return true;
        });
    };
    s.kargolarVer = [&bagc](int gn, DataSet &hedef) {
        Acik acik(bagc);
        if (!acik)
            return false;
        TServerMethods1Client client(bagc);
        hedef.copyFrom(*client.KargolarVer(gn));
        return true;
    };
    s.sepetSatirSil = [&bagc, oturum](int satirno, const QString &aciklama) {
        Acik acik(bagc);
        if (!acik)
            return false;
        TServerMethods1Client client(bagc);
        client.SepetSatirSil(oturum(), satirno, aciklama);
        return true;
    };
    s.sepetHepsiniSil = [&bagc, oturum] {
        auto bilgi = oturum();
        Acik acik(bagc);
        if (!acik)
            return false;
        TServerMethods1Client client(bagc);
        client.SepetHepsiniSil(std::move(bilgi));
        return true;
    };
    // Works on its own copy, like `teslimKargoVer`, rather than on the main connection.
    s.sepetSecimGuncelle = [&bagc](int sirano, int secim) {
        auto c = kopya(bagc);
        if (!c)
            return false;
        TServerMethods1Client client(*c);
        client.SepetSecimGuncelle(sirano, secim);
        return true;
    };
    s.siparisKaydet = [&bagc, oturum](const SiparisArgumanlari &a) -> std::optional<bool> {
        auto bilgi = oturum();
        Acik acik(bagc);
        if (!acik)
            return std::nullopt;
        TServerMethods1Client client(bagc);
        // The server's yes or no is returned as is, so callers can tell a refusal (false) apart
        // from a connection that never opened (nullopt).
        return client.SiparisKaydet(std::move(bilgi), a.carino, a.teslim, a.kargo, a.aciklama, a.verenid,
                                    a.kargoyeni);
    };
    return s;
}

}  // namespace varo::sepet
